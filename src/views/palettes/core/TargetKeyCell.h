#pragma once

// What a target-key cell shows besides its keytop: the help text and the legend colour. Shared
// by every target palette, the Symbols tab and the "All" grid.

#include <optional>
#include <string>

#include "keycodes/Layer.h"
#include "keycodes/ToKeycode.h"
#include "views/widgets/core/KeycapColor.h"

namespace kq {

class CustomizeKey_to;

// The key code as the help text names it: its category, then the qualified name of its group
// and the case, as in shift_symbols(Keyquilt.ToKeycode.ShiftSymbols.question).
std::string describeTargetKey(ToKeycode key);

// The item's own help text, or "keycode: " followed by describeTargetKey of its output.
std::string targetKeyHelpText(const CustomizeKey_to& item);

// The legend colour of an item: white without a layer and for layer0, else the layer's colour.
KeycapColor targetLegendColor(const std::optional<Layer>& layerKeyNumber);

} // namespace kq
