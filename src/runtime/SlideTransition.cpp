#include "runtime/SlideTransition.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "runtime/Animations.h"
#include "runtime/LargeImage.h"

namespace kq {

namespace {

constexpr char kSlideName[] = "kqSlide";

// A picture of a widget that left, travelling out; it takes no clicks.
class SlideGhost : public QWidget {
public:
    SlideGhost(const QImage& picture, QPoint away, QWidget* parent) : QWidget(parent), picture_(picture), away_(away) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    void setProgress(qreal progress) {
        progress_ = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(std::clamp(1.0 - progress_, 0.0, 1.0));
        painter.drawImage(QPointF(away_) * progress_, picture_);
    }

private:
    QImage picture_;
    QPoint away_;
    qreal progress_ = 0.0;
};

// Every slide still running, in the order they started. Finishing the slides under a view looks
// here rather than searching the view's whole tree, which a tab switch would pay every time.
std::vector<Transition*>& runningSlideTransitions() {
    static std::vector<Transition*> running;
    return running;
}

void forgetRunningSlide(Transition* transition) {
    std::vector<Transition*>& running = runningSlideTransitions();
    running.erase(std::remove(running.begin(), running.end(), transition), running.end());
}

QList<Transition*> runningSlidesUnder(const QObject* root) {
    QList<Transition*> found;
    for (Transition* transition : runningSlideTransitions())
        for (const QObject* above = transition->parent(); above; above = above->parent())
            if (above == root) {
                found.append(transition);
                break;
            }
    return found;
}

// Slides not drawn yet. A slide starts in the middle of a change's work (a tab's views made, its
// palette and inspector), which the window's first frame then waits for with no step of the
// animation timer in between: that frame would show the slide where it stood as it started, however
// long the work took. Each is stepped as its window's first frame begins instead, and shows where
// it is by then, as every later frame does.
class FirstFrames : public QObject {
public:
    static FirstFrames& instance() {
        static auto* frames = new FirstFrames;
        return *frames;
    }
    void add(Transition* transition) {
        if (waiting_.empty() && QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
        waiting_.emplace_back(transition);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest || !object->isWidgetType() ||
            !static_cast<QWidget*>(object)->isWindow())
            return false;
        std::vector<QPointer<Transition>> waiting = std::exchange(waiting_, {});
        for (const QPointer<Transition>& transition : waiting) {
            if (!transition) continue;
            const auto* owner = qobject_cast<const QWidget*>(transition->parent());
            if (!owner) continue;
            if (owner->window() == object) transition->catchUp();
            else waiting_.push_back(transition);
        }
        if (waiting_.empty() && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
        return false;
    }

private:
    std::vector<QPointer<Transition>> waiting_;
};

// The pieces of work left for after a frame (afterFrame).
class FramePieces : public QObject {
public:
    static FramePieces& instance() {
        static auto* pieces = new FramePieces;
        return *pieces;
    }
    void add(QObject* owner, std::function<void()> run, bool beforeOthers) {
        if (pieces_.empty() && QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
        if (beforeOthers) pieces_.push_front({owner, std::move(run)});
        else pieces_.push_back({owner, std::move(run)});
        // Without a slide no frame need come: behind the one due, if any, which waits at the same
        // low priority.
        if (!anySlideRuns()) post();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // Posted as the frame begins: run once it has ended.
        if (event->type() == QEvent::UpdateRequest && object->isWidgetType() &&
            static_cast<QWidget*>(object)->isWindow())
            post();
        return false;
    }
    bool event(QEvent* event) override {
        if (event->type() != runEvent()) return QObject::event(event);
        posted_ = false;
        const bool one = anySlideRuns();
        while (!pieces_.empty()) {
            Piece piece = std::move(pieces_.front());
            pieces_.pop_front();
            if (!piece.owner) continue;
            piece.run();
            if (one) break;
        }
        if (pieces_.empty() && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
        return true;
    }

private:
    struct Piece {
        QPointer<QObject> owner;
        std::function<void()> run;
    };
    static QEvent::Type runEvent() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    void post() {
        if (posted_ || pieces_.empty()) return;
        posted_ = true;
        QCoreApplication::postEvent(this, new QEvent(runEvent()), Qt::LowEventPriority);
    }

    std::deque<Piece> pieces_;
    bool posted_ = false;
};

} // namespace

void afterFrame(QObject* owner, std::function<void()> piece, bool beforeOthers) {
    FramePieces::instance().add(owner, std::move(piece), beforeOthers);
}

Transition* startSlide(QObject* owner, std::function<void(qreal)> step, std::function<void()> done,
                       const SlideTiming& timing) {
    auto* transition = new Transition(0.0, owner);
    transition->setObjectName(QString::fromLatin1(kSlideName));
    runningSlideTransitions().push_back(transition);
    // Its owner may go first, taking it along.
    QObject::connect(transition, &QObject::destroyed, [transition] { forgetRunningSlide(transition); });
    QObject::connect(transition, &Transition::valueChanged, transition, [step](qreal value) { step(value); });
    QObject::connect(transition, &Transition::finished, transition, [transition, done] {
        transition->setObjectName(QString());
        forgetRunningSlide(transition);
        transition->disconnect();
        done();
        transition->deleteLater();
    });
    step(0.0);
    transition->setTarget(1.0, timing.durationMs, timing.curve);
    // Timed from the change, whose frame reaches the screen a refresh later: that first frame shows
    // the slide one frame in, rather than the new view at opacity 0 under the old one's picture
    // until the animation timer's first tick, and the slide ends its length after the change.
    transition->skipAhead(std::min(Animations::kFrameMs, timing.durationMs / 4));
    FirstFrames::instance().add(transition);
    return transition;
}

namespace {

void finishRunning(const QList<Transition*>& running) {
    for (Transition* transition : running) {
        transition->jumpTo(1.0);
        emit transition->finished();
    }
}

// The picture of `widget` as its window shows it now, copied from the window's backing store: a
// view as large as the drawn keyboard takes longer to draw again than a tab switch has. Null where
// the store cannot give it: a store that is not an image, a pixel ratio that is not whole, or a
// part of the widget that an ancestor clips or that another widget lies over.
QImage shownPicture(const QWidget* widget) {
    QWidget* window = widget->window();
    if (window == widget) return {};
    QBackingStore* store = window->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return {};
    const auto* image = static_cast<const QImage*>(device);
    const qreal ratio = image->devicePixelRatio();
    if (ratio < 1.0 || ratio != std::round(ratio)) return {};
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget* at = widget; at != window; at = at->parentWidget()) {
        const QWidget* parent = at->parentWidget();
        if (!parent) return {};
        if (!QRect(parent->mapTo(window, QPoint(0, 0)), parent->size()).contains(area)) return {};
        // Siblings later in the list are stacked above it.
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(at)) + 1; i > 0 && i < siblings.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
            if (sibling && !sibling->isWindow() && sibling->isVisible() &&
                QRect(sibling->mapTo(window, QPoint(0, 0)), sibling->size()).intersects(area))
                return {};
        }
    }
    const QRect pixels(area.topLeft() * ratio, area.size() * ratio);
    if (!image->rect().contains(pixels)) return {};
    if (image->depth() != 32) return {};
    QImage picture = largeImage(pixels.size(), image->format());
    const std::size_t rowBytes = std::size_t(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(picture.scanLine(y), image->constScanLine(pixels.top() + y) + std::size_t(pixels.left()) * 4,
                    rowBytes);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

} // namespace

SlideFadeEffect::SlideFadeEffect(SlideEdge edge, QObject* parent) : QGraphicsEffect(parent), edge_(edge) {}

QPointF SlideFadeEffect::offset() const {
    const auto* widget = qobject_cast<const QWidget*>(parent());
    if (!widget || remaining_ == 0.0) return {};
    return QPointF(slideOffset(edge_, widget->size(), widget->layoutDirection())) * remaining_;
}

std::size_t SlideFadeEffect::pictureBytes() const {
    std::size_t bytes = 0;
    for (const Part& part : parts_) bytes += std::size_t(part.picture.sizeInBytes());
    return bytes;
}

namespace {

// Asks every shown opaque widget in `widget` to paint again. A walk of the shown ones alone: a
// large view keeps many hidden (other tabs' controls), and a slide does this every frame.
void updateShownOpaqueChildren(QWidget& widget) {
    for (QObject* object : widget.children()) {
        if (!object->isWidgetType()) continue;
        auto& child = *static_cast<QWidget*>(object);
        if (child.isHidden() || child.isWindow()) continue;
        if (child.autoFillBackground() || child.testAttribute(Qt::WA_OpaquePaintEvent)) child.update();
        updateShownOpaqueChildren(child);
    }
}

} // namespace

void SlideFadeEffect::setState(qreal remaining, qreal opacity) {
    if (remaining == remaining_ && opacity == opacity_) return;
    remaining_ = remaining;
    opacity_ = opacity;
    update();
    // The window leaves out of a widget's repaint what its opaque children cover, expecting them
    // to paint it, so a view filled by an opaque child (a scroll area's viewport) would not be
    // drawn again at all. Those children are drawn only through this effect: ask them too.
    if (auto* widget = qobject_cast<QWidget*>(parent())) updateShownOpaqueChildren(*widget);
}

void SlideFadeEffect::draw(QPainter* painter) {
    const QPointF offset = this->offset();
    if (offset.isNull() && opacity_ >= 1.0) {
        drawSource(painter);
        return;
    }
    const QRectF own = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setClipRect(own, Qt::IntersectClip);
    // A widget that paints opaque gets nothing painted beneath it: what it leaves uncovered while
    // it moves would show old pixels. Cover it with its parent's background.
    auto* widget = qobject_cast<QWidget*>(parent());
    if (widget && widget->parentWidget()) painter->fillRect(own, widget->parentWidget()->palette().window());
    if (opacity_ <= 0.0) {
        painter->restore();
        return;
    }
    // One picture for the whole slide: rendering a large view on every frame would not fit one.
    // Anything it changes meanwhile shows once it is in and draws itself again.
    if (parts_.empty() || pictureSize_ != own.size().toSize()) {
        pictureSize_ = own.size().toSize();
        origin_ = own.toAlignedRect().topLeft();
        parts_.clear();
        drawn_ = QRegion();
        if (!widget) {
            QPoint at;
            parts_.push_back({QRect(QPoint(), pictureSize_),
                              sourcePixmap(Qt::LogicalCoordinates, &at, QGraphicsEffect::NoPad).toImage()});
            origin_ = at;
            drawn_ = QRect(origin_, pictureSize_);
        }
    }
    if (widget) {
        // The picture is drawn as the view shows: only the part that lies in its own rectangle at
        // this offset (give or take a pixel), which in a slide's first frames is a sliver of it.
        // Each frame's new part is a picture of its own, as large as that part: one picture of the
        // whole view would have its memory made in the first frame, as its rows all cross the sliver.
        const QRect ownRect(origin_, pictureSize_);
        const QRect shows = ownRect.intersected(own.translated(-offset).toAlignedRect().adjusted(-2, -2, 2, 2));
        const QRegion missing = QRegion(shows).subtracted(drawn_);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        for (const QRect& rect : missing) {
            // As sourcePixmap() draws it: transparent where the view draws nothing.
            QImage part(rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            part.setDevicePixelRatio(ratio);
            part.fill(Qt::transparent);
            widget->render(&part, QPoint(), QRegion(rect), QWidget::DrawChildren);
            parts_.push_back({rect.translated(-origin_), std::move(part)});
        }
        drawn_ += missing;
    }
    painter->setOpacity(painter->opacity() * opacity_);
    for (const Part& part : parts_) painter->drawImage(QPointF(origin_ + part.at.topLeft()) + offset, part.picture);
    painter->restore();
}

QPoint slideOffset(SlideEdge edge, QSize size, Qt::LayoutDirection direction) {
    const int forward = direction == Qt::RightToLeft ? -1 : 1;
    switch (edge) {
    case SlideEdge::leading: return {-forward * size.width(), 0};
    case SlideEdge::trailing: return {forward * size.width(), 0};
    case SlideEdge::top: return {0, -size.height()};
    case SlideEdge::bottom: return {0, size.height()};
    }
    return {};
}

void slideIn(QWidget* widget, SlideEdge edge, const SlideTiming& timing) {
    finishRunning(widget->findChildren<Transition*>(QString::fromLatin1(kSlideName), Qt::FindDirectChildrenOnly));
    // A widget just put into a shown layout is shown by it a moment later.
    const QWidget* parent = widget->parentWidget();
    if (!Animations::enabled() || !parent || !parent->isVisible()) return;
    // Pictures of views leaving over the same parent stay above one made for this change (a new
    // child is stacked on top of them), as they are above one made before.
    const QObjectList siblings = parent->children();
    for (QObject* sibling : siblings)
        if (auto* ghost = dynamic_cast<SlideGhost*>(sibling)) ghost->raise();
    auto* effect = new SlideFadeEffect(edge, widget);
    widget->setGraphicsEffect(effect);
    QPointer<SlideFadeEffect> guard(effect);
    startSlide(
        widget,
        [guard](qreal t) {
            // A spring passes its end a little: the picture may, its opacity may not.
            if (guard) guard->setState(1.0 - t, std::clamp(t, 0.0, 1.0));
        },
        [widget, guard] {
            // Without the effect once in: it would slow every later paint.
            if (guard && widget->graphicsEffect() == guard) widget->setGraphicsEffect(nullptr);
        },
        timing);
}

void slideOut(QWidget* widget, SlideEdge edge, QWidget* over, const SlideTiming& timing) {
    if (!Animations::enabled() || !widget->isVisible() || widget->size().isEmpty()) return;
    if (!over) over = widget->parentWidget();
    if (!over) return;
    // A widget still coming in leaves from where it is drawn now: finish it first, and draw it
    // afresh, as the window has not shown it there yet. Else the window's own pixels of it serve.
    const bool wasSliding = isSliding(widget);
    finishSlides(widget);
    QImage picture = wasSliding ? QImage() : shownPicture(widget);
    if (picture.isNull()) picture = widget->grab().toImage();
    auto* ghost = new SlideGhost(picture, slideOffset(edge, widget->size(), widget->layoutDirection()), over);
    ghost->setGeometry(QRect(widget->mapTo(over, QPoint(0, 0)), widget->size()));
    ghost->show();
    ghost->raise();
    QPointer<SlideGhost> guard(ghost);
    startSlide(
        ghost,
        [guard](qreal t) {
            if (guard) guard->setProgress(t);
        },
        [guard] {
            if (!guard) return;
            guard->hide();
            guard->deleteLater();
        },
        timing);
}

void prepareSlideOut(const QWidget* root) {
    if (!root || !Animations::enabled()) return;
    QBackingStore* store = root->window()->backingStore();
    const QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return;
    prepareLargeImage(root->size() * static_cast<const QImage*>(device)->devicePixelRatio());
}

void settleLayouts(QWidget* root) {
    // A layout asked at once answers from the size hints it cached: every one is dropped first.
    const QList<QWidget*> inside = root->findChildren<QWidget*>();
    for (QWidget* widget : inside)
        if (widget->layout() != nullptr) widget->layout()->invalidate();
    if (root->layout() != nullptr) root->layout()->invalidate();
    for (auto it = inside.rbegin(); it != inside.rend(); ++it)
        if ((*it)->layout() != nullptr && (*it)->isVisibleTo(root)) (*it)->layout()->activate();
    if (root->layout() != nullptr) root->layout()->activate();
}

void finishSlides(QWidget* root) {
    if (runningSlideTransitions().empty()) return;
    finishRunning(runningSlidesUnder(root));
}

bool isSliding(const QWidget* root) { return !runningSlidesUnder(root).isEmpty(); }

bool anySlideRuns() { return !runningSlideTransitions().empty(); }

} // namespace kq
