#pragma once

// One condition slot's combos, of every layer, as one rule.

#include <optional>
#include <string>

#include "export/JsonText.h"
#include "keycodes/KeycodeRegion.h"
#include "model/actions/ComboCollection.h"
#include "model/actions/ComboOrder.h"
#include "model/document/ConditionSlot.h"

namespace kq {

class ConditionDetail;
class ConditionDetailCollection;
class DeviceSections;
class ExportContext;
class ExportFailures;
class Keymap;
class MacroCollection;
class Selections;

// The combo rule of one slot: layer1 … layer8 then layer0, and within a layer the combos in the
// order of sortCombos (the stored order is left as it is). None when no combo yields a
// manipulator. A combo that fails has its target marked and is kept in `failures` with its place,
// and the walk goes on; the first failure of the export moves the editor's selection to it (combo,
// layer, slot). No rule comes back once anything failed.
std::optional<std::string> comboRule(const ComboForEachCondition& comboCollection,
                                     const ConditionDetail& conditionDetail, const ConditionDetailCollection& slots,
                                     SpecificCondition condition, const Keymap& keymap,
                                     const MacroCollection& macroCollection, KeycodeRegion keycodeRegion,
                                     const DeviceSections& validSections, Selections& selections,
                                     ExportFailures& failures);
// The same written at the end of `out`, as the rule document writes its rules, naming the targets
// in the document's `context`; false, with `out` as it was, when there is no rule.
bool appendComboRule(std::string& out, const ComboForEachCondition& comboCollection,
                     const ConditionDetail& conditionDetail, const ConditionDetailCollection& slots,
                     SpecificCondition condition, const Keymap& keymap, const MacroCollection& macroCollection,
                     KeycodeRegion keycodeRegion, const DeviceSections& validSections, Selections& selections,
                     ExportFailures& failures, ExportContext& context);
// The same alone: throws the failures of this slot.
std::optional<std::string> comboRule(const ComboForEachCondition& comboCollection,
                                     const ConditionDetail& conditionDetail, const ConditionDetailCollection& slots,
                                     SpecificCondition condition, const Keymap& keymap,
                                     const MacroCollection& macroCollection, KeycodeRegion keycodeRegion,
                                     const DeviceSections& validSections, Selections& selections);

} // namespace kq
