#pragma once

// A clock for every running animation that a test or a benchmark steps by hand, in place of the
// display's timer. While one exists, animations advance only when it is advanced. Qt's animation
// timer loses count of a driver that keeps running while idle, so make a fresh clock for each
// measured run of a transition (a clock may run several that overlap).

#include <QtGlobal>

namespace kq {

// The time every animation follows, in ms from a moment of no meaning: a steady clock, or while a
// ManualAnimationClock exists, the time it has been advanced by.
qint64 animationTimeMs();

class ManualAnimationClock {
public:
    ManualAnimationClock();
    ~ManualAnimationClock();
    ManualAnimationClock(const ManualAnimationClock&) = delete;
    ManualAnimationClock& operator=(const ManualAnimationClock&) = delete;

    // Moves the clock on by `ms` in one step; animations started since the last step begin
    // counting first.
    void advance(int ms);
    // Moves the clock on by `ms` without a frame, as time passes while the event loop is busy.
    void pass(int ms);
    // Steps of `frameMs` until no animation runs (or `limitMs` has passed).
    void runToEnd(int frameMs = 16, int limitMs = 5000);
    qint64 now() const;

private:
    void step(int ms);

    class Driver;
    Driver* driver_;
};

} // namespace kq
