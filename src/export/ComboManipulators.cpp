#include "export/ComboManipulators.h"

#include "export/ExportError.h"
#include "export/JSONExporter.h"
#include "export/JsonText.h"
#include "export/MacroEvents.h"
#include "export/MultiTapStepEvents.h"
#include "export/Retain.h"
#include "export/RuleConditions.h"
#include "export/TapHoldEvents.h"
#include "export/TimingParameters.h"
#include "model/Diagnostics.h"
#include "model/actions/Combo.h"
#include "model/actions/Macro.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_multi.h"
#include "model/document/ConditionDetail.h"
#include "model/document/Configuration.h"
#include "model/document/Keymap.h"

namespace kq {

namespace {

using Steps = MultiTapHoldCollection::Steps;

// The combo's target; a combo always has one, but a damaged document must not crash the export.
ToDetail& targetOf(const Combo& combo) {
    if (!combo.toDetail()) throw ExportError::internalError("A combo has no target.");
    return *combo.toDetail();
}

// The threshold entry when the combo's threshold is on, then the target's own parameters.
std::string comboParameters(const Combo& combo, const ToDetail& target, const std::optional<std::string>& own) {
    std::string out;
    if (combo.isThresholdEnabled()) {
        out = std::string(kSimultaneousThresholdKey) + wholeMilliseconds(combo.comboThreshold(), target, "comboThreshold");
        if (own) out += ", " + *own;
    } else if (own) {
        out = *own;
    }
    return out;
}

std::optional<double> thresholdOf(const Combo& combo) {
    if (combo.isThresholdEnabled()) return combo.comboThreshold();
    return std::nullopt;
}

// The pieces every manipulator of one combo shares.
struct Fill {
    std::string options;
    std::string keys;
    std::string conditions; // empty when there are none
    std::string parameters;
    std::string tap;
    std::string hold;
    std::string id;

    std::string_view separator() const { return conditions.empty() ? "" : ","; }

    // "from" from the "simultaneous_options" brace to the end of its modifiers; `afterBrace` is
    // the white space written after the options' opening brace.
    std::string from(std::string_view afterBrace, std::string_view indent) const {
        const std::string in(indent);
        return "\"simultaneous_options\": {" + std::string(afterBrace) + "\n" + in + "    " + options + "\n" + in +
               "},\n" + in + "\"simultaneous\": [\n" + in + "    " + keys + "\n" + in +
               "],\n" + in + "\"modifiers\": { \"optional\": [\"any\"] }";
    }
};

std::string plainManipulator(const Fill& f) {
    const std::string in20(20, ' ');
    const std::string in24(24, ' ');
    return "{   \n" + in20 + "\"type\": \"basic\",\n" + in20 + "\"conditions\": [\n" + in24 + f.conditions + "\n" +
           in20 + "],\n" + in20 + "\"parameters\": {\n" + in24 + f.parameters + "\n" + in20 + "},\n" + in20 +
           "\"from\": {\n" + in24 + f.from("", in24) + "\n" + in20 + "},\n" + in20 + "\"to\": [\n" + in24 + f.tap +
           "\n" + in20 + "]\n                }";
}

std::string chordManipulator(const Fill& f) {
    return "{\n    \"description\": \"タップホールド Chord\",\n    \"type\": \"basic\",\n    \"conditions\": [\n        " +
           f.conditions + "\n    ],\n    \"parameters\": {\n        " + f.parameters +
           "\n    },\n    \"from\": {\n        " + f.from("", "        ") + "\n    },\n    \"to_if_alone\": [\n        " +
           f.tap + "\n    ],\n    \"to\": [\n        " + f.hold + "\n    ]\n}";
}

std::string durationManipulator(const Fill& f) {
    return "{\n    \"type\": \"basic\",\n    \"conditions\": [\n        " + f.conditions +
           "\n    ],\n    \"from\": {\n        " + f.from("", "        ") + "\n    },\n    \"parameters\": {\n        " +
           f.parameters + "\n    },\n    \"to_if_alone\": [\n        " + f.tap +
           "\n    ],\n    \"to_delayed_action\": {\n        \"to_if_canceled\": [" + f.tap +
           "]\n    },\n    \"to_if_held_down\": [\n        " + f.hold + "\n    ]\n}";
}

std::string repeatSet(std::string_view variable, const std::string& id, int value) {
    return "{\"set_variable\": {\"name\": \"" + std::string(variable) + id + "\",\"value\": " + std::to_string(value) +
           "}}";
}

// "to_delayed_action" resetting the variable in both branches, and the manipulator's end.
std::string repeatReset(std::string_view variable, const std::string& id) {
    const std::string reset = repeatSet(variable, id, 0);
    return "\n    ],\n    \"to_delayed_action\": {\n        \"to_if_invoked\": [\n            " + reset +
           "\n        ],\n        \"to_if_canceled\": [\n            " + reset + "\n        ]\n    }\n}";
}

// One of the two manipulators that send the tap while a repeat variable is set.
std::string repeatConditioned(const Fill& f, std::string_view whileSet, std::string_view sets) {
    std::string m = "{\n    \"type\": \"basic\",\n    \"from\": {\n        " + f.from("", "        ") +
                    "\n    },\n    \"parameters\": {\n        " + f.parameters +
                    "\n    },\n    \"conditions\": [\n        {\"type\": \"variable_if\",\"name\": \"" +
                    std::string(whileSet) + f.id + "\",\"value\": 1}" + std::string(f.separator()) + "\n        " +
                    f.conditions + "\n    ],\n    \"to\": [\n        " + repeatSet(sets, f.id, 1);
    appendSeparated(m, ",\n        ", f.tap);
    return m + repeatReset(sets, f.id);
}

std::string repeatManipulators(const Fill& f) {
    std::string third = "{\n    \"type\": \"basic\",\n    \"from\": {\n        " + f.from("", "        ") +
                        "\n    },\n    \"conditions\": [\n        " + f.conditions +
                        "\n    ],\n    \"parameters\": {\n        " + f.parameters +
                        "\n    },\n    \"to_if_alone\": [\n        " + f.tap + "\n    ],\n    \"to\": [\n        " +
                        repeatSet("repeat1_", f.id, 1);
    appendSeparated(third, ",\n        ", f.hold);
    third += repeatReset("repeat1_", f.id);
    return repeatConditioned(f, "repeat2_", "repeat1_") + ",\n" + repeatConditioned(f, "repeat1_", "repeat2_") +
           ",\n" + third;
}

// --- multi-tap -----------------------------------------------------------------------------------

std::string setVariable(const std::string& name, bool value) {
    return "{ \"set_variable\": { \"name\": \"" + name + "\", \"value\": " + (value ? "true" : "false") + " } }";
}

Steps usableSteps(const ToDetail& target, bool eitherHalf) {
    Steps usable;
    if (!target.multiTapHoldCollection()) return usable;
    for (const auto& step : target.multiTapHoldCollection()->collection()) {
        if (!step) continue;
        if (step->isCustomized_tap() || (eitherHalf && step->isCustomized_hold())) usable.push_back(step);
    }
    return usable;
}

// The texts the multi-tap manipulators of one combo share.
struct MultiTap {
    Fill fill; // options, keys, conditions and id
    Uuid id;

    std::string variable(int n) const { return auxiliaryVariableName(id, n); }

    std::string open(std::string_view afterBrace) const {
        return "{\n    \"type\": \"basic\",\n    \"from\": {\n        " + fill.from(afterBrace, "        ") + "\n    },";
    }

    // The conditions array, the step condition on `n` first.
    std::string stepConditions(int n) const {
        return "\n    \"conditions\": [\n        { \"type\": \"variable_if\", \"name\": \"" + variable(n) +
               "\", \"value\": true }" + std::string(fill.separator()) + "\n        " + fill.conditions + "\n    ],";
    }

    std::string parameters(const std::string& entries) const {
        return "\n    \"parameters\": {\n        " + entries + "\n    },";
    }

    // "to_delayed_action" sending the events and resetting `name` in both branches, then the end
    // of the manipulator.
    static std::string delayedActionAndClose(const std::string& events, const std::string& name) {
        const std::string reset = setVariable(name, false);
        std::string branch;
        if (!events.empty()) branch = events + ",\n            ";
        branch += reset;
        return "\n    \"to_delayed_action\": {\n        \"to_if_invoked\": [\n            " + branch +
               "\n        ],\n        \"to_if_canceled\": [\n            " + branch + "\n        ]\n    }\n}";
    }
};

MultiTap multiTapTexts(const std::string& keys, const Combo& combo, const std::string& conditions) {
    MultiTap shared;
    shared.fill.options = simultaneousOptions(combo).value_or("");
    shared.fill.keys = keys;
    shared.fill.conditions = conditions;
    shared.id = targetOf(combo).id();
    return shared;
}

} // namespace

std::optional<std::string> simultaneousOptions(const Combo& combo) {
    std::vector<std::string> entries;
    if (combo.detect_key_down_uninterruptedly()) entries.emplace_back("\"detect_key_down_uninterruptedly\": true");
    auto order = [&](OrderType type, std::string_view key) {
        if (type == OrderType::insensitive) {
            printDiagnostic("");
            return;
        }
        std::string entry = "\"";
        entry += key;
        entry += "\": \"";
        entry += rawValue(type);
        entry += "\"";
        entries.push_back(std::move(entry));
    };
    order(combo.key_down_order(), "key_down_order");
    order(combo.key_up_order(), "key_up_order");
    if (combo.key_up_when_all_keys_up()) entries.emplace_back("\"key_up_when\": \"all\"");
    if (entries.empty()) return std::nullopt;
    return joinNonEmpty(entries, ", ");
}

std::string simultaneousKeys(const std::vector<CustomUUID>& simultaneouses, const Keymap& keymap,
                             KeycodeRegion keycodeRegion) {
    if (simultaneouses.size() < 2) throw ExportError::shortageOfSimultaneous();
    printDiagnostic(std::to_string(simultaneouses.size()));
    const Keymap::Keys keys = keymap.enabledKeysWithoutSpacers();
    std::vector<std::string> objects;
    objects.reserve(simultaneouses.size());
    for (const CustomUUID& entry : simultaneouses) {
        const KeyboardKey* found = nullptr;
        for (const auto& key : keys)
            if (key && key->id() == entry.id) {
                found = key.get();
                break;
            }
        if (!found) throw ExportError::invalidIDinKeymap();
        if (!found->fromDetail()) throw ExportError::internalError("A key has no source.");
        const KarabinerEvent event = found->fromDetail()->output().karabinerKey(keycodeRegion);
        std::string object = "{\"";
        object += text(event.type);
        object += "\": \"";
        object += event.value;
        object += "\"}";
        objects.push_back(std::move(object));
    }
    return joinNonEmpty(objects, ",\n                            ");
}

std::optional<std::string> comboManipulators(const Combo& combo, Layer layer, SpecificCondition condition,
                                             const ConditionDetail& conditionDetail, KeycodeRegion keycodeRegion,
                                             const MacroCollection& macroCollection, const Keymap& keymap,
                                             const DeviceSections& /*validSections*/, bool ignoreUserJSON) {
    ToDetail& target = targetOf(combo);
    if (!ignoreUserJSON && target.isUserCustomJSONEnabled()) {
        // Pasted as it is, so it has to be a list of manipulator objects or the whole file is lost.
        if (!isListOfJSONObjects(target.userJSONEContent())) throw ExportError::invalidUserJSON(retain(target));
        return target.userJSONEContent();
    }
    if (!target.isCustomized_tap() && !target.isCustomized_hold()) return std::nullopt;
    if (!conditionDetail.isEnabled()) return std::nullopt;

    Fill fill;
    fill.options = simultaneousOptions(combo).value_or("");
    fill.conditions = comboConditions(combo.simultaneouses(), keymap, layer, condition, conditionDetail);
    try {
        fill.keys = simultaneousKeys(combo.simultaneouses(), keymap, keycodeRegion);
    } catch (const ExportError&) {
        target.setError(true);
        throw;
    }

    const TapHoldEventTexts texts = toString_TapHoldParameters(target, macroCollection, keycodeRegion, std::nullopt);
    fill.parameters = comboParameters(combo, target, texts.parameters);
    fill.tap = texts.tapEvents;
    fill.hold = texts.holdEvents;
    fill.id = target.id().text();

    if (target.isTapHoldEnabled() && target.tapHoldType() == TapHoldType::duration) {
        if (target.isMultiTapHoldEnabled()) {
            if (auto text = comboMultiTapHoldManipulators(fill.keys, combo, fill.conditions, keycodeRegion,
                                                          macroCollection))
                return text;
            printDiagnostic("multi Action is enabled but there is no valid Modification");
        }
        return durationManipulator(fill);
    }
    if (target.isTapHoldEnabled()) return target.is_repeat() ? repeatManipulators(fill) : chordManipulator(fill);
    if (target.isMultiTapHoldEnabled()) {
        if (auto text = comboMultiTapManipulators(fill.keys, combo, fill.conditions, keycodeRegion, macroCollection))
            return text;
        printDiagnostic("multi Action is enabled but there is no valid Modification");
    }
    return plainManipulator(fill);
}

std::optional<std::string> comboMultiTapManipulators(const std::string& keys, const Combo& combo,
                                                     const std::string& conditions, KeycodeRegion keycodeRegion,
                                                     const MacroCollection& macroCollection) {
    const MultiTap shared = multiTapTexts(keys, combo, conditions);
    ToDetail& target = targetOf(combo);
    const Steps steps = usableSteps(target, false);
    if (steps.empty()) return std::nullopt;
    const int count = static_cast<int>(steps.size());
    const std::optional<double> threshold = thresholdOf(combo);

    std::vector<std::string> manipulators;
    for (int k = count; k >= 1; --k) {
        const bool last = k == count;
        const TapHoldEventTexts texts = multiActionEvents(target, *steps[k - 1], macroCollection, keycodeRegion,
                                                          last ? std::nullopt : std::optional<int>(k + 1), threshold);
        std::string m = shared.open(last ? " " : "") + shared.stepConditions(k) +
                        shared.parameters(texts.parameters.value_or(""));
        if (last) {
            m += "\n    \"to\": [\n        " + setVariable(shared.variable(k), false);
            appendSeparated(m, ",\n        ", texts.tapEvents);
            m += "\n    ]                 \n}";
        } else {
            m += "\n   \"to\": [\n        " + setVariable(shared.variable(k), false) + ",\n        " +
                 setVariable(shared.variable(k + 1), true) + "\n    ],";
            m += MultiTap::delayedActionAndClose(texts.tapEvents, shared.variable(k + 1));
        }
        manipulators.push_back(std::move(m));
    }

    // The first press: the target's own tap, conditioned on the first variable.
    const TapHoldEventTexts first = toString_TapHoldParameters(target, macroCollection, keycodeRegion, 1);
    const std::string variable = shared.variable(1);
    std::string m = shared.open("   ") + "\n    \"conditions\": [\n        " + shared.fill.conditions + "\n    ]," +
                    shared.parameters(comboParameters(combo, target, first.parameters)) + "\n    \"to\": [" +
                    setVariable(variable, true) + "],";
    m += MultiTap::delayedActionAndClose(first.tapEvents, variable);
    manipulators.push_back(std::move(m));
    return joinNonEmpty(manipulators, ",\n");
}

std::optional<std::string> comboMultiTapHoldManipulators(const std::string& keys, const Combo& combo,
                                                         const std::string& conditions, KeycodeRegion keycodeRegion,
                                                         const MacroCollection& macroCollection) {
    const MultiTap shared = multiTapTexts(keys, combo, conditions);
    ToDetail& target = targetOf(combo);
    const Steps steps = usableSteps(target, true);
    if (steps.empty()) return std::nullopt;
    const int count = static_cast<int>(steps.size());
    const std::optional<double> threshold = thresholdOf(combo);

    std::vector<std::string> manipulators;
    for (int k = count; k >= 1; --k) {
        const bool last = k == count;
        const TapHoldEventTexts texts =
            multiActionEvents(target, *steps[k - 1], macroCollection, keycodeRegion, k + 1, threshold);
        const std::string parameters = shared.parameters(texts.parameters.value_or(""));
        const std::string next = shared.variable(k + 1);
        std::string m;
        if (last)
            m = shared.open(" ") + shared.stepConditions(k) + parameters + "\n    \"to\": [\n        ";
        else
            m = shared.open("   ") + parameters + shared.stepConditions(k) + "\n   \"to\": [\n        ";
        m += setVariable(shared.variable(k), false) + ",\n        " + setVariable(next, true) +
             "\n    ],\n    \"to_if_held_down\": [\n        " + setVariable(next, false);
        appendSeparated(m, last ? ",\n         " : ",\n        ", texts.holdEvents);
        m += "\n    ],";
        m += MultiTap::delayedActionAndClose(texts.tapEvents, next);
        manipulators.push_back(std::move(m));
    }

    const TapHoldEventTexts first = toString_TapHoldParameters(target, macroCollection, keycodeRegion, 1);
    const std::string variable = shared.variable(1);
    std::string m = shared.open("   ") + "\n    \"conditions\": [\n        " + shared.fill.conditions + "\n    ]," +
                    shared.parameters(comboParameters(combo, target, first.parameters)) + "\n    \"to\": [" +
                    setVariable(variable, true) + "],\n    \"to_if_held_down\": [\n        " +
                    setVariable(variable, false);
    appendSeparated(m, ",\n        ", first.holdEvents);
    m += "\n    ],";
    m += MultiTap::delayedActionAndClose(first.tapEvents, variable);
    manipulators.push_back(std::move(m));
    return joinNonEmpty(manipulators, ",\n");
}

std::string comboUserJSONPreview(const Configuration& configuration, const Combo& combo, Layer layer,
                                 SpecificCondition condition) {
    try {
        const auto& keymap = configuration.keymap();
        const auto& conditions = configuration.conditionDetailCollection();
        if (!keymap || !keymap->validSections() || !conditions || !configuration.macroCollection())
            throw ExportError::internalError("The configuration is incomplete.");
        auto text = comboManipulators(combo, layer, condition, *conditions->conditionDetail(condition),
                                      keymap->keycodeRegion(), *configuration.macroCollection(), *keymap,
                                      *keymap->validSections(), true);
        if (!text) return std::string(kNoValidCustomization);
        return *text;
    } catch (const ExportError& error) {
        const std::string name(caseName(error.errorCase()));
        printDiagnostic("error: " + name);
        return std::string(kPreviewErrorPrefix) + name;
    }
}

} // namespace kq
