#include "export/RuleDocument.h"

#include <ctime>
#include <vector>

#include "export/ComboRule.h"
#include "export/ExportError.h"
#include "export/JSONExporter.h"
#include "export/JsonText.h"
#include "model/Diagnostics.h"
#include "model/actions/ComboCollection.h"
#include "model/actions/ToDetail.h"
#include "model/document/ConditionDetail.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/ToDetailForEachCondition.h"

namespace kq {

std::string exportTimestamp(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return "0000-00-00 00:00:00";
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

namespace {

// Room for the rule document, reserved before it is written so that it is not copied as it grows:
// a kilobyte for each target or combo of a switched-on slot that has an effect (a key's duration
// manipulator is some 730 bytes). Pages reserved and never written take no memory; a document that
// needs more grows as any text does.
std::size_t expectedSize(const Keymap& keymap, const ComboForEachCondition& combos,
                         const ConditionDetailCollection& conditions) {
    constexpr std::size_t kBytesPerManipulator = 1024;
    const Keymap::Keys keys = keymap.enabledKeysWithoutSpacers();
    std::size_t manipulators = 0;
    for (SpecificCondition condition : kExportConditionOrder) {
        const auto& detail = conditions.conditionDetail(condition);
        if (!detail || !detail->isEnabled()) continue;
        for (const auto& key : keys) {
            const auto& targets = key ? key->toDetailCollection() : nullptr;
            const auto& row = targets ? targets->condition(condition) : nullptr;
            if (!row) continue;
            for (Layer layer : allLayers())
                if (const auto& target = row->ownLayer(layer); target && target->hasEffect()) ++manipulators;
        }
        for (Layer layer : allLayers())
            if (const auto& list = combos.comboArray(condition, layer)) manipulators += list->_array().size();
    }
    return manipulators * kBytesPerManipulator;
}

} // namespace

std::string keymapAndCombo_allApp(Configuration& configuration, std::chrono::system_clock::time_point now) {
    // A large configuration prints tens of thousands of lines: written in one piece at the end.
    const DiagnosticBatch batch;
    printDiagnostic("Start keymapAndCombo_allApp function");
    const auto& conditions = configuration.conditionDetailCollection();
    const auto& keymap = configuration.keymap();
    const auto& combos = configuration.comboCollection();
    const auto& macros = configuration.macroCollection();
    const auto& selections = configuration.selections();
    if (!conditions || !keymap || !keymap->validSections() || !combos || !macros || !selections)
        throw ExportError::internalError("The configuration is incomplete.");

    // The name is escaped: a quote or a line break in it must not break the file.
    const std::string title = exportTimestamp(now) + "_" + jsonEscaped(configuration.name());
    // The document runs to megabytes: every manipulator is written straight into it, once.
    std::string document;
    document.reserve(expectedSize(*keymap, *combos, *conditions));
    appendAll(document, {"{\n    \"title\": \"", title, "\",\n    \"rules\": [\n        "});
    WrittenTexts rules(document, ", ");
    // Every key and combo that fails is named at the end, not only the first.
    ExportFailures failures;
    for (SpecificCondition condition : kExportConditionOrder) {
        printDiagnostic("now " + std::string(rawValue(condition)) + " in SpecificCondition.allCases");
        const auto& detail = conditions->conditionDetail(condition);
        if (!detail || !detail->isEnabled()) continue;
        if (rules.addWith([&](std::string& out) {
                return appendComboRule(out, *combos, *detail, condition, *keymap, *macros, keymap->keycodeRegion(),
                                       *keymap->validSections(), *selections, failures);
            })) {
            printDiagnostic("appMod_combo is succseed");
            printDiagnostic("appMod_combo is Appended");
        }
        rules.addWith([&](std::string& out) {
            return appendKeymapRule(out, *detail, condition, *keymap, *macros, keymap->keycodeRegion(),
                                    *keymap->validSections(), *selections, failures);
        });
    }
    failures.throwIfAny();
    if (rules.count() == 0) throw ExportError::emptyPreset();
    document += "\n    ]\n}";
    return document;
}

std::string keymapAndCombo_allApp(Configuration& configuration) {
    return keymapAndCombo_allApp(configuration, std::chrono::system_clock::now());
}

} // namespace kq
