/*
 * Assembles manipulators by joining strings, so commas and open brackets are the contract between
 * the helpers. A "from" text brings its own trailing comma, the conditions and parameters helpers
 * end theirs with one, and in the repeat and multi-tap forms the delayed action comes last and
 * closes the object. Repeat manipulators take turns through two integer variables, while multi-tap
 * ones hand a flag on from step to step. Texts are inserted unescaped, so they have to be valid
 * JSON fragments on arrival.
 */
#include "export/ManipulatorTemplates.h"
#include "export/VariableNames.h"

#include "export/ExportError.h"
#include "export/JSONExporter.h"
#include "export/JsonText.h"
#include "export/MacroEvents.h"
#include "export/MultiTapStepEvents.h"
#include "export/Retain.h"
#include "export/TapHoldEvents.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_multi.h"

namespace kq {

namespace {

// Leaves the object open and adds no comma, so `from` must look like "{ ... },".
std::string open(std::string_view from) {
    std::string out = "{\n    \"type\": \"basic\",\n    \"from\": ";
    out += from;
    return out;
}

std::string conditionsMember(std::string_view conditions) {
    std::string out = "\n    \"conditions\": [\n        ";
    out += conditions;
    out += "\n    ],";
    return out;
}

std::string parametersMember(std::string_view parameters) {
    std::string out = "\n    \"parameters\": {\n        ";
    out += parameters;
    out += "\n    },";
    return out;
}

// The conditions array with the condition on `variable` (an integer for the repeat variables, a
// flag for the multi-tap ones) before the manipulator's own conditions.
std::string conditionsAfter(std::string_view variableCondition, std::string_view conditions) {
    std::string out = "\n    \"conditions\": [\n        ";
    out += variableCondition;
    // Without further conditions a comma here would be a trailing one in the array, which JSON
    // does not allow.
    if (!conditions.empty()) out += ',';
    out += "\n        ";
    out += conditions;
    out += "\n    ],";
    return out;
}

// --- repeat ----------------------------------------------------------------------------------------

std::string repeatSet(std::string_view variable, const std::string& id, int value) {
    return "{\"set_variable\": {\"name\": \"" + std::string(variable) + id + "\",\"value\": " + std::to_string(value) +
           "}}";
}

// "to_delayed_action" resetting the variable in both branches, and the manipulator's end.
std::string repeatReset(std::string_view variable, const std::string& id) {
    // Starts by closing the "to" array its caller left open. The reset stands in both branches so
    // that the variable falls back to 0 whether the delay runs out or another key cuts it short.
    const std::string reset = repeatSet(variable, id, 0);
    return "\n    ],\n    \"to_delayed_action\": {\n        \"to_if_invoked\": [\n            " + reset +
           "\n        ],\n        \"to_if_canceled\": [\n            " + reset + "\n        ]\n    }\n}";
}

// One of the two manipulators that send the tap while a repeat variable is set.
std::string repeatConditioned(const ManipulatorTexts& t, const std::string& id, bool withParameters,
                              std::string_view whileSet, std::string_view sets) {
    // `whileSet` is the variable that must be 1, `sets` the one this press arms for the next. They
    // have to differ: a press cancels the delayed action of the one before, whose reset could
    // otherwise undo the value just set.
    std::string m = open(t.from);
    if (withParameters) m += parametersMember(t.parameters);
    m += conditionsAfter("{\"type\": \"variable_if\",\"name\": \"" + std::string(whileSet) + id + "\",\"value\": 1}",
                         t.conditions);
    m += "\n    \"to\": [\n        " + repeatSet(sets, id, 1);
    appendSeparated(m, ",\n        ", t.tap);
    return m + repeatReset(sets, id);
}

// --- multi-tap -------------------------------------------------------------------------------------

std::string setVariable(const std::string& name, bool value) {
    return "{ \"set_variable\": { \"name\": \"" + name + "\", \"value\": " + (value ? "true" : "false") + " } }";
}

std::string stepConditions(const std::string& variable, const std::string& conditions) {
    return conditionsAfter("{ \"type\": \"variable_if\", \"name\": \"" + variable + "\", \"value\": true }",
                           conditions);
}

// "to_delayed_action" sending the events and resetting `name` in both branches, then the end of the
// manipulator.
std::string delayedActionAndClose(const std::string& events, const std::string& name) {
    const std::string reset = setVariable(name, false);
    std::string branch;
    // The events go before the reset because they can carry a condition on the same variable;
    // after a reset it would already be false. Without events the branch holds the reset alone,
    // with no leading comma.
    if (!events.empty()) branch = events + ",\n            ";
    branch += reset;
    return "\n    \"to_delayed_action\": {\n        \"to_if_invoked\": [\n            " + branch +
           "\n        ],\n        \"to_if_canceled\": [\n            " + branch + "\n        ]\n    }\n}";
}

} // namespace

std::string checkedUserJSON(const ToDetail& target) {
    const std::string& text = target.userJSONEContent();
    // The notes the inspector stores when it has no rule to offer are no rule either.
    if (isUserJSONNote(text)) throw ExportError::userJSONPlaceholder(retain(target));
    // What passes is one or more objects separated by commas, without surrounding brackets, such
    // as {...},{...}, so it can stand among other manipulators.
    if (!isListOfJSONObjects(text)) throw ExportError::invalidUserJSON(retain(target));
    return target.userJSONEContent();
}

std::string durationManipulator(const ManipulatorTexts& t) {
    std::string out;
    appendDurationManipulator(out, t);
    return out;
}

void appendDurationManipulator(std::string& out, const ManipulatorTexts& t) {
    // The tap text goes in twice: for a key released alone, and for a delayed action canceled by
    // another key. None of the texts may be a view of `out`, which grows here.
    appendAll(out, {"{\n    \"type\": \"basic\",\n    \"conditions\": [\n        ", t.conditions,
                    "\n    ],\n    \"from\": ", t.from, "\n    \"parameters\": {\n        ", t.parameters,
                    "\n    },\n    \"to_if_alone\": [\n        ", t.tap,
                    "\n    ],\n    \"to_delayed_action\": {\n        \"to_if_canceled\": [", t.tap,
                    "]\n    },\n    \"to_if_held_down\": [\n        ", t.hold, "\n    ]\n}"});
}

std::string repeatManipulators(const ManipulatorTexts& t, const std::string& id, bool conditionedCarryParameters) {
    // Built first but placed last in the result, as it alone has no repeat condition and would
    // match ahead of the other two.
    std::string third = open(t.from) + conditionsMember(t.conditions) + parametersMember(t.parameters);
    appendAll(third, {"\n    \"to_if_alone\": [\n        ", t.tap, "\n    ],\n    \"to\": [\n        ",
                      repeatSet("repeat1_", id, 1)});
    if (t.holdWhenHeldDown) {
        // A tap arms the repeat as before; a hold types its events once, and disarms it itself, as
        // its "halt" stops the delayed action that would.
        appendAll(third, {",\n        {\"set_variable\": {\"name\": \"", kRepeatPressedPrefix, id,
                          "\",\"value\": 1,\"key_up_value\": 0}}\n    ],\n    \"to_if_held_down\": [\n        ",
                          repeatSet("repeat1_", id, 0)});
        appendSeparated(third, ",\n        ", t.hold);
        const std::string reset = repeatSet("repeat1_", id, 0);
        // Only the canceled branch sends `tapWhileDown`, before the reset; when the delay runs
        // out, nothing but the reset happens.
        std::string canceled(t.tapWhileDown);
        if (!canceled.empty()) canceled += ",\n            ";
        canceled += reset;
        appendAll(third,
                  {"\n    ],\n    \"to_delayed_action\": {\n        \"to_if_invoked\": [\n            ", reset,
                   "\n        ],\n        \"to_if_canceled\": [\n            ", canceled, "\n        ]\n    }\n}"});
    } else {
        // The "to" array is still open here, so the hold text joins the entry that arms the
        // repeat, and repeatReset closes it.
        appendSeparated(third, ",\n        ", t.hold);
        third += repeatReset("repeat1_", id);
    }
    // For id "5", the first manipulator needs repeat2_5 and sets repeat1_5, the second does the
    // reverse, so quick presses alternate between them.
    return repeatConditioned(t, id, conditionedCarryParameters, "repeat2_", "repeat1_") + ",\n" +
           repeatConditioned(t, id, conditionedCarryParameters, "repeat1_", "repeat2_") + ",\n" + third;
}

// Null and unset steps drop out, and later numbering follows the place in this list: if the second
// of three steps is unset, the third one becomes step 2.
MultiTapHoldCollection::Steps usableSteps(const ToDetail& target, bool eitherHalf) {
    MultiTapHoldCollection::Steps usable;
    if (!target.multiTapHoldCollection()) return usable;
    for (const auto& step : target.multiTapHoldCollection()->collection()) {
        if (!step) continue;
        if (step->isCustomized_tap() || (eitherHalf && step->isCustomized_hold())) usable.push_back(step);
    }
    return usable;
}

// `steps` must hold no null pointer, as each is dereferenced; usableSteps sees to that.
std::vector<std::string> multiTapStepManipulators(const MultiTapFrom& from, const std::string& conditions,
                                                  const ToDetail& target, const MultiTapHoldCollection::Steps& steps,
                                                  const MacroCollection& macroCollection, KeycodeRegion keycodeRegion,
                                                  std::optional<double> comboThreshold, bool holdStyle,
                                                  const ExportContext& context) {
    const int count = static_cast<int>(steps.size());
    std::vector<std::string> manipulators;
    manipulators.reserve(steps.size() + 1);
    // Step k answers press k + 1. With two steps, the first press sets <id>_1, the second matches
    // step 1 and trades <id>_1 for <id>_2, and the third matches step 2.
    for (int k = count; k >= 1; --k) {
        const bool last = k == count;
        // Only the last step of the tap/hold-off chain sends its events at once, without a condition.
        const std::optional<int> stepNumber = last && !holdStyle ? std::nullopt : std::optional<int>(k + 1);
        const TapHoldEventTexts texts = multiActionEvents(target, *steps[k - 1], macroCollection, keycodeRegion,
                                                          stepNumber, comboThreshold, context);
        const std::string parameters = parametersMember(texts.parameters.value_or(""));
        const std::string current = auxiliaryVariableName(context.variableName(target), k);
        std::string m;
        if (!holdStyle) {
            m = open(last ? from.lastStep : from.otherStep) + stepConditions(current, conditions) + parameters;
            if (last) {
                // The chain ends here: the step clears its own variable, sets no further one and
                // sends its events on the press itself.
                m += "\n    \"to\": [\n        " + setVariable(current, false);
                appendSeparated(m, ",\n        ", texts.tapEvents);
                m += "\n    ]                 \n}";
            } else {
                const std::string next = auxiliaryVariableName(context.variableName(target), k + 1);
                m += "\n   \"to\": [\n        " + setVariable(current, false) + ",\n        " +
                     setVariable(next, true) + "\n    ],";
                m += delayedActionAndClose(texts.tapEvents, next);
            }
        } else {
            // In this style the last step sets a next variable too: with two steps it is <id>_3,
            // which no later step waits for, but which its own delayed action resets.
            const std::string next = auxiliaryVariableName(context.variableName(target), k + 1);
            if (last)
                m = open(from.lastStep) + stepConditions(current, conditions) + parameters +
                    "\n    \"to\": [\n        ";
            else
                m = open(from.otherStep) + parameters + stepConditions(current, conditions) +
                    "\n   \"to\": [\n        ";
            // Holding the key clears `next` ahead of the hold events, so that tap events tied to
            // that variable do not go out after a hold.
            m += setVariable(current, false) + ",\n        " + setVariable(next, true) +
                 "\n    ],\n    \"to_if_held_down\": [\n        " + setVariable(next, false);
            appendSeparated(m, last ? ",\n         " : ",\n        ", texts.holdEvents);
            m += "\n    ],";
            m += delayedActionAndClose(texts.tapEvents, next);
        }
        manipulators.push_back(std::move(m));
    }
    return manipulators;
}

std::string multiTapFirstPress(const std::string& from, const std::string& conditions, const std::string& parameters,
                               const std::string& events, const std::string& variable) {
    // The events stand in both branches of the delayed action, so a single tap goes out when the
    // delay ends or another key interrupts it, as long as any condition they carry still holds.
    return open(from) + conditionsMember(conditions) + parametersMember(parameters) + "\n    \"to\": [" +
           setVariable(variable, true) + "]," + delayedActionAndClose(events, variable);
}

std::string multiTapHoldFirstPress(const std::string& from, MemberOrder order, const std::string& conditions,
                                   const std::string& parameters, const std::string& tap, const std::string& hold,
                                   const std::string& variable) {
    std::string m = open(from);
    if (order == MemberOrder::conditionsFirst) m += conditionsMember(conditions) + parametersMember(parameters);
    else m += parametersMember(parameters) + conditionsMember(conditions);
    m += "\n    \"to\": [" + setVariable(variable, true) + "],\n    \"to_if_held_down\": [\n        " +
         setVariable(variable, false);
    appendSeparated(m, ",\n        ", hold);
    m += "\n    ],";
    return m + delayedActionAndClose(tap, variable);
}

} // namespace kq
