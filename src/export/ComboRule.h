#pragma once

// One condition slot's combos, of every layer, as one rule.

#include <optional>
#include <string>

#include "keycodes/KeycodeRegion.h"
#include "model/actions/ComboCollection.h"
#include "model/document/ConditionSlot.h"

namespace kq {

class ConditionDetail;
class DeviceSections;
class Keymap;
class MacroCollection;
class Selections;

// Combos with more keys first; combos with as many keys keep their order (stable).
void sortCombos(ComboArray::Combos& combos);

// The combo rule of one slot: layer1 … layer8 then layer0, and within a layer the combos in the
// order of sortCombos (the stored order is left as it is). None when no combo yields a
// manipulator. When a combo fails, its target is marked and the editor's selection moved to it
// (combo, layer, slot) before the error goes on.
std::optional<std::string> comboRule(const ComboForEachCondition& comboCollection,
                                     const ConditionDetail& conditionDetail, SpecificCondition condition,
                                     const Keymap& keymap, const MacroCollection& macroCollection,
                                     KeycodeRegion keycodeRegion, const DeviceSections& validSections,
                                     Selections& selections);

} // namespace kq
