/*
 * Moves pictures of widgets over their host while a graphics effect keeps the widgets themselves
 * from drawing. start() drops the moves that cannot be shown, grabs the pictures and hands step()
 * and end() to a slide as its callbacks. step() stores the progress and asks for a repaint,
 * paintEvent() draws from that progress, and end() gives the widgets their own drawing back.
 */
#include "views/canvas/CellMotion.h"

#include <QGraphicsEffect>
#include <QPainter>

#include "runtime/Animations.h"
#include "runtime/SlideTransition.h"

namespace kq {

namespace {

// Keeps a cell from drawing while its picture moves.
class DrawNothing : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

protected:
    void draw(QPainter*) override {}
};

} // namespace

CellMotion::CellMotion(QWidget* host) : QWidget(host) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
}

void CellMotion::start(QWidget* host, const std::vector<CellMove>& moves, const SlideTiming& timing) {
    // A move still running ends first: the cells are at their places already. Other slides over
    // the host (a picture leaving) go on.
    for (CellMotion* running : host->findChildren<CellMotion*>(Qt::FindDirectChildrenOnly)) finishSlides(running);
    if (!Animations::enabled() || !host->isVisible()) return;
    std::vector<Moving> moving;
    for (const CellMove& move : moves) {
        // A widget holds one graphics effect, and setting another deletes the first, so a cell
        // that already has one is left out and simply appears at its new place.
        if (!move.cell || move.from == move.to || move.to.isEmpty() || move.cell->graphicsEffect()) continue;
        // A new cell of 40 by 40 at (100, 0) starts there as 0 by 40 and is 20 wide at progress
        // 0.5.
        const QRect from = move.from.isNull() ? QRect(move.to.topLeft(), QSize(0, move.to.height())) : move.from;
        moving.push_back({move.cell, from, move.to, move.from.isNull() || move.fadesIn, move.cell->grab()});
    }
    if (moving.empty()) return;
    auto* motion = new CellMotion(host);
    motion->moving_ = std::move(moving);
    // The effects are set after the pictures were grabbed, as a picture taken under DrawNothing
    // would come out empty.
    for (Moving& m : motion->moving_) m.cell->setGraphicsEffect(new DrawNothing(m.cell));
    motion->show();
    motion->raise();
    QPointer<CellMotion> guard(motion);
    startSlide(
        motion,
        [guard](qreal t) {
            if (guard) guard->step(t);
        },
        [guard] {
            if (guard) guard->end();
        },
        timing);
}

QRect CellMotion::placeAt(const Moving& moving, qreal t) const {
    const QRect& from = moving.from;
    const auto lerp = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QRect(QPoint(lerp(from.left(), moving.to.left()), lerp(from.top(), moving.to.top())),
                 QSize(lerp(from.width(), moving.to.width()), lerp(from.height(), moving.to.height())));
}

void CellMotion::step(qreal progress) {
    progress_ = progress;
    // Only the band the pictures cross is drawn again.
    QRect drawn;
    for (const Moving& m : moving_) drawn |= placeAt(m, progress_);
    update(drawn | lastDrawn_);
    lastDrawn_ = drawn;
}

void CellMotion::end() {
    // Taking the effect off deletes it and the cell draws again; the pointer is null for a cell
    // destroyed during the move.
    for (Moving& m : moving_)
        if (m.cell) m.cell->setGraphicsEffect(nullptr);
    moving_.clear();
    hide();
    deleteLater();
}

void CellMotion::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Moving& m : moving_) {
        painter.setOpacity(m.entering ? progress_ : 1.0);
        painter.drawPixmap(placeAt(m, progress_), m.picture);
    }
}

} // namespace kq
