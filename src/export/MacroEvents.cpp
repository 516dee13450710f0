/*
 * Writes the steps of a macro as JSON event objects, in the order of its collection. Two loops
 * share the step lookup: one puts a condition on every object and refuses a macro that yields
 * nothing, the other adds no condition and returns empty text instead. A step whose key has no
 * event is marked and stops the whole text with an error.
 */
#include "export/MacroEvents.h"

#include <vector>

#include "export/EventTexts.h"
#include "export/ExportError.h"
#include "export/Retain.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail_macro.h"
#include "model/actions/ToDetail_macroCollection.h"

namespace kq {

namespace {

constexpr std::string_view kHalt = "\"halt\": true";

// The event and modifiers members of a step; marks the step and throws when its key has none.
std::string stepMembers(ToDetail_macro& step, KeycodeRegion region) {
    const auto& record = step.outputAndDisplay();
    std::optional<KarabinerEvent> event;
    // A step without a record leaves `event` empty too, so it fails the same way as a key without
    // an event.
    if (record) event = record->output().karabinerEvent(region);
    if (!event) {
        step.setError(true);
        throw ExportError::invalidMicroAction(retain(step));
    }
    return eventMembers(KeycodeInfo{event->type, event->value, event->modifiers, false}, flagsOf(step.withModifier()));
}

ToDetail_macroCollection::Steps stepsOf(const Macro& macro) {
    // A macro without a collection counts as one without steps.
    if (!macro.toDetailCollection()) return {};
    return macro.toDetailCollection()->collection();
}

} // namespace

std::string auxiliaryVariableName(std::string_view name, int n) { return std::string(name) + "_" + std::to_string(n); }

std::string auxiliaryConditionMember(std::string_view name, int n) {
    return "\"conditions\": [{ \"type\": \"variable_if\", \"name\": \"" + auxiliaryVariableName(name, n) +
           "\", \"value\": true }]";
}

std::string macroEvents(const Macro& macro, KeycodeRegion keycodeRegion, std::string_view name, int n, bool halt) {
    return macroEventsWith(macro, keycodeRegion, auxiliaryConditionMember(name, n), halt);
}

std::string macroEventsWith(const Macro& macro, KeycodeRegion keycodeRegion, std::string_view condition, bool halt) {
    std::string out;
    for (const auto& step : stepsOf(macro)) {
        if (!step) continue;
        std::string object = "{";
        object += stepMembers(*step, keycodeRegion);
        if (halt) {
            object += ", ";
            object += kHalt;
        }
        object += ", ";
        object += condition;
        object += '}';
        // Tests the text, not the position, so a skipped null step leaves no stray comma.
        if (!out.empty()) out += ", ";
        out += object;
    }
    // A collection holding nothing but null steps ends here too.
    if (out.empty()) throw ExportError::emptyMacroAction();
    return out;
}

std::string macroStepEvents(const Macro& macro, KeycodeRegion keycodeRegion, bool halt) {
    std::string out;
    for (const auto& step : stepsOf(macro)) {
        if (!step) continue;
        std::string object = "{";
        if (halt) {
            object += kHalt;
            object += ", ";
        }
        object += stepMembers(*step, keycodeRegion) + "}";
        if (!out.empty()) out += ",\n                        ";
        out += object;
    }
    return out;
}

} // namespace kq
