#include "export/RuleDocument.h"

#include <ctime>
#include <vector>

#include "export/ComboRule.h"
#include "export/ExportError.h"
#include "export/JSONExporter.h"
#include "export/JsonText.h"
#include "model/Diagnostics.h"
#include "model/document/Configuration.h"

namespace kq {

std::string exportTimestamp(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return "0000-00-00 00:00:00";
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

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

    std::vector<EnclosedTexts> rules;
    // Every key and combo that fails is named at the end, not only the first.
    ExportFailures failures;
    for (SpecificCondition condition : kExportConditionOrder) {
        printDiagnostic("now " + std::string(rawValue(condition)) + " in SpecificCondition.allCases");
        const auto& detail = conditions->conditionDetail(condition);
        if (!detail || !detail->isEnabled()) continue;
        if (auto rule = comboRuleTexts(*combos, *detail, condition, *keymap, *macros, keymap->keycodeRegion(),
                                  *keymap->validSections(), *selections, failures)) {
            printDiagnostic("appMod_combo is succseed");
            rules.push_back(std::move(*rule));
            printDiagnostic("appMod_combo is Appended");
        }
        if (auto rule = keymapRuleTexts(*detail, condition, *keymap, *macros, keymap->keycodeRegion(),
                                        *keymap->validSections(), *selections, failures))
            rules.push_back(std::move(*rule));
    }
    failures.throwIfAny();
    if (rules.empty()) throw ExportError::emptyPreset();

    // The name is escaped: a quote or a line break in it must not break the file.
    const std::string title = exportTimestamp(now) + "_" + jsonEscaped(configuration.name());
    const std::string open = "{\n    \"title\": \"" + title + "\",\n    \"rules\": [\n        ";
    constexpr std::string_view separator = ", ";
    constexpr std::string_view close = "\n    ]\n}";
    // The document runs to megabytes: written once into a buffer of its final size.
    std::size_t size = open.size() + close.size();
    for (const EnclosedTexts& rule : rules) size += rule.size() + separator.size();
    std::string document;
    document.reserve(size);
    document += open;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (i > 0) document += separator;
        rules[i].appendTo(document);
    }
    document += close;
    return document;
}

std::string keymapAndCombo_allApp(Configuration& configuration) {
    return keymapAndCombo_allApp(configuration, std::chrono::system_clock::now());
}

} // namespace kq
