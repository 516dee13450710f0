/*
 * Moves a number to a target over time, with easing curves and one shared switch that turns
 * movement off. setTarget() starts a run or lands at once, while jumpTo() lands without emitting
 * finished(); both pass values through setValue(), which signals only real changes. The animation
 * object is made on the first timed run and reused.
 */
#include "platform/Animations.h"

#include <QVariantAnimation>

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
    // The formula only nears 1, so the end is pinned there.
    if (progress >= 1.0) return 1.0;
    const double omega = 2.0 * M_PI / kResponse;
    const double damped = omega * std::sqrt(1.0 - kDamping * kDamping);
    const double t = progress * Animations::kSpringDurationMs / 1000.0;
    // Overshoots before settling: with these constants the peak is about 1.046, near t = 0.28 s.
    return 1.0 - std::exp(-kDamping * omega * t) *
                     (std::cos(damped * t) + kDamping * omega / damped * std::sin(damped * t));
}
} // namespace

QEasingCurve Animations::springCurve() {
    QEasingCurve curve;
    curve.setCustomType(&springAt);
    return curve;
}

Transition::Transition(qreal initial, QObject* parent) : QObject(parent), value_(initial), target_(initial) {}

Transition::~Transition() = default;

bool Transition::isRunning() const {
    return animation_ != nullptr && animation_->state() == QAbstractAnimation::Running;
}

void Transition::setTarget(qreal target, int durationMs, const QEasingCurve& curve) {
    // A repeated target neither restarts a run under way nor emits finished() again.
    if (target == target_ && (isRunning() || value_ == target))
        return;
    target_ = target;
    if (animation_ != nullptr)
        animation_->stop();
    if (!Animations::enabled() || durationMs <= 0 || value_ == target) {
        setValue(target);
        emit finished();
        return;
    }
    if (animation_ == nullptr) {
        animation_ = new QVariantAnimation(this);
        connect(animation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { setValue(v.toReal()); });
        connect(animation_, &QVariantAnimation::finished, this, [this] {
            setValue(target_);
            emit finished();
        });
    }
    // Starting from the present value lets a run redirected midway continue without a jump.
    animation_->setStartValue(value_);
    animation_->setEndValue(target);
    animation_->setDuration(durationMs);
    animation_->setEasingCurve(curve);
    animation_->start();
}

void Transition::jumpTo(qreal value) {
    if (animation_ != nullptr)
        animation_->stop();
    // Set before the signal, so a listener asking for this same target changes nothing.
    target_ = value;
    setValue(value);
}

void Transition::skipAhead(int ms) {
    // Capped at the duration: 180 of 200 ms plus 50 gives 200, which ends the run.
    if (isRunning() && ms > 0)
        animation_->setCurrentTime(std::min(animation_->currentTime() + ms, animation_->duration()));
}

void Transition::setValue(qreal value) {
    if (value == value_)
        return;
    value_ = value;
    emit valueChanged(value);
}

} // namespace kq
