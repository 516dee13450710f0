#include "views/widgets/PopoverFrame.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "runtime/Animations.h"
#include "platform/WindowCompositing.h"

namespace kq {
namespace {

constexpr int kShadow = 6;   // room for the soft shadow around the panel
constexpr int kPadding = 10; // between the panel's edge and its content

Qt::Edge opposite(Qt::Edge edge) {
    switch (edge) {
    case Qt::TopEdge: return Qt::BottomEdge;
    case Qt::BottomEdge: return Qt::TopEdge;
    case Qt::LeftEdge: return Qt::RightEdge;
    case Qt::RightEdge: return Qt::LeftEdge;
    }
    return Qt::BottomEdge;
}

bool vertical(Qt::Edge edge) { return edge == Qt::TopEdge || edge == Qt::BottomEdge; }

Qt::WindowFlags flagsFor(PopoverFrame::Opening opening) {
    // A hover popover is shown like a tooltip: never activated, never given the keyboard. Neither
    // kind is a Qt::Popup, which would grab the pointer and swallow the next click.
    if (opening == PopoverFrame::Opening::hover)
        return Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    return Qt::Tool | Qt::FramelessWindowHint;
}

// Whether `widget` is `popover` or lies inside it, following parents across windows (a drop-down
// list opened inside the popover is a window of its own).
bool inside(const QWidget* widget, const QWidget* popover) {
    for (; widget != nullptr; widget = widget->parentWidget())
        if (widget == popover) return true;
    return false;
}

// The widgets popovers keep clear of.
std::vector<QPointer<QWidget>>& keptClear() {
    static std::vector<QPointer<QWidget>> widgets;
    return widgets;
}

} // namespace

// Watches the whole application while popovers are open and closes them when the user acts
// elsewhere; tells the popovers opened by hovering where the pointer goes, and every popover when
// its anchor moves. It only looks: every event goes on to its receiver.
class PopoverDismisser : public QObject {
public:
    // The application's, made with the first popover shown in it; a later application makes one
    // of its own.
    static PopoverDismisser& instance() {
        QPointer<PopoverDismisser>& dismisser = current();
        if (!dismisser) dismisser = new PopoverDismisser(QCoreApplication::instance());
        return *dismisser;
    }
    // The application's if it made one (none once the application is gone).
    static PopoverDismisser* existing() { return current(); }

    void add(PopoverFrame* popover) {
        std::erase_if(open_, [](const QPointer<PopoverFrame>& p) { return p.isNull(); });
        if (std::find(open_.begin(), open_.end(), popover) == open_.end()) open_.emplace_back(popover);
        if (!installed_) {
            QCoreApplication::instance()->installEventFilter(this);
            installed_ = true;
            buttons_ = Qt::NoButton;
        }
    }
    // Whether a mouse button is held down, as the mouse events seen since a popover opened tell.
    bool buttonsHeld() const { return buttons_ != Qt::NoButton; }

    void remove(PopoverFrame* popover) {
        std::erase_if(open_, [popover](const QPointer<PopoverFrame>& p) { return p.isNull() || p == popover; });
        if (open_.empty() && installed_) {
            QCoreApplication::instance()->removeEventFilter(this);
            installed_ = false;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            buttons_ = static_cast<QMouseEvent*>(event)->buttons();
            if (event->type() == QEvent::MouseButtonRelease) {
                if (buttons_ == Qt::NoButton) followHeldBack();
                break;
            }
            [[fallthrough]];
        case QEvent::ContextMenu:
        case QEvent::Wheel:
        case QEvent::TabletPress:
            if (watched->isWidgetType()) closeAllBut(static_cast<QWidget*>(watched));
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) closeAllBut(nullptr);
            break;
        case QEvent::ApplicationDeactivate: closeOnLeaving(); break;
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (watched->isWidgetType()) {
                closeAnchoredTo(static_cast<QWidget*>(watched), event->type());
                if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
                    followAnchorsIn(static_cast<QWidget*>(watched));
            }
            break;
        // Mouse moves reach the application's filters also where no widget tracks them.
        case QEvent::MouseMove:
            buttons_ = static_cast<QMouseEvent*>(event)->buttons();
            pointerAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::Enter:
            if (const auto* enter = dynamic_cast<QEnterEvent*>(event)) pointerAt(enter->globalPosition().toPoint());
            break;
        case QEvent::Leave:
            if (watched->isWidgetType()) pointerLeft(static_cast<QWidget*>(watched));
            break;
        default: break;
        }
        return false;
    }

private:
    using QObject::QObject;

    // Owned by the application, so it goes with it and never outlives it.
    static QPointer<PopoverDismisser>& current() {
        static QPointer<PopoverDismisser> dismisser;
        return dismisser;
    }

    // Closes every popover the widget does not lie in (all of them for none). The event goes on
    // to its receiver first: hiding a window in the middle of a press would upset the pointer's
    // enter and leave tracking.
    void closeAllBut(const QWidget* widget) {
        const auto open = open_;
        for (const QPointer<PopoverFrame>& popover : open) {
            if (!popover || !popover->isVisible() || inside(widget, popover)) continue;
            QTimer::singleShot(0, popover, [popover] {
                if (popover) popover->close();
            });
        }
    }
    // The application lost the keyboard: every popover closes, but one that asked for the keyboard
    // and has not been given it yet. The window system is still passing the keyboard from a window
    // of ours that closed (an alert) to the one that asked; the person has not left. Nor have they
    // when a window of ours has the keyboard again by the time the events already queued are
    // through: a window manager moving the keyboard between our windows can report it gone for a
    // moment.
    void closeOnLeaving() {
        const auto open = open_;
        for (const QPointer<PopoverFrame>& popover : open) {
            if (!popover || !popover->isVisible() || popover->awaitingKeyboard_) continue;
            QTimer::singleShot(0, popover, [popover] {
                if (popover && QGuiApplication::applicationState() != Qt::ApplicationActive) popover->close();
            });
        }
    }
    // The anchor hidden, or its window moved, resized or minimised: the arrow would point nowhere.
    void closeAnchoredTo(const QWidget* widget, QEvent::Type type) {
        const auto open = open_;
        for (const QPointer<PopoverFrame>& popover : open) {
            if (!popover || !popover->isVisible() || !popover->anchorWidget()) continue;
            const QWidget* anchor = popover->anchorWidget();
            const bool anchorHidden =
                type == QEvent::Hide && inside(anchor, widget) && anchor->window() == widget->window();
            const bool windowChanged = type != QEvent::Hide && widget == anchor->window();
            if (anchorHidden || windowChanged) popover->close();
        }
    }

    void pointerAt(QPoint global) {
        const auto open = open_;
        for (const QPointer<PopoverFrame>& popover : open)
            if (popover && popover->isVisible()) popover->pointerAt(global);
    }
    // The pointer left a popover or its anchor (or a widget holding either) for a place no event
    // names yet: another application's window, the desktop.
    void pointerLeft(const QWidget* widget) {
        const auto open = open_;
        for (const QPointer<PopoverFrame>& popover : open) {
            if (!popover || !popover->isVisible()) continue;
            const QWidget* anchor = popover->anchorWidget();
            if (inside(popover, widget) || (anchor && inside(anchor, widget))) popover->pointerAt(std::nullopt);
        }
    }
    // The buttons let go: the popovers whose anchor moved meanwhile go to it, once the release
    // has reached its receiver.
    void followHeldBack() {
        const auto open = open_;
        for (const QPointer<PopoverFrame>& popover : open) {
            if (!popover || !popover->followPending_) continue;
            QTimer::singleShot(0, popover, [popover] {
                if (popover && popover->isVisible() && popover->followPending_) popover->follow();
            });
        }
    }
    // A widget moved or changed size: the popovers whose anchor it holds go along. The window
    // itself moving closes them instead (closeAnchoredTo).
    void followAnchorsIn(const QWidget* widget) {
        if (widget->isWindow()) return;
        const auto open = open_;
        for (const QPointer<PopoverFrame>& popover : open) {
            if (!popover || !popover->isVisible() || !popover->anchorWidget()) continue;
            if (inside(popover->anchorWidget(), widget)) popover->follow();
        }
    }

    std::vector<QPointer<PopoverFrame>> open_;
    bool installed_ = false;
    Qt::MouseButtons buttons_ = Qt::NoButton; // as the last mouse event left them
};

PopoverFrame::PopoverFrame(QWidget* parent, Opening opening)
    : QWidget(parent, flagsFor(opening)), layout_(new QVBoxLayout(this)), opening_(opening),
      translucent_(windowsComposite()) {
    // Without a compositor a see-through window shows black where it is clear: opaque and masked.
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    } else {
        setAutoFillBackground(false);
    }
    if (opening == Opening::hover) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        leaveTimer_ = new QTimer(this);
        leaveTimer_->setSingleShot(true);
        leaveTimer_->setInterval(kHoverLeaveMs);
        connect(leaveTimer_, &QTimer::timeout, this, &PopoverFrame::pointerLeftLongEnough);
    }
    layout_->setSpacing(0);
    applyMargins();
    if (opening == Opening::click)
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
            if (focused != nullptr && focused == windowHandle()) awaitingKeyboard_ = false;
        });
}

void PopoverFrame::setContent(QWidget* content) {
    if (content_ == content) return;
    delete content_;
    content_ = content;
    if (content != nullptr) layout_->addWidget(content);
}

void PopoverFrame::applyMargins() {
    int left = kShadow + kPadding, top = left, right = left, bottom = left;
    switch (edge_) {
    // The arrow sits on the side that faces the anchor.
    case Qt::BottomEdge: top += kArrowLength; break;
    case Qt::TopEdge: bottom += kArrowLength; break;
    case Qt::RightEdge: left += kArrowLength; break;
    case Qt::LeftEdge: right += kArrowLength; break;
    }
    layout_->setContentsMargins(QMargins(left, top, right, bottom) + beyond_);
}

QRect PopoverFrame::panelRect() const { return panelOf(rect().marginsRemoved(beyond_)); }

QRect PopoverFrame::panelOf(const QRect& window) const {
    QRect panel = window.adjusted(kShadow, kShadow, -kShadow, -kShadow);
    switch (edge_) {
    case Qt::BottomEdge: panel.setTop(panel.top() + kArrowLength); break;
    case Qt::TopEdge: panel.setBottom(panel.bottom() - kArrowLength); break;
    case Qt::RightEdge: panel.setLeft(panel.left() + kArrowLength); break;
    case Qt::LeftEdge: panel.setRight(panel.right() - kArrowLength); break;
    }
    return panel;
}

void PopoverFrame::popup(QWidget* anchorWidget, QRect anchor, Qt::Edge edge) {
    if (anchorWidget == nullptr) return;
    endRefit();
    anchor_ = anchorWidget;
    anchorRect_ = anchor.isEmpty() ? anchorWidget->rect() : anchor;
    preferred_ = edge;
    followPending_ = false;
    pointerHeld_ = true; // opened where the pointer rests
    if (leaveTimer_ != nullptr) leaveTimer_->stop();
    awaitingKeyboard_ =
        opening_ == Opening::click && (!windowHandle() || QGuiApplication::focusWindow() != windowHandle());
    place(anchorOnScreen(), edge);
    show();
    raise();
    if (opening_ == Opening::click) {
        activateWindow();
        if (content_ != nullptr) content_->setFocus(Qt::PopupFocusReason);
    }
    update();
}

void PopoverFrame::reanchor(QWidget* anchorWidget, QRect anchor) {
    if (anchorWidget == nullptr) return;
    anchor_ = anchorWidget;
    anchorRect_ = anchor.isEmpty() ? anchorWidget->rect() : anchor;
    if (isVisible()) follow();
}

QRect PopoverFrame::anchorOnScreen() const {
    if (!anchor_) return {};
    return {anchor_->mapToGlobal(anchorRect_.topLeft()), anchorRect_.size()};
}

void PopoverFrame::follow() {
    if (!anchor_ || following_) return;
    if (PopoverDismisser::instance().buttonsHeld()) {
        followPending_ = true;
        return;
    }
    followPending_ = false;
    const QRect anchor = anchorOnScreen();
    const QScopedValueRollback<bool> guard(following_, true);
    endRefit();
    place(anchor, preferred_);
    update();
}

void PopoverFrame::keepClear(QWidget* widget) {
    auto& widgets = keptClear();
    std::erase_if(widgets, [](const QPointer<QWidget>& w) { return w.isNull(); });
    widgets.emplace_back(widget);
}

void PopoverFrame::place(QRect global, Qt::Edge edge) {
    QScreen* screen = anchor_ && anchor_->screen() != nullptr ? anchor_->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
    // The widgets to keep clear of, on the screen, in the anchor's window.
    std::vector<QRect> clearOf;
    for (const QPointer<QWidget>& kept : keptClear()) {
        if (!kept || !kept->isVisible() || !anchor_ || kept->window() != anchor_->window() ||
            kept->isAncestorOf(anchor_))
            continue;
        clearOf.emplace_back(kept->mapToGlobal(QPoint(0, 0)), kept->size());
    }

    auto sizeFor = [this](Qt::Edge e) {
        edge_ = e;
        applyMargins();
        layout_->activate();
        return wantedSize();
    };
    auto fits = [&](Qt::Edge e, QSize size) {
        switch (e) {
        case Qt::TopEdge: return global.top() - size.height() + kShadow >= available.top();
        case Qt::BottomEdge: return global.bottom() + size.height() - kShadow <= available.bottom();
        case Qt::LeftEdge: return global.left() - size.width() + kShadow >= available.left();
        case Qt::RightEdge: return global.right() + size.width() - kShadow <= available.right();
        }
        return true;
    };
    // The arrow's tip touches the middle of the anchor's edge.
    auto tipFor = [&](Qt::Edge e) {
        switch (e) {
        case Qt::BottomEdge: return QPoint(global.center().x(), global.bottom() + 1);
        case Qt::TopEdge: return QPoint(global.center().x(), global.top());
        case Qt::RightEdge: return QPoint(global.right() + 1, global.center().y());
        case Qt::LeftEdge: return QPoint(global.left(), global.center().y());
        }
        return global.center();
    };
    auto isClear = [&](const QRect& window) {
        const QRect panel = window.marginsRemoved(QMargins(kShadow, kShadow, kShadow, kShadow));
        return std::none_of(clearOf.begin(), clearOf.end(), [&](const QRect& r) { return r.intersects(panel); });
    };
    // Slides the window along the anchor's edge, as far as the arrow stays on the panel's straight
    // part and the window on the screen, to clear the kept widgets; the nearest clear place wins.
    auto slidClear = [&](QPoint tip, QSize size, QPoint topLeft) {
        if (isClear(QRect(topLeft, size))) return topLeft;
        const bool across = vertical(edge_); // slides left and right
        const int reach = kShadow + kCornerRadius + kArrowHalfWidth;
        const int at = across ? tip.x() : tip.y();
        const int length = across ? size.width() : size.height();
        const int low = std::max(at - length + reach, across ? available.left() : available.top());
        const int high = std::min(at - reach, (across ? available.right() : available.bottom()) - length + 1);
        std::optional<QPoint> best;
        for (const QRect& r : clearOf) {
            const int before = (across ? r.left() : r.top()) - length + kShadow;
            const int after = (across ? r.right() : r.bottom()) + 1 - kShadow;
            for (const int start : {before, after}) {
                if (start < low || start > high) continue;
                const QPoint moved = across ? QPoint(start, topLeft.y()) : QPoint(topLeft.x(), start);
                if (!isClear(QRect(moved, size))) continue;
                if (!best || (moved - topLeft).manhattanLength() < (*best - topLeft).manhattanLength()) best = moved;
            }
        }
        return best.value_or(topLeft);
    };

    // The preferred side, else the opposite one, else one of the other two: never over the anchor
    // while some side has room, and clear of the kept widgets where a side allows it.
    const Qt::Edge turned = vertical(edge) ? Qt::RightEdge : Qt::BottomEdge;
    std::optional<Qt::Edge> fitting;
    std::optional<std::pair<Qt::Edge, QPoint>> clear;
    for (Qt::Edge candidate : {edge, opposite(edge), turned, opposite(turned)}) {
        const QSize size = sizeFor(candidate);
        if (!fits(candidate, size)) continue;
        if (!fitting) fitting = candidate;
        const QPoint tip = tipFor(candidate);
        const QPoint topLeft = slidClear(tip, size, placeFor(tip, size));
        if (isClear(QRect(topLeft, size))) {
            clear.emplace(candidate, topLeft);
            break;
        }
    }
    const Qt::Edge chosen = clear ? clear->first : fitting.value_or(edge);
    const QSize size = sizeFor(chosen);
    const QPoint tipGlobal = tipFor(chosen);
    const QPoint topLeft = clear ? clear->second : placeFor(tipGlobal, size);
    tip_ = tipGlobal - topLeft;
    placed_ = QRect(topLeft, size);
    setGeometry(placed_);
    updateMask();
}

void PopoverFrame::pointerAt(std::optional<QPoint> global) {
    if (opening_ != Opening::hover || leaveTimer_ == nullptr) return;
    const bool held = global && (geometry().contains(*global) || anchorOnScreen().contains(*global));
    pointerHeld_ = held;
    if (held) leaveTimer_->stop();
    else if (!leaveTimer_->isActive()) leaveTimer_->start();
}

void PopoverFrame::pointerLeftLongEnough() {
    if (pointerHeld_ || !isVisible()) return;
    // A drop-down list of the popover's own, or a button held down (a drag that began inside):
    // the person is still at work here. Asked again a moment later.
    const QWidget* popup = QApplication::activePopupWidget();
    if ((popup != nullptr && inside(popup, this)) || PopoverDismisser::instance().buttonsHeld()) {
        leaveTimer_->start();
        return;
    }
    close();
}

QPoint PopoverFrame::placeFor(QPoint tipGlobal, QSize size) const {
    const QWidget* on = anchor_ ? anchor_.data() : this;
    QScreen* screen = on->screen() != nullptr ? on->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
    // The panel slides along the anchor's edge to stay on the screen, the arrow staying on the
    // anchor.
    QPoint topLeft;
    switch (edge_) {
    case Qt::BottomEdge: topLeft = QPoint(tipGlobal.x() - size.width() / 2, tipGlobal.y() - kShadow); break;
    case Qt::TopEdge:
        topLeft = QPoint(tipGlobal.x() - size.width() / 2, tipGlobal.y() - size.height() + kShadow);
        break;
    case Qt::RightEdge: topLeft = QPoint(tipGlobal.x() - kShadow, tipGlobal.y() - size.height() / 2); break;
    case Qt::LeftEdge:
        topLeft = QPoint(tipGlobal.x() - size.width() + kShadow, tipGlobal.y() - size.height() / 2);
        break;
    }
    if (vertical(edge_))
        topLeft.setX(std::clamp(topLeft.x(), available.left(),
                                std::max(available.left(), available.right() - size.width() + 1)));
    else
        topLeft.setY(std::clamp(topLeft.y(), available.top(),
                                std::max(available.top(), available.bottom() - size.height() + 1)));
    return topLeft;
}

void PopoverFrame::refit(const SlideTiming& timing) {
    endRefit();
    // Where it was placed last: a content that grew may have stretched the window already.
    const QRect oldWindow = placed_.isValid() ? placed_ : geometry();
    const QRect oldPanel = panelOf(oldWindow);
    const QPoint tipGlobal = geometry().topLeft() + tip_;
    // The content has just changed: the size it asks for is the new one once its layouts settle.
    settleLayouts(this);

    const QSize size = wantedSize();
    const QRect window(placeFor(tipGlobal, size), size);
    placed_ = window;
    if (!Animations::enabled() || !isVisible() || window == oldWindow) {
        tip_ = tipGlobal - window.topLeft();
        setGeometry(window);
        updateMask();
        update();
        return;
    }
    // While the panel moves, the window spans its old and its new rectangle; the content stands
    // where it ends, and the mask keeps everything outside the drawn panel unseen and clickless.
    const QRect span = window.united(oldWindow).united(geometry());
    beyond_ = QMargins(window.left() - span.left(), window.top() - span.top(), span.right() - window.right(),
                       span.bottom() - window.bottom());
    tip_ = tipGlobal - span.topLeft();
    applyMargins();
    layout_->activate();
    setGeometry(span);
    panelFrom_ = oldPanel.translated(-span.topLeft());
    panelProgress_ = 0.0;
    refitting_ = true;
    QPointer<PopoverFrame> guard(this);
    refitMotion_ = startSlide(
        this,
        [guard](qreal t) {
            if (!guard) return;
            const QRect before = guard->drawnPanelRect();
            guard->panelProgress_ = t;
            const QRect after = guard->drawnPanelRect();
            guard->updateMask();
            // Only the band the panel's edge crosses, and its arrow, changes: the rest of it and
            // the content stand still.
            QRegion band = QRegion(before.united(after).adjusted(-kShadow - 1, -kShadow - 1, kShadow + 1, kShadow + 1));
            band -= QRegion(before.intersected(after).adjusted(kCornerRadius + 2, kCornerRadius + 2, -kCornerRadius - 2,
                                                               -kCornerRadius - 2));
            const int arrowReach = kArrowLength + kArrowHalfWidth + kCornerRadius + 2;
            band += QRect(guard->tip_ - QPoint(arrowReach, arrowReach), QSize(2 * arrowReach, 2 * arrowReach));
            guard->update(band);
        },
        [guard] {
            if (!guard) return;
            guard->refitMotion_ = nullptr;
            guard->refitting_ = false;
            const QRect final = guard->geometry().marginsRemoved(guard->beyond_);
            guard->tip_ -= QPoint(guard->beyond_.left(), guard->beyond_.top());
            guard->beyond_ = {};
            guard->panelProgress_ = 1.0;
            guard->applyMargins();
            guard->layout_->activate();
            guard->setGeometry(final);
            guard->updateMask();
            guard->update();
        },
        timing);
}

void PopoverFrame::endRefit() {
    if (Transition* motion = refitMotion_) {
        refitMotion_ = nullptr;
        motion->jumpTo(1.0);
        emit motion->finished();
    }
}

QRect PopoverFrame::drawnPanelRect() const {
    const QRect to = panelRect();
    if (!refitting_) return to;
    const qreal t = panelProgress_;
    const auto lerp = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    const QRect drawn(QPoint(lerp(panelFrom_.left(), to.left()), lerp(panelFrom_.top(), to.top())),
                      QPoint(lerp(panelFrom_.right(), to.right()), lerp(panelFrom_.bottom(), to.bottom())));
    // The spring passes its end a little: never past the window.
    return drawn.intersected(rect().adjusted(1, 1, -1, -1));
}

QPainterPath PopoverFrame::outline() const { return outlineOf(drawnPanelRect()); }

QPainterPath PopoverFrame::outlineOf(const QRect& panelRectangle) const {
    const QRectF panel = QRectF(panelRectangle).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(panel, kCornerRadius, kCornerRadius);
    QPainterPath arrow;
    const QPointF tip(tip_);
    const qreal half = kArrowHalfWidth;
    auto along = [&](qreal value, qreal low, qreal high) {
        return std::clamp(value, low + kCornerRadius + half,
                          std::max(low + kCornerRadius + half, high - kCornerRadius - half));
    };
    switch (edge_) {
    case Qt::BottomEdge: {
        const qreal x = along(tip.x(), panel.left(), panel.right());
        arrow.moveTo(x - half, panel.top() + 1);
        arrow.lineTo(x, panel.top() - kArrowLength);
        arrow.lineTo(x + half, panel.top() + 1);
        break;
    }
    case Qt::TopEdge: {
        const qreal x = along(tip.x(), panel.left(), panel.right());
        arrow.moveTo(x - half, panel.bottom() - 1);
        arrow.lineTo(x, panel.bottom() + kArrowLength);
        arrow.lineTo(x + half, panel.bottom() - 1);
        break;
    }
    case Qt::RightEdge: {
        const qreal y = along(tip.y(), panel.top(), panel.bottom());
        arrow.moveTo(panel.left() + 1, y - half);
        arrow.lineTo(panel.left() - kArrowLength, y);
        arrow.lineTo(panel.left() + 1, y + half);
        break;
    }
    case Qt::LeftEdge: {
        const qreal y = along(tip.y(), panel.top(), panel.bottom());
        arrow.moveTo(panel.right() - 1, y - half);
        arrow.lineTo(panel.right() + kArrowLength, y);
        arrow.lineTo(panel.right() - 1, y + half);
        break;
    }
    }
    arrow.closeSubpath();
    return shape.united(arrow).simplified();
}

void PopoverFrame::updateMask() {
    if (translucent_) {
        // Only while a refit moves the panel: the panel with its shadow.
        if (refitting_)
            setMask(QRegion(outline().boundingRect().toAlignedRect().adjusted(-kShadow, -kShadow, kShadow, kShadow)));
        else if (!mask().isEmpty()) clearMask();
        return;
    }
    if (refitting_) {
        // Each frame of a refit: the panel and its arrow grown by a pixel, made of rectangles and
        // ellipses, which is far quicker than the outline's stroke below.
        const QRect panel = drawnPanelRect().adjusted(-1, -1, 1, 1);
        const int r = kCornerRadius + 1;
        QRegion region(panel.adjusted(r, 0, -r, 0));
        region += panel.adjusted(0, r, 0, -r);
        for (const QPoint& corner : {panel.topLeft(), QPoint(panel.right() - 2 * r + 1, panel.top()),
                                     QPoint(panel.left(), panel.bottom() - 2 * r + 1),
                                     QPoint(panel.right() - 2 * r + 1, panel.bottom() - 2 * r + 1)})
            region += QRegion(QRect(corner, QSize(2 * r, 2 * r)), QRegion::Ellipse);
        const QPoint away = vertical(edge_) ? QPoint(kArrowHalfWidth + 1, 0) : QPoint(0, kArrowHalfWidth + 1);
        region += QRegion(QPolygon({tip_ - away, tip_, tip_ + away, panel.center()}));
        setMask(region);
        return;
    }
    // The outline grown by a pixel, so its antialiased border is not cut off.
    QPainterPathStroker stroker;
    stroker.setWidth(2.0);
    const QPainterPath grown = outline().united(stroker.createStroke(outline()));
    setMask(QRegion(grown.toFillPolygon().toPolygon()));
}

// A popover deleted while shown is hidden by QWidget's destructor, after this one: the dismisser
// must not meet it in its list then, when it is no longer a PopoverFrame.
PopoverFrame::~PopoverFrame() {
    if (PopoverDismisser* dismisser = PopoverDismisser::existing()) dismisser->remove(this);
}

void PopoverFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateMask();
}

QSize PopoverFrame::wantedSize() const {
    QSize size = sizeHint().expandedTo(minimumSizeHint());
    // Wrapped text is as high as its lines at the width it gets, which the size hint does not
    // know (it measures a label on one line, or at a width of its own).
    if (const int high = heightForWidth(size.width()); high > size.height()) size.setHeight(high);
    return size;
}

bool PopoverFrame::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The content asks for other room (a message shown, a group opened): the popover is placed
    // again at its size, once the layouts have settled, unless a refit runs already.
    if (event->type() == QEvent::LayoutRequest && isVisible() && !refitting_ && !refitQueued_) {
        refitQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            refitQueued_ = false;
            if (!isVisible() || refitting_) return;
            settleLayouts(this);
            if (wantedSize() != (placed_.isValid() ? placed_ : geometry()).size()) follow();
        });
    }
    return handled;
}

void PopoverFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    PopoverDismisser::instance().add(this);
}

void PopoverFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = outline();
    const QPalette& pal = palette();
    if (translucent_) {
        // A soft shadow: the outline grown and faded a few times.
        for (int i = kShadow; i >= 1; --i) {
            QPen pen(QColor(0, 0, 0, 10), 2.0 * i);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(shape.translated(0, 1), pen);
        }
    } else {
        // Opaque and masked: what the mask keeps outside the outline gets the window's colour.
        painter.fillRect(rect(), pal.color(QPalette::Window));
    }
    painter.fillPath(shape, pal.color(QPalette::Window));
    QColor border = pal.color(QPalette::WindowText);
    border.setAlphaF(translucent_ ? 0.18F : 0.35F);
    painter.strokePath(shape, QPen(border, 1.0));
}

void PopoverFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverFrame::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    endRefit();
    if (leaveTimer_ != nullptr) leaveTimer_->stop();
    awaitingKeyboard_ = false;
    PopoverDismisser::instance().remove(this);
    emit closed();
}

} // namespace kq
