#pragma once

// What a combo row's front cap shows: the combo's target on a square one-unit cap at the fixed key
// size 65, whatever the configuration's key size.

#include "keycodes/Layer.h"
#include "views/keycap/core/KeycapLegends.h"

namespace kq {

class Combo;
class MacroCollection;

inline constexpr double kComboKeySize = 65.0;
inline constexpr char kComboDropHere[] = "drop here";

// Hold label (tap/hold on and the hold half customised; half transparent, large, in its own place
// under the tap label), then the tap label or "drop here", the recording marker and the red
// caution badge of an erroneous target.
// Outputs are tinted by their own layer, or by the edited layer's colour for layer0.
KeycapPlan comboFacePlan(const Combo& combo, Layer selectedLayer, const MacroCollection* macros, bool isSelected);

} // namespace kq
