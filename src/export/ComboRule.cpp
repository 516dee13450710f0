/*
 * Writes the combos of one slot as a single rule at the end of a growing text. appendComboRule
 * puts down the head, walks the layers and their sorted combos, and adds what comboManipulators
 * returns for each. A failure is collected and the walk goes on, so one export can report several;
 * at the end the text is cut back if nothing was written or anything failed. The comboRule
 * functions wrap this for a text of its own, one handing the failures to its caller and the other
 * throwing them.
 */
#include "export/ComboRule.h"

#include <algorithm>
#include <vector>

#include "export/ComboManipulators.h"
#include "export/ExportError.h"
#include "export/ExportPlaces.h"
#include "export/JSONExporter.h"
#include "export/JsonText.h"
#include "export/VariableNames.h"
#include "model/Diagnostics.h"
#include "model/document/ConditionDetail.h"
#include "model/document/Selections.h"

namespace kq {

bool appendComboRule(std::string& out, const ComboForEachCondition& comboCollection,
                     const ConditionDetail& conditionDetail, const ConditionDetailCollection& slots,
                     SpecificCondition condition, const Keymap& keymap, const MacroCollection& macroCollection,
                     KeycodeRegion keycodeRegion, const DeviceSections& validSections, Selections& selections,
                     ExportFailures& failures, ExportContext& context) {
    // Where this rule begins: the text before it belongs to the caller and must survive the cut at
    // the end.
    const std::size_t start = out.size();
    std::string description = "Combo Layer1...8 and Default";
    // The name goes inside a JSON string, where an unescaped quotation mark would end it early.
    // The slot condition0 gets no suffix.
    if (condition != SpecificCondition::condition0) description += " in " + jsonEscaped(conditionDetail.name());
    appendAll(out, {"        {\n            \"description\": \"", description,
                    "\",\n            \"manipulators\": [\n                "});
    WrittenTexts manipulators(out, ",\n                ");
    std::optional<ComboKeys> keys; // gathered when the first combo needs them
    for (Layer layer : kExportLayerOrder) {
        // A layer may have no list in this slot; it is passed over without a failure.
        const auto& list = comboCollection.comboArray(condition, layer);
        if (!list) continue;
        // The list is a copy but its entries are pointers, so an error mark set below reaches the
        // document's own combo.
        ComboArray::Combos combos = list->array();
        sortCombos(combos);
        for (const auto& combo : combos) {
            if (!combo) continue;
            // Every failing combo is marked and named; the first failure of the export selects it.
            // A failure of the device or the slot is not the combo's: it selects the slot alone.
            auto fail = [&](ExportError error) {
                if (error.isOfDeviceOrSlot()) {
                    // One of Default's combos names the slots it stands aside in: the fault may be
                    // another slot's, named as that slot.
                    SpecificCondition failing = condition;
                    // Starts with the slot being written and changes only when the error names
                    // another slot that `slots` has details for. Slot and detail change together,
                    // so the place reported never mixes the two.
                    const ConditionDetail* failingDetail = &conditionDetail;
                    if (error.condition() && *error.condition() != condition)
                        if (const auto& other = slots.conditionDetail(*error.condition())) {
                            failing = *error.condition();
                            failingDetail = other.get();
                        }
                    // Must come before the add below, which makes `failures` non-empty and moves
                    // the error away along with its condition.
                    if (failures.empty() && error.condition()) selections.setCondition(failing);
                    failures.add(std::move(error), comboPlace(*combo, keymap, *failingDetail, failing, layer));
                    return;
                }
                if (combo->toDetail()) combo->toDetail()->setError(true);
                // Tested before the add for the same reason: afterwards no failure would count as
                // the first, and the editor would not move to it.
                if (failures.empty()) {
                    selections.setCombo(combo);
                    selections.setLayer(layer);
                    selections.setCondition(condition);
                }
                failures.add(std::move(error), comboPlace(*combo, keymap, conditionDetail, condition, layer));
            };
            try {
                // Inside the try, so that a failure while gathering the keys is reported with this
                // combo's place. `keys` then stays empty and the next combo tries again.
                if (!keys) keys.emplace(keymap);
                // A new one for each combo, kept until the end of the try so that the name holds
                // while the manipulators are written.
                std::optional<NamedTarget> named;
                if (combo->toDetail())
                    named.emplace(context, *combo->toDetail(), targetName(combo->id(), condition, layer));
                auto text = comboManipulators(*combo, layer, condition, conditionDetail, slots, keycodeRegion,
                                              macroCollection, keymap, validSections, false, &*keys, context);
                // A combo with nothing to write is skipped before the add, so it is not counted.
                if (!text) continue;
                printDiagnostic(*text);
                manipulators.add(*text);
            } catch (ExportError& error) {
                // Caught ahead of std::exception so that the error keeps its own case and
                // condition; the handler below wraps whatever else is thrown as an internal error.
                fail(std::move(error));
            } catch (const std::exception& unexpected) {
                fail(ExportError::internalError(unexpected.what()));
            }
        }
    }
    // `failures` may already hold those of slots written earlier with the same object, so a slot
    // whose own combos all succeed is cut back too.
    if (manipulators.count() == 0 || !failures.empty()) {
        out.resize(start);
        return false;
    }
    out += "\n            ]\n        }";
    printDiagnostic(std::string_view(out).substr(start));
    return true;
}

std::optional<std::string> comboRule(const ComboForEachCondition& comboCollection,
                                     const ConditionDetail& conditionDetail, const ConditionDetailCollection& slots,
                                     SpecificCondition condition, const Keymap& keymap,
                                     const MacroCollection& macroCollection, KeycodeRegion keycodeRegion,
                                     const DeviceSections& validSections, Selections& selections,
                                     ExportFailures& failures) {
    std::string rule;
    // Used for this rule alone, so no target names are shared with a rule document.
    ExportContext context;
    if (!appendComboRule(rule, comboCollection, conditionDetail, slots, condition, keymap, macroCollection,
                         keycodeRegion, validSections, selections, failures, context))
        return std::nullopt;
    return rule;
}

std::optional<std::string> comboRule(const ComboForEachCondition& comboCollection,
                                     const ConditionDetail& conditionDetail, const ConditionDetailCollection& slots,
                                     SpecificCondition condition, const Keymap& keymap,
                                     const MacroCollection& macroCollection, KeycodeRegion keycodeRegion,
                                     const DeviceSections& validSections, Selections& selections) {
    ExportFailures failures;
    auto rule = comboRule(comboCollection, conditionDetail, slots, condition, keymap, macroCollection, keycodeRegion,
                          validSections, selections, failures);
    // Has to come before the return: an empty result also means a slot without manipulators, and
    // the caller could not tell the two apart.
    failures.throwIfAny();
    return rule;
}

} // namespace kq
