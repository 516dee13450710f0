/*
 * Moves a number along an easing curve by the animation clock, and holds the switch that makes
 * such moves land at once. setTarget notes where and when a move begins and starts a ticker, whose
 * ticks call step to work the value out afresh from the elapsed time. A move that runs out or
 * needs no time sets its value first and then emits finished, while jumpTo never emits finished.
 */
#include "runtime/Animations.h"

#include <QAbstractAnimation>

#include "runtime/AnimationClock.h"

#include <algorithm>
#include <cmath>

namespace kq {

namespace {
bool animationsOn = true;
} // namespace

bool Animations::enabled() { return animationsOn; }

void Animations::setEnabled(bool on) { animationsOn = on; }

QEasingCurve Animations::defaultCurve() { return QEasingCurve(QEasingCurve::InOutQuad); }

namespace {
// The step response of an under-damped spring, from 0 at rest to 1 at rest.
qreal springAt(qreal progress) {
    constexpr double kResponse = 0.4;
    constexpr double kDamping = 0.7;
    // The formula only nears 1 (its decay factor is still about 0.0008 at 650 ms), so the end is
    // set exactly.
    if (progress >= 1.0) return 1.0;
    const double omega = 2.0 * M_PI / kResponse;
    const double damped = omega * std::sqrt(1.0 - kDamping * kDamping);
    const double t = progress * Animations::kSpringDurationMs / 1000.0;
    return 1.0 -
           std::exp(-kDamping * omega * t) * (std::cos(damped * t) + kDamping * omega / damped * std::sin(damped * t));
}
} // namespace

QEasingCurve Animations::springCurve() {
    QEasingCurve curve;
    curve.setCustomType(&springAt);
    return curve;
}

// Runs for as long as its move does, without a length of its own: the animation timer calls it on
// each of its frames, and the move takes its value from the clock.
class Transition::Ticker : public QAbstractAnimation {
public:
    explicit Ticker(Transition* move) : QAbstractAnimation(move), move_(move) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { move_->step(); }

private:
    Transition* move_;
};

Transition::Transition(qreal initial, QObject* parent) : QObject(parent), value_(initial), target_(initial) {}

Transition::~Transition() = default;

bool Transition::isRunning() const { return ticker_ != nullptr && ticker_->state() == QAbstractAnimation::Running; }

void Transition::setTarget(qreal target, int durationMs, const QEasingCurve& curve) {
    // Asking again for the same target neither restarts the clock nor emits finished.
    if (target == target_ && (isRunning() || value_ == target)) return;
    target_ = target;
    if (ticker_ != nullptr) ticker_->stop();
    if (!Animations::enabled() || durationMs <= 0 || value_ == target) {
        setValue(target);
        emit finished();
        return;
    }
    if (ticker_ == nullptr) ticker_ = new Ticker(this);
    from_ = value_;
    startMs_ = animationTimeMs();
    durationMs_ = durationMs;
    curve_ = curve;
    ticker_->start();
}

void Transition::step() {
    if (!isRunning()) return;
    const qint64 elapsed = animationTimeMs() - startMs_;
    if (elapsed >= durationMs_) {
        // Stopped before the signals, so their slots already find isRunning() false.
        ticker_->stop();
        setValue(target_);
        emit finished();
        return;
    }
    // From 0 to 10 over 350 ms on the default curve, 70 ms gives progress 0.08 and value 0.8.
    const qreal progress = curve_.valueForProgress(qreal(std::max<qint64>(elapsed, 0)) / durationMs_);
    setValue(from_ + (target_ - from_) * progress);
}

void Transition::jumpTo(qreal value) {
    if (ticker_ != nullptr) ticker_->stop();
    target_ = value;
    setValue(value);
}

void Transition::skipAhead(int ms) {
    if (!isRunning() || ms <= 0) return;
    // If this uses up the time left, step ends the move and emits finished before returning.
    startMs_ -= ms;
    step();
}

void Transition::setValue(qreal value) {
    // An unchanged value emits nothing, so finished can come without a valueChanged.
    if (value == value_) return;
    value_ = value;
    emit valueChanged(value);
}

} // namespace kq
