#pragma once

// The manipulators of a combo (keys pressed together) in one condition slot and layer: the
// simultaneous press as "from", and what the combo's target sends in the plain, chord, repeat,
// duration or multi-tap forms.

#include <optional>
#include <string>
#include <vector>

#include "keycodes/KeycodeRegion.h"
#include "model/document/CustomUUID.h"
#include "keycodes/Layer.h"
#include "model/document/ConditionSlot.h"
#include "export/RuleConditions.h"
#include "export/VariableNames.h"

namespace kq {

class Combo;
class ConditionDetail;
class ConditionDetailCollection;
class Configuration;
class DeviceSections;
class Keymap;
class MacroCollection;

// The entries of "simultaneous_options" joined by ", "; none when every option is at its default.
std::optional<std::string> simultaneousOptions(const Combo& combo);

// The key objects of "simultaneous", in the combo's order, each named by its source key code in
// the region. Throws shortageOfSimultaneous for fewer than two keys and invalidIDinKeymap for a
// key that is not among the keymap's enabled keys (spacers excluded).
std::string simultaneousKeys(const std::vector<CustomUUID>& simultaneouses, const Keymap& keymap,
                             KeycodeRegion keycodeRegion);
std::string simultaneousKeys(const std::vector<CustomUUID>& simultaneouses, const ComboKeys& keys,
                             KeycodeRegion keycodeRegion);

// One combo's manipulators: one object, or several joined by ",\n". None when neither half of
// the target is customized or the slot is switched off. With `ignoreUserJSON` false an enabled
// user JSON is returned as stored, after checking that it is a list of JSON objects. A chord
// with only one half customized is written in the plain form, with that half. A failure of the combo's keys
// marks the target before the error goes on. `keys` are the keymap's keys gathered for a whole
// rule (gathered for this combo alone when not given). `context` names the target's variables.
// `slots` are the configuration's condition slots: where one of Default's combos stands aside in
// another slot, or only on some layers, its manipulators are written once for each condition list
// of comboConditions.
std::optional<std::string>
comboManipulators(const Combo& combo, Layer layer, SpecificCondition condition, const ConditionDetail& conditionDetail,
                  const ConditionDetailCollection& slots, KeycodeRegion keycodeRegion,
                  const MacroCollection& macroCollection, const Keymap& keymap, const DeviceSections& validSections,
                  bool ignoreUserJSON, const ComboKeys* keys = nullptr, const ExportContext& context = ExportContext());

// The multi-tap forms, given the combo's keys and conditions texts (conditions possibly empty).
// Tap/hold off: usable steps are those with a customized tap half. Duration style: steps with
// either half customized. None when no step is usable.
std::optional<std::string> comboMultiTapManipulators(const std::string& keys, const Combo& combo,
                                                     const std::string& conditions, KeycodeRegion keycodeRegion,
                                                     const MacroCollection& macroCollection,
                                                     const ExportContext& context);
std::optional<std::string> comboMultiTapHoldManipulators(const std::string& keys, const Combo& combo,
                                                         const std::string& conditions, KeycodeRegion keycodeRegion,
                                                         const MacroCollection& macroCollection,
                                                         const ExportContext& context);

// The combo inspector's rendering of `combo` for a slot and layer, with the target's own user
// JSON ignored: the manipulators, kNoValidCustomization when there are none, or
// kPreviewErrorPrefix and the error's case name.
std::string comboUserJSONPreview(const Configuration& configuration, const Combo& combo, Layer layer,
                                 SpecificCondition condition);

} // namespace kq
