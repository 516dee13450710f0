#pragma once

// The modifier flag word of a key event, bit for bit as the recorder's key tables expect it (the
// layout of the other platform's event flags), and its two translations: the modifiers sent with
// an output, and the lone modifier key that a released flag stands for.

#include <cstdint>
#include <memory>
#include <optional>

#include "keycodes/FromKeycode.h"

namespace kq {

class OutputAndDisplay;
class WithModifier;

using EventFlags = std::uint32_t;

namespace modifier_flag {
inline constexpr EventFlags capsLock = 1u << 16;
inline constexpr EventFlags shift = 1u << 17;
inline constexpr EventFlags control = 1u << 18;
inline constexpr EventFlags option = 1u << 19;
inline constexpr EventFlags command = 1u << 20;
inline constexpr EventFlags numericPad = 1u << 21;
inline constexpr EventFlags help = 1u << 22;
inline constexpr EventFlags function = 1u << 23;
// The five flags that are modifiers a target can send.
inline constexpr EventFlags realModifiers = command | option | shift | control | function;
} // namespace modifier_flag

// A new WithModifier with the flags of command, option, shift, control and function, and
// isWithModifier when any of them is set. Every other bit is ignored.
std::shared_ptr<WithModifier> withModifier(EventFlags flags);

// The first of command, option, shift, control and function in `flags`, as a new output of its
// left-hand key ("command", "option", "shift", "control" as symbols, "fn" as text; layer0); null
// when none of the five is set.
std::shared_ptr<OutputAndDisplay> modifierKeyOutput(EventFlags flags);

// The same choice as a source key code: left_command, left_option, left_shift, left_control or
// keyboard_fn.
std::optional<FromKeycode> modifierSourceKey(EventFlags flags);

} // namespace kq
