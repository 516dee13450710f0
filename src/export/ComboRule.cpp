#include "export/ComboRule.h"

#include <algorithm>
#include <vector>

#include "export/ComboManipulators.h"
#include "export/ExportError.h"
#include "export/JSONExporter.h"
#include "export/JsonText.h"
#include "model/Diagnostics.h"
#include "model/document/ConditionDetail.h"
#include "model/document/Selections.h"

namespace kq {

void sortCombos(ComboArray::Combos& combos) {
    std::ranges::stable_sort(combos, std::greater<>{}, [](const std::shared_ptr<Combo>& combo) {
        return combo ? combo->simultaneouses().size() : 0;
    });
}

std::optional<std::string> comboRule(const ComboForEachCondition& comboCollection,
                                     const ConditionDetail& conditionDetail, SpecificCondition condition,
                                     const Keymap& keymap, const MacroCollection& macroCollection,
                                     KeycodeRegion keycodeRegion, const DeviceSections& validSections,
                                     Selections& selections) {
    std::vector<std::string> manipulators;
    for (Layer layer : kExportLayerOrder) {
        const auto& list = comboCollection.comboArray(condition, layer);
        if (!list) continue;
        ComboArray::Combos combos = list->array();
        sortCombos(combos);
        for (const auto& combo : combos) {
            if (!combo) continue;
            auto mark = [&] {
                if (combo->toDetail()) combo->toDetail()->setError(true);
                selections.setCombo(combo);
                selections.setLayer(layer);
                selections.setCondition(condition);
            };
            try {
                auto text = comboManipulators(*combo, layer, condition, conditionDetail, keycodeRegion,
                                              macroCollection, keymap, validSections, false);
                if (!text) continue;
                printDiagnostic(*text);
                manipulators.push_back(std::move(*text));
            } catch (const ExportError&) {
                mark();
                throw;
            } catch (const std::exception& unexpected) {
                mark();
                throw ExportError::internalError(unexpected.what());
            }
        }
    }
    if (manipulators.empty()) return std::nullopt;

    std::string description = "Combo Layer1...8 and Default";
    if (condition != SpecificCondition::condition0) description += " in " + jsonEscaped(conditionDetail.name());
    std::string rule = enclosedJoin("        {\n            \"description\": \"" + description +
                                        "\",\n            \"manipulators\": [\n                ",
                                    manipulators, ",\n                ", "\n            ]\n        }");
    printDiagnostic(rule);
    return rule;
}

} // namespace kq
