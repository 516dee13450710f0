#pragma once

// Key cells that change place or width, or that are added, move there with the default animation.
//
// The cells themselves sit at their new places from the start, so clicks reach them where they
// end; while the move runs they draw nothing and a layer over their host, which takes no clicks,
// draws their pictures travelling from the old rectangles to the new ones (a new cell grows from
// nothing at its place, fading in, unless it is given a place to come from). At once while
// animations are off. The device plates and plus buttons of the canvas move the same way.

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

#include "runtime/SlideTransition.h"

namespace kq {

struct CellMove {
    QWidget* cell = nullptr;
    QRect from; // null for a cell that is new
    QRect to;
    bool fadesIn = false; // a new cell that comes from `from` (implied when `from` is null)
};

class CellMotion : public QWidget {
    Q_OBJECT
public:
    // Starts the moves over `host` (the cells' parent, or an ancestor when the rectangles are in
    // its coordinates). The cells must already be at `to`. A move still running over `host` ends
    // first.
    static void start(QWidget* host, const std::vector<CellMove>& moves, const SlideTiming& timing = {});

private:
    struct Moving {
        QPointer<QWidget> cell;
        QRect from;
        QRect to;
        bool entering;
        QPixmap picture;
    };
    explicit CellMotion(QWidget* host);
    void step(qreal progress);
    void end();
    QRect placeAt(const Moving& moving, qreal progress) const;
    void paintEvent(QPaintEvent* event) override;

    std::vector<Moving> moving_;
    qreal progress_ = 0.0;
    QRect lastDrawn_;
};

} // namespace kq
