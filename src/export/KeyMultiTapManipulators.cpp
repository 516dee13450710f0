/*
 * Builds the manipulators of one key with multi-tap steps, as JSON object texts joined by commas.
 * Both builders filter the usable steps, have the step manipulators written, and then append the
 * one for the first press. The pieces are chained through variables: the first press sets <id>_1,
 * and step k requires <id>_k. The first press goes last because Karabiner-Elements takes the first
 * manipulator that matches, and this one has no chain condition to hold it back from a second
 * press.
 */
#include "export/KeyMultiTapManipulators.h"
#include "export/VariableNames.h"

#include <vector>

#include "export/EventTexts.h"
#include "export/ExportError.h"
#include "export/JsonText.h"
#include "export/ManipulatorTemplates.h"
#include "export/Retain.h"
#include "export/MacroEvents.h"
#include "export/TapHoldEvents.h"
#include "export/TimingParameters.h"
#include "model/actions/Macro.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/ToDetail.h"

namespace kq {

namespace {

// The first press's event of a tap/hold-off target: its macro, or its tap key, each conditioned
// on <id>_1.
std::string firstPressEvent(ToDetail& target, KeycodeRegion region, const MacroCollection& macros,
                            const std::optional<KeycodeInfo>& ownKey, const ExportContext& context) {
    if (!target.isCustomized_tap()) {
        // The key itself, as it types without Keyquilt: no modifiers of its own.
        if (!ownKey) throw ExportError::invalidKeycodeList_tap(retain(target));
        // <id>_1 stays true only until a second press, whose manipulator sets it to false; the
        // condition keeps the single tap from going out as well.
        return "{" + eventMembers(*ownKey, flagsOf(nullptr)) + ", " +
               auxiliaryConditionMember(context.variableName(target), 1) + "}";
    }
    if (target.isMacro_tap()) {
        auto macro = macros.macro(target.macro_id_tap());
        if (!macro) throw ExportError::invalidMacroInMacroCollection();
        // A macro without steps makes this throw, so an empty event text does not come back from
        // here.
        return macroEvents(*macro, region, context.variableName(target), 1, false);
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
    event += auxiliaryConditionMember(context.variableName(target), 1);
    event += "}";
    return event;
}

} // namespace

// Leaves off the outer braces, because the callers wrap the text both on one line and over
// several. `keyName` goes in unescaped, so it has to be valid inside a JSON string already.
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
                                                   KeycodeRegion keycodeRegion, const MacroCollection& macroCollection,
                                                   const ExportContext& context,
                                                   const std::optional<KeycodeInfo>& ownKey) {
    const MultiTapHoldCollection::Steps steps = usableSteps(toDetail, false);
    // Comes before the first press is looked at, so a target without usable steps gives no value
    // rather than an error about its tap half.
    if (steps.empty()) return std::nullopt;
    const std::string from = fromKeyText(eventType, keyName);
    // The comma belongs to this text: the templates put the next member straight after "from".
    const std::string stepFrom = "{ " + from + " },";
    const std::string conditionsText = conditions.value_or("");

    // With two steps this holds step 2, then step 1, and the first press is appended below.
    std::vector<std::string> manipulators =
        multiTapStepManipulators({stepFrom, stepFrom}, conditionsText, toDetail, steps, macroCollection, keycodeRegion,
                                 std::nullopt, false, context);
    const std::string parameters = parametersJSON(toDetail, std::nullopt).value_or("");
    const std::string event = firstPressEvent(toDetail, keycodeRegion, macroCollection, ownKey, context);
    manipulators.push_back(multiTapFirstPress("{\n        " + from + "\n    },", conditionsText, parameters, event,
                                              auxiliaryVariableName(context.variableName(toDetail), 1)));
    return joinNonEmpty(manipulators, ",\n");
}

std::optional<std::string> keyMultiTapHoldManipulators(KarabinerEventType eventType, std::string_view keyName,
                                                       ToDetail& toDetail, const std::optional<std::string>& conditions,
                                                       KeycodeRegion keycodeRegion,
                                                       const MacroCollection& macroCollection,
                                                       const ExportContext& context) {
    // Passing true also lets in steps with only a hold half, which the function above leaves out.
    const MultiTapHoldCollection::Steps steps = usableSteps(toDetail, true);
    if (steps.empty()) return std::nullopt;
    const std::string from = "{ " + fromKeyText(eventType, keyName) + " },";
    const std::string conditionsText = conditions.value_or("");

    std::vector<std::string> manipulators = multiTapStepManipulators(
        {from, from}, conditionsText, toDetail, steps, macroCollection, keycodeRegion, std::nullopt, true, context);
    // The first press taps as the key itself where the target's tap half is not set.
    const TapHoldEventTexts first =
        tapHoldEventTexts(toDetail, macroCollection, keycodeRegion, 1, ownKeyEvent(eventType, keyName), context);
    // The first press comes last here too. Missing parameters become an empty object, so the
    // member is still written.
    manipulators.push_back(multiTapHoldFirstPress(from, MemberOrder::parametersFirst, conditionsText,
                                                  first.parameters.value_or(""), first.tapEvents, first.holdEvents,
                                                  auxiliaryVariableName(context.variableName(toDetail), 1)));
    return joinNonEmpty(manipulators, ",\n");
}

} // namespace kq
