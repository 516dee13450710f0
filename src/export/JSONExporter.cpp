#include "export/JSONExporter.h"

#include <vector>

#include "export/Retain.h"
#include "model/Diagnostics.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail.h"
#include "model/document/ConditionDetail.h"
#include "model/document/Configuration.h"
#include "model/document/DeviceDetail.h"
#include "model/document/Devices.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"

namespace kq {

namespace {

constexpr std::string_view kAnyModifiers = "\", \"modifiers\": { \"optional\": [\"any\"] }},";

// The pieces every manipulator template fills in.
struct Fill {
    std::string type;
    std::string name;
    std::string conditions;
    std::string parameters;
    std::string tap;
    std::string hold;
    std::string id;
};

std::string plainManipulator(const Fill& f) {
    return "{\n                \"type\": \"basic\",\n                \"from\": {\"" + f.type + "\": \"" + f.name +
           std::string(kAnyModifiers) + "\n                \"conditions\": [\n                    " + f.conditions +
           "\n                ],\n                \"to\": [" + f.tap + "]\n            }";
}

std::string durationManipulator(const Fill& f) {
    return "{\n    \"type\": \"basic\",\n    \"conditions\": [\n        " + f.conditions +
           "\n    ],\n    \"from\": {\"" + f.type + "\": \"" + f.name + std::string(kAnyModifiers) +
           "\n    \"parameters\": {\n        " + f.parameters + "\n    },\n    \"to_if_alone\": [\n        " + f.tap +
           "\n    ],\n    \"to_delayed_action\": {\n        \"to_if_canceled\": [" + f.tap +
           "]\n    },\n    \"to_if_held_down\": [\n        " + f.hold + "\n    ]\n}";
}

std::string chordManipulator(const Fill& f) {
    return "{\n    \"description\": \"タップホールド Chord\",\n    \"type\": \"basic\",\n    \"from\": {\"" + f.type +
           "\": \"" + f.name + std::string(kAnyModifiers) + "\n    \"conditions\": [\n        " + f.conditions +
           "\n    ],\n    \"parameters\": {\n        " + f.parameters + "\n    },\n    \"to_if_alone\": [\n        " +
           f.tap + "\n    ],\n    \"to\": [\n        " + f.hold + "\n    ]\n}";
}

std::string repeatSet(std::string_view variable, const std::string& id, int value) {
    return "{\"set_variable\": {\"name\": \"" + std::string(variable) + id + "\",\"value\": " +
           std::to_string(value) + "}}";
}

// "to_delayed_action" resetting the variable in both branches, and the manipulator's end.
std::string repeatReset(std::string_view variable, const std::string& id) {
    const std::string reset = repeatSet(variable, id, 0);
    return "\n    ],\n    \"to_delayed_action\": {\n        \"to_if_invoked\": [\n            " + reset +
           "\n        ],\n        \"to_if_canceled\": [\n            " + reset + "\n        ]\n    }\n}";
}

// One of the two manipulators that send the tap while a repeat variable is set.
std::string repeatConditioned(const Fill& f, std::string_view whileSet, std::string_view sets) {
    const std::string separator = f.conditions.empty() ? "" : ",";
    std::string m = "{\n    \"type\": \"basic\",\n    \"from\": {\"" + f.type + "\": \"" + f.name +
                    std::string(kAnyModifiers) +
                    "\n    \"conditions\": [\n        {\"type\": \"variable_if\",\"name\": \"" + std::string(whileSet) +
                    f.id + "\",\"value\": 1}" + separator + "\n        " + f.conditions +
                    "\n    ],\n    \"to\": [\n        " + repeatSet(sets, f.id, 1);
    appendSeparated(m, ",\n        ", f.tap);
    return m + repeatReset(sets, f.id);
}

std::string repeatManipulators(const Fill& f) {
    std::string third = "{\n    \"type\": \"basic\",\n    \"from\": {\"" + f.type + "\": \"" + f.name +
                        std::string(kAnyModifiers) + "\n    \"conditions\": [\n        " + f.conditions +
                        "\n    ],\n    \"parameters\": {\n        " + f.parameters +
                        "\n    },\n    \"to_if_alone\": [\n        " + f.tap + "\n    ],\n    \"to\": [\n        " +
                        repeatSet("repeat1_", f.id, 1);
    appendSeparated(third, ",\n        ", f.hold);
    third += repeatReset("repeat1_", f.id);
    return repeatConditioned(f, "repeat2_", "repeat1_") + ",\n" + repeatConditioned(f, "repeat1_", "repeat2_") +
           ",\n" + third;
}

std::optional<std::string> renderKey(const FromDetail& fromDetail, ToDetail& toDetail, Layer layer,
                                     SpecificCondition condition, const ConditionDetail& conditionDetail,
                                     const DeviceDetail& deviceDetail, KeycodeRegion region,
                                     const MacroCollection& macros) {
    const std::optional<std::string> conditions = keyConditions(deviceDetail, layer, condition, conditionDetail);
    const KarabinerEvent from = fromDetail.output().karabinerKey(region);
    const TapHoldEventTexts texts = toString_TapHoldParameters(toDetail, macros, region, std::nullopt);

    Fill fill{std::string(text(from.type)), std::string(from.value), conditions.value_or(""),
              texts.parameters.value_or(""), texts.tapEvents, texts.holdEvents, toDetail.id().text()};

    if (toDetail.isTapHoldEnabled() && toDetail.tapHoldType() == TapHoldType::duration) {
        if (toDetail.isMultiTapHoldEnabled()) {
            if (auto text = keyMultiTapHoldManipulators(from.type, from.value, toDetail, conditions, region, macros))
                return text;
            printDiagnostic("multi Action is enabled but there is no valid Modification");
        }
        return durationManipulator(fill);
    }
    if (toDetail.isTapHoldEnabled()) return toDetail.is_repeat() ? repeatManipulators(fill) : chordManipulator(fill);
    if (toDetail.isMultiTapHoldEnabled()) {
        if (auto text = keyMultiTapManipulators(from.type, from.value, toDetail, conditions, region, macros))
            return text;
        printDiagnostic("multi Action is enabled but there is no valid Modification");
    }
    return plainManipulator(fill);
}

} // namespace

std::string_view caseName(ExportError::Case errorCase) {
    using C = ExportError::Case;
    switch (errorCase) {
    case C::invalidKeycodeList_from: return "invalidKeycodeList_from";
    case C::invalidKeycodeList_tap: return "invalidKeycodeList_tap";
    case C::invalidKeycodeList_hold: return "invalidKeycodeList_hold";
    case C::invalidKeycodeList_multiAction: return "invalidKeycodeList_multiAction";
    case C::invalidMicroAction: return "invalidMicroAction";
    case C::invalidMacroInMacroCollection: return "invalidMacroInMacroCollection";
    case C::emptyMacroAction: return "emptyMacroAction";
    case C::invalidIDinKeymap: return "invalidIDinKeymap";
    case C::shortageOfSimultaneous: return "shortageOfSimultaneous";
    case C::emptyPreset: return "emptyPreset";
    case C::invalidDeviceIdentifier: return "invalidDeviceIdentifier";
    case C::invalidFingerCount: return "invalidFingerCount";
    case C::invalidConditionPattern: return "invalidConditionPattern";
    case C::invalidUserJSON: return "invalidUserJSON";
    case C::invalidTimingValue: return "invalidTimingValue";
    case C::internalError: return "internalError";
    }
    return "internalError";
}

std::optional<std::string> keyManipulators(const FromDetail& fromDetail, ToDetail& toDetail, Layer layer,
                                           SpecificCondition condition, const ConditionDetail& conditionDetail,
                                           const DeviceDetail& deviceDetail, KeycodeRegion keycodeRegion,
                                           const MacroCollection& macroCollection, bool ignoreUserJSON) {
    if (!ignoreUserJSON && toDetail.isUserCustomJSONEnabled()) {
        // Pasted as it is, so it has to be a list of manipulator objects or the whole file is lost.
        if (!isListOfJSONObjects(toDetail.userJSONEContent())) throw ExportError::invalidUserJSON(retain(toDetail));
        return toDetail.userJSONEContent();
    }
    if (!toDetail.isCustomized_tap() && !toDetail.isCustomized_hold()) {
        printDiagnostic("タップホールド両方カスタマイズされていない");
        return std::nullopt;
    }
    if (!conditionDetail.isEnabled()) {
        printDiagnostic("アプリが有効化されていない");
        return std::nullopt;
    }
    try {
        return renderKey(fromDetail, toDetail, layer, condition, conditionDetail, deviceDetail, keycodeRegion,
                         macroCollection);
    } catch (ExportError& error) {
        if (error.errorCase() == ExportError::Case::invalidTimingValue && !error.key()) error.setKey(retain(fromDetail));
        throw;
    }
}

std::optional<std::string> appAndItsLayers_keyboardKey(const ConditionDetail& conditionDetail,
                                                       SpecificCondition condition, const Keymap& keymap,
                                                       const MacroCollection& macroCollection,
                                                       KeycodeRegion keycodeRegion, const DeviceSections& validSections,
                                                       Selections& selections) {
    if (!conditionDetail.isEnabled()) return std::nullopt;
    printDiagnostic("now starting appAndItsLayers_keyboardKey");
    std::vector<std::string> manipulators;
    for (Layer layer : kExportLayerOrder) {
        printDiagnostic("now " + std::string(rawValue(layer)) + " in Layer.allCases...");
        for (Devices device : kAllDevices) {
            if (!validSections.contains(device)) continue;
            const auto& rows = keymap.deviceRows(device);
            if (!rows) throw ExportError::internalError("A device of the keymap is missing.");
            const auto& section = rows->sectionDetail();
            if (!section || !section->deviceDetail())
                throw ExportError::internalError("A device of the keymap has no identifiers.");
            const DeviceDetail& deviceDetail = *section->deviceDetail();
            for (const auto& key : rows->enabledKeysWithoutSpacers()) {
                if (!key) continue;
                try {
                    const auto& target = key->toDetail(condition, layer);
                    if (!key->fromDetail() || !target) throw ExportError::internalError("A key has no source or target.");
                    auto text = keyManipulators(*key->fromDetail(), *target, layer, condition, conditionDetail,
                                                deviceDetail, keycodeRegion, macroCollection, false);
                    if (text) manipulators.push_back(std::move(*text));
                } catch (const ExportError&) {
                    selections.setKeyboardKey(key);
                    selections.setLayer(layer);
                    selections.setCondition(condition);
                    throw;
                } catch (const std::exception& unexpected) {
                    selections.setKeyboardKey(key);
                    selections.setLayer(layer);
                    selections.setCondition(condition);
                    throw ExportError::internalError(unexpected.what());
                }
            }
        }
    }
    if (manipulators.empty()) {
        printDiagnostic("return nil");
        return std::nullopt;
    }
    std::string description = "Keymap Layer1...8 and Default";
    if (condition != SpecificCondition::condition0) description += " in " + jsonEscaped(conditionDetail.name());
    return "    {\n        \"description\": \"" + description + "\",\n        \"manipulators\": [\n            " +
           joinNonEmpty(manipulators, ",\n                ") + "\n        ]\n    }";
}

std::optional<std::string> userJSONPreview(const Configuration& configuration, const KeyboardKey& key,
                                           ToDetail& target, Layer layer, SpecificCondition condition) {
    const auto& keymap = configuration.keymap();
    if (!keymap) return std::nullopt;
    auto section = keymap->sectionDetail(key.id());
    if (!section || !section->deviceDetail()) return std::nullopt;
    try {
        const auto& conditions = configuration.conditionDetailCollection();
        if (!conditions || !key.fromDetail() || !configuration.macroCollection())
            throw ExportError::internalError("The configuration is incomplete.");
        auto text = keyManipulators(*key.fromDetail(), target, layer, condition, *conditions->conditionDetail(condition),
                                    *section->deviceDetail(), keymap->keycodeRegion(), *configuration.macroCollection(),
                                    true);
        if (!text) return std::string(kNoValidCustomization);
        return text;
    } catch (const ExportError& error) {
        const std::string name(caseName(error.errorCase()));
        printDiagnostic("error: " + name);
        return std::string(kPreviewErrorPrefix) + name;
    }
}

} // namespace kq
