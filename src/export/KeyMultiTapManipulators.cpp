#include "export/KeyMultiTapManipulators.h"

#include <vector>

#include "export/EventTexts.h"
#include "export/ExportError.h"
#include "export/JsonText.h"
#include "export/MacroEvents.h"
#include "export/MultiTapStepEvents.h"
#include "export/TapHoldEvents.h"
#include "export/TimingParameters.h"
#include "model/actions/Macro.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_multi.h"

namespace kq {

namespace {

using Steps = MultiTapHoldCollection::Steps;

std::string setVariable(const std::string& name, bool value) {
    return "{ \"set_variable\": { \"name\": \"" + name + "\", \"value\": " + (value ? "true" : "false") + " } }";
}

// The texts every manipulator of one target shares.
struct Shared {
    std::string from;
    std::string conditions; // empty when there are none
    std::string_view separator; // "," when there are conditions
    Uuid id;

    std::string variable(int n) const { return auxiliaryVariableName(id, n); }

    // The opening up to the end of the conditions array, with the step condition on `n`.
    std::string openWithStepCondition(int n) const {
        return "{\n    \"type\": \"basic\",\n    \"from\": { " + from +
               " },\n    \"conditions\": [\n        { \"type\": \"variable_if\", \"name\": \"" + variable(n) +
               "\", \"value\": true }" + std::string(separator) + "\n        " + conditions + "\n    ],";
    }

    // "to_delayed_action" sending the events and resetting `name` in both branches, then the end
    // of the manipulator.
    std::string delayedActionAndClose(const std::string& events, const std::string& name) const {
        const std::string reset = setVariable(name, false);
        std::string branch;
        if (!events.empty()) branch = events + ",\n            ";
        branch += reset;
        return "\n    \"to_delayed_action\": {\n        \"to_if_invoked\": [\n            " + branch +
               "\n        ],\n        \"to_if_canceled\": [\n            " + branch + "\n        ]\n    }\n}";
    }
};

Shared sharedTexts(KarabinerEventType eventType, std::string_view keyName, const ToDetail& target,
                   const std::optional<std::string>& conditions) {
    Shared shared;
    shared.from = fromKeyText(eventType, keyName);
    shared.conditions = conditions.value_or("");
    shared.separator = conditions ? "," : "";
    shared.id = target.id();
    return shared;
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

// The first press's event of a tap/hold-off target: its macro, or its tap key, each conditioned
// on <id>_1.
std::string firstPressEvent(ToDetail& target, KeycodeRegion region, const MacroCollection& macros) {
    if (target.isMacro_tap()) {
        auto macro = macros.macro(target.macro_id_tap());
        if (!macro) throw ExportError::invalidMacroInMacroCollection();
        return macroEvents(*macro, region, target.id(), 1, false);
    }
    TapHoldKeycodeInfo info;
    try {
        info = getKeycodeInfo_TapHold(target, region);
    } catch (const ExportError&) {
        target.setError(true);
        throw;
    }
    std::string event = "{";
    event += eventMembers(info.tap, flagsOf(target.withModifier_tap()));
    event += ", ";
    event += auxiliaryConditionMember(target.id(), 1);
    event += "}";
    return event;
}

} // namespace

std::string fromKeyText(KarabinerEventType eventType, std::string_view keyName) {
    std::string out = "\"";
    out += text(eventType);
    out += "\": \"";
    out += keyName;
    out += "\", \"modifiers\": { \"optional\": [\"any\"] }";
    return out;
}

std::optional<std::string> keyMultiTapManipulators(KarabinerEventType eventType, std::string_view keyName,
                                                   ToDetail& toDetail, const std::optional<std::string>& conditions,
                                                   KeycodeRegion keycodeRegion, const MacroCollection& macroCollection) {
    const Steps steps = usableSteps(toDetail, false);
    if (steps.empty()) return std::nullopt;
    const Shared shared = sharedTexts(eventType, keyName, toDetail, conditions);
    const int count = static_cast<int>(steps.size());

    std::vector<std::string> manipulators;
    for (int k = count; k >= 1; --k) {
        const bool last = k == count;
        const TapHoldEventTexts texts =
            multiActionEvents(toDetail, *steps[k - 1], macroCollection, keycodeRegion,
                              last ? std::nullopt : std::optional<int>(k + 1), std::nullopt);
        std::string m = shared.openWithStepCondition(k) + "\n    \"parameters\": {\n        " +
                        texts.parameters.value_or("") + "\n    },";
        if (last) {
            m += "\n    \"to\": [\n        " + setVariable(shared.variable(k), false);
            appendSeparated(m, ",\n        ", texts.tapEvents);
            m += "\n    ]                 \n}";
        } else {
            m += "\n   \"to\": [\n        " + setVariable(shared.variable(k), false) + ",\n        " +
                 setVariable(shared.variable(k + 1), true) + "\n    ],";
            m += shared.delayedActionAndClose(texts.tapEvents, shared.variable(k + 1));
        }
        manipulators.push_back(std::move(m));
    }

    const std::string parameters = parametersJSON(toDetail, std::nullopt).value_or("");
    const std::string event = firstPressEvent(toDetail, keycodeRegion, macroCollection);
    const std::string first = shared.variable(1);
    manipulators.push_back("{\n    \"type\": \"basic\",\n    \"from\": {\n        " + shared.from +
                           "\n    },\n    \"conditions\": [\n        " + shared.conditions +
                           "\n    ],\n    \"parameters\": {\n        " + parameters + "\n    },\n    \"to\": [" +
                           setVariable(first, true) + "]," + shared.delayedActionAndClose(event, first));
    return joinNonEmpty(manipulators, ",\n");
}

std::optional<std::string> keyMultiTapHoldManipulators(KarabinerEventType eventType, std::string_view keyName,
                                                       ToDetail& toDetail,
                                                       const std::optional<std::string>& conditions,
                                                       KeycodeRegion keycodeRegion,
                                                       const MacroCollection& macroCollection) {
    const Steps steps = usableSteps(toDetail, true);
    if (steps.empty()) return std::nullopt;
    const Shared shared = sharedTexts(eventType, keyName, toDetail, conditions);
    const int count = static_cast<int>(steps.size());

    std::vector<std::string> manipulators;
    for (int k = count; k >= 1; --k) {
        const bool last = k == count;
        const TapHoldEventTexts texts =
            multiActionEvents(toDetail, *steps[k - 1], macroCollection, keycodeRegion, k + 1, std::nullopt);
        const std::string parameters = texts.parameters.value_or("");
        const std::string next = shared.variable(k + 1);
        std::string m;
        if (last) {
            m = shared.openWithStepCondition(k) + "\n    \"parameters\": {\n        " + parameters +
                "\n    },\n    \"to\": [\n        ";
        } else {
            m = "{\n    \"type\": \"basic\",\n    \"from\": { " + shared.from + " },\n    \"parameters\": {\n        " +
                parameters + "\n    },\n    \"conditions\": [\n        { \"type\": \"variable_if\", \"name\": \"" +
                shared.variable(k) + "\", \"value\": true }" + std::string(shared.separator) + "\n        " + shared.conditions +
                "\n    ],\n   \"to\": [\n        ";
        }
        m += setVariable(shared.variable(k), false) + ",\n        " + setVariable(next, true) +
             "\n    ],\n    \"to_if_held_down\": [\n        " + setVariable(next, false);
        appendSeparated(m, last ? ",\n         " : ",\n        ", texts.holdEvents);
        m += "\n    ],";
        m += shared.delayedActionAndClose(texts.tapEvents, next);
        manipulators.push_back(std::move(m));
    }

    const TapHoldEventTexts first = toString_TapHoldParameters(toDetail, macroCollection, keycodeRegion, 1);
    const std::string variable = shared.variable(1);
    std::string m = "{\n    \"type\": \"basic\",\n    \"from\": { " + shared.from + " },\n    \"parameters\": {\n        " +
                    first.parameters.value_or("") + "\n    },\n    \"conditions\": [\n        " + shared.conditions +
                    "\n    ],\n    \"to\": [" + setVariable(variable, true) +
                    "],\n    \"to_if_held_down\": [\n        " + setVariable(variable, false);
    appendSeparated(m, ",\n        ", first.holdEvents);
    m += "\n    ],";
    m += shared.delayedActionAndClose(first.tapEvents, variable);
    manipulators.push_back(std::move(m));
    return joinNonEmpty(manipulators, ",\n");
}

} // namespace kq
