#include "runtime/AnimationClock.h"

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <optional>

namespace kq {

namespace {
// The time of the hand-stepped clock while one exists.
std::optional<qint64>& handTime() {
    static std::optional<qint64> time;
    return time;
}
} // namespace

qint64 animationTimeMs() {
    if (handTime()) return *handTime();
    static QElapsedTimer steady;
    if (!steady.isValid()) steady.start();
    return steady.elapsed();
}

class ManualAnimationClock::Driver : public QAnimationDriver {
public:
    qint64 elapsed() const override { return now_; }
    // Like the display's driver, it counts from the moment animations start running again.
    void start() override {
        now_ = 0;
        QAnimationDriver::start();
    }
    void stop() override {
        stopped_ = true;
        QAnimationDriver::stop();
    }
    bool stopped_ = false;
    void step(int ms) {
        now_ += ms;
        advanceAnimation();
    }
    qint64 now_ = 0;
};

ManualAnimationClock::ManualAnimationClock() : driver_(new Driver) {
    // From where the steady clock stands: a move begun before goes on from where it is.
    handTime() = animationTimeMs();
    driver_->install();
}

ManualAnimationClock::~ManualAnimationClock() {
    driver_->uninstall();
    delete driver_;
    handTime().reset();
}

void ManualAnimationClock::step(int ms) {
    *handTime() += ms;
    driver_->step(ms);
}

void ManualAnimationClock::pass(int ms) {
    *handTime() += ms;
    driver_->now_ += ms;
}

void ManualAnimationClock::advance(int ms) {
    // Animations start on the next turn of the event loop.
    QCoreApplication::processEvents();
    step(ms);
    QCoreApplication::processEvents();
}

void ManualAnimationClock::runToEnd(int frameMs, int limitMs) {
    // Once every animation has ended, the timer stops its driver.
    driver_->stopped_ = false;
    for (int spent = 0; spent < limitMs && !driver_->stopped_; spent += frameMs) advance(frameMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

qint64 ManualAnimationClock::now() const { return driver_->now_; }

} // namespace kq
