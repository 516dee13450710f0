#pragma once

// The keycap of a key cell of the drawn keyboard, as a plan for the keycap painter: the face
// (selected or not, its glow colour), and the legends of the editor tab.
//   deviceEdit  the key's own source legend in white, and the recording marker
//   remap       the tap legend of the selected condition and layer, the hold legend large and
//               faded behind it, the default condition's target faded when the selected condition
//               leaves the key alone, the eight other layers around the edges (base layer only),
//               the recording marker and the red error badge
// Two legends never share a place: each has its own (KeyCellLegendPlaces), the hold legend under
// the main one rather than behind it, and an untouched tap half ("none") is not written over a
// hold label; the key's own name in the bottom-trailing corner stands beside the layer-4 label.
//   combo       the tap and hold legends as in remap, nothing else
//   macro       the bare face
// Every length is a fraction of the configuration's key size, clamped for drawing.

#include <memory>
#include <string>

#include "keycodes/Layer.h"
#include "model/document/ConditionSlot.h"
#include "model/actions/TapHoldType.h"
#include "model/document/SelectedTab.h"
#include "views/keycap/core/KeycapLegends.h"

namespace kq {

class Configuration;
class FromDetail;
class KeyboardKey;
class MacroCollection;
class ToDetail;

// What the legends are drawn for: the selections and the configuration's key size and macros.
struct KeyCellContext {
    SelectedTab tab = SelectedTab::remap;
    SpecificCondition condition = SpecificCondition::condition0;
    Layer layer = Layer::layer0;
    double keySize = 65.0;                   // the configuration's displayKeySize, as stored
    const MacroCollection* macros = nullptr; // for macro names; none gives "Missing Macro"

    static KeyCellContext of(const Configuration& configuration);
};

// Where the overview shows layer 1 to 8 in the keytop frame: top leading, top trailing, bottom
// leading, bottom trailing, top, leading, trailing, bottom. Centre for layer0 (not shown).
Alignment layerOverviewAlignment(Layer layer);

// The glow colour of a key cell: white in the deviceEdit tab, else the selected layer's colour.
KeycapColor keyCellHilightColor(SelectedTab tab, Layer layer);

// Whether the key cell is drawn as selected: in the combo tab when the selected combo holds the
// key and the selected condition slot and layer list that combo, in the other tabs when the key is
// the selected key.
bool keyCellIsSelected(const Configuration& configuration, const KeyboardKey& key);

// The legends of the key in the context, in drawing order (later ones over earlier ones).
std::vector<LegendItem> keyCellLegends(const KeyboardKey& key, const KeyCellContext& context);

// Gives each legend of a key cell plan its own place (keyCellLegendPlaces), by its role; the
// marker's place is kept only while it shows.
void placeKeyCellLegends(KeycapPlan& plan);

// The whole keycap: face, legends, badge and marker, each legend in its own place.
KeycapPlan keyCellPlan(const KeyboardKey& key, const KeyCellContext& context, bool isSelected);
// Whether the key's recording marker shows in `tab` (the plan's `indicator`), without the plan.
bool keyCellIndicator(const KeyboardKey& key, SelectedTab tab);
KeycapPlan keyCellPlan(const KeyboardKey& key, const Configuration& configuration);

// The label of one half of a target as the target keycap writes it: "Drop here" while the half is
// not customized, else the macro's name (white) or the modifier block and the output label, both in
// the half's tint (tap half at the main size, hold half at the hold size). `selectedLayer` is the
// layer being edited. A key's tap half that is not set while only its hold half is, with tap/hold
// on, types the key itself: it shows `ownKey`'s legend instead (dimmed by the plan); combos have none.
std::vector<LegendPart> targetHalfLabel(const ToDetail& target, TapOrHold half, Layer selectedLayer, double keySize,
                                        const MacroCollection* macros, const FromDetail* ownKey = nullptr);
// Whether the tap half of a key target shows the key's own legend (see targetHalfLabel).
bool tapShowsOwnKey(const ToDetail& target, const FromDetail* ownKey);
// Whether a half's keycap shows the yellow triangle: tap/hold on and only one half customized, except
// a key with only its hold half, which taps as itself.
bool targetHalfCaution(const ToDetail& target, const FromDetail* ownKey = nullptr);
// What the triangle means, in plain words; empty while there is none.
std::string targetHalfCautionText(const ToDetail& target, const FromDetail* ownKey = nullptr);
// The tooltip of a half's keycap: what the triangle means, or what the key's own legend on an unset
// tap half means; empty otherwise.
std::string targetHalfToolTip(const ToDetail& target, TapOrHold half, const FromDetail* ownKey = nullptr);
// The whole target keycap of one half (always drawn selected, glowing in the edited layer's colour).
KeycapPlan targetHalfPlan(const ToDetail& target, TapOrHold half, KeyShape shape, const KeyMetrics& metrics,
                          Layer selectedLayer, const MacroCollection* macros, bool indicator,
                          const FromDetail* ownKey = nullptr);

} // namespace kq
