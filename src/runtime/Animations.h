#pragma once

// The one switch that turns every animation of the editor off (tests, and anyone who prefers a
// still screen), and a small animated value that honours it.

#include <QEasingCurve>
#include <QObject>


namespace kq {

namespace Animations {

// Whether animations run. While off, every animated change lands at once.
bool enabled();
void setEnabled(bool on);

// The platform's default animation: an ease-in-out of 0.35 s.
inline constexpr int kDefaultDurationMs = 350;
// The time between two frames of an animation (the display's refresh).
inline constexpr int kFrameMs = 16;
QEasingCurve defaultCurve();

// A spring of response 0.4 s and damping fraction 0.7 (it overshoots a little, then settles),
// as an easing curve over kSpringDurationMs, by which time it has come to rest.
inline constexpr int kSpringDurationMs = 650;
QEasingCurve springCurve();

// Turns animations off for a scope and back to what they were.
class Disabled {
public:
    Disabled() : was_(enabled()) { setEnabled(false); }
    ~Disabled() { setEnabled(was_); }
    Disabled(const Disabled&) = delete;
    Disabled& operator=(const Disabled&) = delete;

private:
    bool was_;
};

} // namespace Animations

// A number that moves to its target over time, or at once while animations are off. Each step
// takes the value the curve has at the time of the animation clock (AnimationClock.h) since the
// move began, so a move keeps its curve when frames come late: a frame held up by slow work shows
// where the move is by then, rather than where the last frame left it.
class Transition : public QObject {
    Q_OBJECT
public:
    explicit Transition(qreal initial = 0.0, QObject* parent = nullptr);
    ~Transition() override;

    qreal value() const { return value_; }
    qreal target() const { return target_; }
    bool isRunning() const;

    // Moves from the current value to `target`. A move to the target it already heads for
    // changes nothing; one to another target starts from where the value is now.
    void setTarget(qreal target, int durationMs = Animations::kDefaultDurationMs,
                   const QEasingCurve& curve = Animations::defaultCurve());
    // Sets value and target at once, stopping any move.
    void jumpTo(qreal value);
    // Moves a running move on by `ms` at once, as if it had started that much earlier.
    void skipAhead(int ms);
    // Takes the value the move has by the clock now, as the animation timer's next step would: for
    // a frame that comes before that step.
    void catchUp() { step(); }

signals:
    void valueChanged(qreal value);
    // The value has reached its target.
    void finished();

private:
    class Ticker;
    // Takes the value the move has now.
    void step();
    void setValue(qreal value);

    qreal value_;
    qreal target_;
    qreal from_ = 0.0;
    qint64 startMs_ = 0;
    int durationMs_ = 0;
    QEasingCurve curve_;
    Ticker* ticker_ = nullptr; // asks for a step on each frame of the animation timer while moving
};

} // namespace kq
