#pragma once

// The drawn source-key keyboard of the device-edit tab: a JIS, ANSI or ISO keyboard, built-in
// (function row, main block, a bottom row ending in the arrow keys) or full size (the same main
// part with a full bottom row, beside a navigation cluster and a numeric keypad). Every cell is
// drawn at B = 45 whatever the configuration's key size. Only the choice of layout follows the
// region: the catalogue legends are always looked up for ANSI, on the JIS keyboard too, but for
// the JIS keys whose key codes type another character there (^, @ and :).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "keycodes/FromKeycode.h"
#include "keycodes/KeycodeRegion.h"
#include "model/actions/CustomizeKey.h"
#include "model/document/KeyShape.h"
#include "views/palettes/core/DrawnKeyboard.h"

namespace kq {

// The "Keyboard Size" choice: view state only, never stored.
enum class BuiltInOrFullSize : std::uint8_t { builtIn, fullSize };
inline constexpr std::array<BuiltInOrFullSize, 2> kAllBuiltInOrFullSize{BuiltInOrFullSize::builtIn,
                                                                        BuiltInOrFullSize::fullSize};
// "builtIn", "fullSize".
std::string_view rawValue(BuiltInOrFullSize size);
// Exactly "builtIn" or "fullSize", case-sensitive; nothing for any other text.
std::optional<BuiltInOrFullSize> builtInOrFullSizeFromRawValue(std::string_view text);
// The segment label: the raw value capitalised, "Builtin" and "Fullsize".
std::string label(BuiltInOrFullSize size);

namespace source_keyboard {
inline constexpr double kKeySize = 45.0;
// Around each of the three blocks of a full-size layout: 45·21/190.
inline constexpr double kBlockPadding = 945.0 / key_design::kUnit;
} // namespace source_keyboard

using SourceKeyboard = DrawnKeyboard<FromKeycode>;

// The keyboard of a region and size, built anew.
SourceKeyboard sourceKeyboard(KeycodeRegion region, BuiltInOrFullSize size);

// A fresh palette item for a drawn key: a new id each call, so the cell's item and the dragged
// item are two objects with equal fields. No help text.
std::shared_ptr<CustomizeKey_from> sourcePaletteItem(const DrawnKey<FromKeycode>& key);

} // namespace kq
