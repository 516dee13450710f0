/*
 * Replaces Qt's animation timing with a clock that moves only by the milliseconds passed to
 * advance(), so animations run in fixed steps, not real time.
 */
#include "views/widgets/AnimationClock.h"

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QCoreApplication>

namespace kq {

class ManualAnimationClock::Driver : public QAnimationDriver {
public:
    qint64 elapsed() const override { return now_; }
    void step(int ms) {
        now_ += ms;
        advanceAnimation();
    }
    qint64 now_ = 0;
};

ManualAnimationClock::ManualAnimationClock() : driver_(new Driver) { driver_->install(); }

ManualAnimationClock::~ManualAnimationClock() {
    driver_->uninstall();
    delete driver_;
}

void ManualAnimationClock::advance(int ms) {
    // Animations start on the next turn of the event loop.
    QCoreApplication::processEvents();
    driver_->step(ms);
    QCoreApplication::processEvents();
}

void ManualAnimationClock::runToEnd(int frameMs, int limitMs) {
    // The last frame may pass the limit: with frameMs 16 and limitMs 40, up to three frames run,
    // 48 ms. A frameMs of 0 never uses up the limit.
    for (int spent = 0; spent < limitMs; spent += frameMs) {
        advance(frameMs);
        if (!driver_->isRunning()) break;
    }
    // processEvents() alone need not deliver deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

qint64 ManualAnimationClock::now() const { return driver_->now_; }

} // namespace kq
