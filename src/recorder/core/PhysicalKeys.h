#pragma once

// Physical keys as this platform reports them, translated to the recorder's virtual key codes:
// Linux evdev key codes (X11 and Wayland hand them out as native scan codes, offset by 8), and
// the modifier keys held, tracked key by key so that the left and right key of a pair count
// separately. Super stands for command, Alt for option, Ctrl for control. The Fn key never
// reaches programs on Linux, so the function flag is never set here.

#include <cstdint>
#include <optional>

#include "recorder/core/ModifierFlags.h"

namespace kq {

// The virtual key code of an evdev key code; kUnknownKeyCode for a key the recorder does not
// know (F1 to F12 get their codes too, which no table holds).
std::uint16_t virtualKeyCodeOfEvdev(std::uint32_t evdevCode);

// The virtual key codes of the modifier keys.
namespace virtual_key {
inline constexpr std::uint16_t rightCommand = 54;
inline constexpr std::uint16_t leftCommand = 55;
inline constexpr std::uint16_t leftShift = 56;
inline constexpr std::uint16_t capsLock = 57;
inline constexpr std::uint16_t leftOption = 58;
inline constexpr std::uint16_t leftControl = 59;
inline constexpr std::uint16_t rightShift = 60;
inline constexpr std::uint16_t rightOption = 61;
inline constexpr std::uint16_t rightControl = 62;
} // namespace virtual_key

// Whether a virtual key code is one of the eight modifier keys or caps lock: such keys are
// recorded from modifier changes, never as key presses.
bool isModifierKeyCode(std::uint16_t keyCode);

// The modifier keys held down, from their own presses and releases.
class HeldModifiers {
public:
    // A press or release of a modifier key; returns false (and changes nothing) for other keys
    // and for caps lock, which holds no modifier.
    bool press(std::uint16_t keyCode);
    bool release(std::uint16_t keyCode);
    // Lets go of every key whose modifier is not in `flags` (the platform's own word of what is
    // held), for keys released while nobody listened.
    void keepOnly(EventFlags flags);
    void clear() { held_ = 0; }

    // The flags of the held keys: a flag stays while either key of its pair is down.
    EventFlags flags() const;

private:
    std::uint8_t held_ = 0;
};

} // namespace kq
