#pragma once

// What the recorder needs of its platform: a source of key, modifier and mouse events that it can
// switch on and off, and a scheduler for its timeout and the pauses of its walks. The Qt layer
// provides an application-wide event filter and QTimers; tests provide fakes that run instantly.

#include <cstdint>
#include <functional>

#include "recorder/core/ModifierFlags.h"

namespace kq {

// A key press: the virtual key code of the recorder's tables (kUnknownKeyCode for a key that has
// none) and the modifier flags that came with it.
struct RecorderKeyEvent {
    std::uint16_t keyCode = 0;
    EventFlags modifierFlags = 0;
};

// A key code that no table holds.
inline constexpr std::uint16_t kUnknownKeyCode = 0xFFFF;

class RecorderEventSource {
public:
    virtual ~RecorderEventSource() = default;
    // From now on, hand key presses, modifier changes and left or right mouse presses to the
    // recorder, and keep them (and the shortcuts they would trigger) from the window. Calling it
    // while listening changes nothing.
    virtual void startListening() = 0;
    // Events reach the window again. Safe to call while not listening, and from inside a
    // handler of an event the source delivered.
    virtual void stopListening() = 0;
    // In the pause between two keys of a walk: hand only Escape presses to the recorder (and keep
    // them from the window); everything else reaches the window. startListening and stopListening
    // end it.
    virtual void listenForEscape() = 0;
};

class RecorderScheduler {
public:
    virtual ~RecorderScheduler() = default;
    // Starts the one timeout: `fire` runs once after `seconds`, unless cancelled or replaced by
    // the next startTimeout first.
    virtual void startTimeout(double seconds, std::function<void()> fire) = 0;
    virtual void cancelTimeout() = 0;
    // Runs `work` once after `seconds`, on the same thread; it cannot be cancelled.
    virtual void runAfter(double seconds, std::function<void()> work) = 0;
};

} // namespace kq
