/*
 * Writes the tap events, hold events and parameters of one multi-tap step as JSON text. The step's
 * two halves are first brought into one shape, and then the step number decides between the form
 * without conditions and the form tied to the owner's variable. In both forms a macro half is
 * looked up and expanded, while a plain half becomes a single event object. Nothing is kept
 * between calls, and an unknown macro id on a half that is used ends the call with an ExportError.
 */
#include "export/MultiTapStepEvents.h"
#include "export/VariableNames.h"

#include "export/EventTexts.h"
#include "export/ExportError.h"
#include "export/MacroEvents.h"
#include "export/TimingParameters.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_multi.h"

namespace kq {

namespace {

constexpr std::string_view kHoldPlaceholder = "this message should not be in json";

std::shared_ptr<Macro> resolve(const MacroCollection& macros, const std::string& macroID) {
    auto macro = macros.macro(macroID);
    if (!macro) throw ExportError::invalidMacroInMacroCollection();
    return macro;
}

// The halves of a step as the slots see them.
struct Half {
    // The halves hold references, partly into the caller's local key info, so a Half must not
    // outlive the call that builds it.
    const KeycodeInfo& info;
    bool isMacro;
    const std::string& macroID;
    const WithModifier& flags;
};

} // namespace

TapHoldEventTexts multiActionEvents(const ToDetail& owner, const ToDetail_multi& step,
                                    const MacroCollection& macroCollection, KeycodeRegion keycodeRegion,
                                    std::optional<int> stepNumber, std::optional<double> comboThreshold,
                                    const ExportContext& context) {
    const TapHoldKeycodeInfo info = getKeycodeInfo_TapHold_Multi(step, keycodeRegion);
    TapHoldEventTexts texts;
    texts.parameters = parametersJSON(owner, comboThreshold);

    const Half tap{info.tap, step.isMacro_tap(), step.macro_id_tap(), flagsOf(step.withModifier_tap())};
    const Half hold{info.hold, step.isMacro_hold(), step.macro_id_hold(), flagsOf(step.withModifier_hold())};

    if (!stepNumber) {
        if (tap.isMacro) {
            texts.tapEvents = macroStepEvents(*resolve(macroCollection, tap.macroID), keycodeRegion, false);
        } else {
            texts.tapEvents = "{ " + eventMembers(tap.info, tap.flags) + " }";
        }
        // The placeholder is bare text and not a JSON object, so this form offers only its tap
        // events for pasting into an event list.
        texts.holdEvents = std::string(kHoldPlaceholder);
        return texts;
    }

    const int n = *stepNumber;
    // With only the hold half customized, both slots send it: the tap slot falls back to it here,
    // and the hold slot picks it below.
    const Half& tapSource = step.isCustomized_tap() ? tap : hold;
    if (tapSource.isMacro) {
        texts.tapEvents = macroEvents(*resolve(macroCollection, tapSource.macroID), keycodeRegion,
                                      context.variableName(owner), n, false);
    } else {
        texts.tapEvents = "{ " + eventMembers(tapSource.info, tapSource.flags) + ", " +
                          auxiliaryConditionMember(context.variableName(owner), n) + " }";
    }

    const Half& holdSource = step.isCustomized_hold() ? hold : tap;
    if (holdSource.isMacro) {
        texts.holdEvents = macroEvents(*resolve(macroCollection, holdSource.macroID), keycodeRegion,
                                       context.variableName(owner), n, true);
    } else {
        // The flags come before the event members, so a lazy owner gives { "lazy": true, "halt":
        // true, ... }.
        std::string object = "{ ";
        if (owner.lazyInEffect()) object += "\"lazy\": true, ";
        object += "\"halt\": true, " + eventMembers(holdSource.info, holdSource.flags) + " }";
        texts.holdEvents = std::move(object);
    }
    return texts;
}

} // namespace kq
