#pragma once

// What a target-key cell shows besides its keytop: the help text, the legend colour and the key
// size of the drag preview. Shared by every target palette, the Symbols tab and the "All" grid.

#include <optional>
#include <string>

#include "keycodes/Layer.h"
#include "keycodes/ToKeycode.h"
#include "model/actions/KeyMetrics.h"
#include "views/keycap/core/KeycapColor.h"

namespace kq {

class CustomizeKey_to;

// The key code as the help text names it: its category, then the qualified name of its group
// and the case, as in shift_symbols(Keyquilt.ToKeycode.ShiftSymbols.question).
std::string describeTargetKey(ToKeycode key);

// The item's own help text, or "keycode: " followed by describeTargetKey of its output.
std::string targetKeyHelpText(const CustomizeKey_to& item);

// The legend colour of an item: white without a layer and for layer0, else the layer's colour.
KeycapColor targetLegendColor(const std::optional<Layer>& layerKeyNumber);

// The key size palette cells are drawn at in the category grids, the Symbols tab and "All".
inline constexpr double kTargetPaletteKeySize = 65.0;

// The drag preview is one unit wide at the configuration's key size, kept within 30…65 so that a
// stored size cannot make the image under the pointer tiny or huge.
inline constexpr double kPreviewMinKeySize = 30.0;
inline constexpr double kPreviewMaxKeySize = 65.0;
KeyMetrics targetPreviewMetrics(double configurationKeySize);

} // namespace kq
