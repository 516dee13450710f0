#pragma once

// The drawn target-key keyboard of the remap, combo and macro tabs: always the full-size keyboard
// (main column, navigation cluster, numeric keypad) of the configuration's region, every cell at
// B = 40 whatever the configuration's key size. Catalogue legends come from ToKeycode, which does
// not depend on the region.

#include <memory>

#include "keycodes/KeycodeRegion.h"
#include "keycodes/ToKeycode.h"
#include "model/actions/CustomizeKey.h"
#include "model/document/KeyShape.h"
#include "views/palettes/core/DrawnKeyboard.h"

namespace kq {

namespace target_keyboard {
inline constexpr double kKeySize = 40.0;
// Around each of the three columns: 40·21/190.
inline constexpr double kColumnPadding = 840.0 / key_design::kUnit;
} // namespace target_keyboard

using TargetKeyboard = DrawnKeyboard<ToKeycode>;

// The keyboard of a region, built anew.
TargetKeyboard targetKeyboard(KeycodeRegion region);

// A fresh palette item for a drawn key (new id, no layer, no help text). A cell and its drag
// payload share one such item.
std::shared_ptr<CustomizeKey_to> targetPaletteItem(const DrawnKey<ToKeycode>& key);

} // namespace kq
