#include "platform/WorkAhead.h"

#include <QPointer>
#include <QTimer>

#include <deque>
#include <utility>

namespace kq {
namespace {

struct Piece {
    QPointer<QObject> owner;
    std::function<void()> run;
};

std::deque<Piece>& queued() {
    static std::deque<Piece> pieces;
    return pieces;
}

bool& timerArmed() {
    static bool armed = false;
    return armed;
}

// Runs the next piece whose owner is still there; true when one ran.
bool runNext() {
    std::deque<Piece>& pieces = queued();
    while (!pieces.empty()) {
        Piece piece = std::move(pieces.front());
        pieces.pop_front();
        if (piece.owner && piece.run) {
            piece.run();
            return true;
        }
    }
    return false;
}

void arm() {
    if (timerArmed() || queued().empty()) return;
    timerArmed() = true;
    QTimer::singleShot(0, [] {
        timerArmed() = false;
        runNext();
        arm();
    });
}

} // namespace

void workAhead(QObject* owner, std::function<void()> piece) {
    queued().push_back({owner, std::move(piece)});
    arm();
}

void finishWorkAhead() {
    while (runNext()) {
    }
}

} // namespace kq
