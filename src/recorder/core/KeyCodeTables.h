#pragma once

// The recorder's two key tables: 88 layout-independent virtual key codes (the other platform's
// numbering, which the Qt layer maps native scan codes to) with the source key code and the
// target output that each one records. Modifier keys are not in them: they are recorded from
// modifier changes. Both tables are built once, on first use, and never change.

#include <cstdint>
#include <optional>
#include <span>

#include "keycodes/FromKeycode.h"

namespace kq {

class OutputAndDisplay;

// The virtual key code of Escape, which also ends a walk that has moved on (see KeyRecorder).
inline constexpr std::uint16_t kEscapeKeyCode = 53;

// The source key code of a virtual key code; none for a code the table does not know.
std::optional<FromKeycode> keyCodeTable(std::uint16_t keyCode);

// The table's own output for a virtual key code (the same object on every call, never to be
// changed: callers copy its values); null for a code the table does not know.
const OutputAndDisplay* outputAndDisplay(std::uint16_t keyCode);

// Every virtual key code of the tables, in table order.
std::span<const std::uint16_t> recordedKeyCodes();

} // namespace kq
