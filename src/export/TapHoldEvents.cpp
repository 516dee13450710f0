#include "export/TapHoldEvents.h"
#include "export/VariableNames.h"

#include "export/EventTexts.h"
#include "export/ExportError.h"
#include "export/JsonText.h"
#include "export/MacroEvents.h"
#include "export/Retain.h"
#include "export/TimingParameters.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail.h"

namespace kq {

namespace {

constexpr std::string_view kTapHoldPlaceholder =
    "this message should not exist in json: Error in toString_TapHoldParameters Tap Section";

// The events of a half that plays a macro. A macro that cannot be found or rendered marks the
// target before the error goes on.
std::string macroText(ToDetail& target, const std::string& macroID, const MacroCollection& macros,
                      KeycodeRegion region, std::optional<int> stepNumber, bool halt) {
    auto macro = macros.macro(macroID);
    if (!macro) {
        target.setError(true);
        throw ExportError::invalidMacroInMacroCollection();
    }
    try {
        if (stepNumber) return macroEvents(*macro, region, variableName(target), *stepNumber, halt);
        return macroStepEvents(*macro, region, halt);
    } catch (const ExportError&) {
        target.setError(true);
        throw;
    }
}

std::string keyObject(const KeycodeInfo& info, const WithModifier& flags, bool lazy, bool halt, std::string_view name,
                      std::optional<int> stepNumber) {
    std::string out;
    out.reserve(96);
    out += '{';
    if (lazy) out += "\"lazy\": true, ";
    if (halt) out += "\"halt\": true, ";
    appendEventMembers(out, info, flags);
    if (stepNumber) appendAll(out, {", ", auxiliaryConditionMember(name, *stepNumber)});
    out += '}';
    return out;
}

} // namespace

std::optional<KeycodeInfo> ownKeyEvent(KarabinerEventType eventType, std::string_view keyName) {
    switch (eventType) {
    case KarabinerEventType::key_code:
    case KarabinerEventType::consumer_key_code:
    case KarabinerEventType::apple_vendor_keyboard_key_code:
    case KarabinerEventType::apple_vendor_top_case_key_code:
    case KarabinerEventType::pointing_button:
    case KarabinerEventType::generic_desktop:
        if (keyName.empty()) return std::nullopt;
        return KeycodeInfo{eventType, keyName, ImpliedModifiers{}, false};
    case KarabinerEventType::set_variable:
    case KarabinerEventType::mouse_key:
    case KarabinerEventType::software_function:
        break;
    }
    return std::nullopt;
}

bool writesTapHold(const ToDetail& toDetail, bool hasOwnKey) {
    if (!toDetail.isTapHoldEnabled() || !toDetail.isCustomized_hold()) return false;
    if (toDetail.isCustomized_tap()) return true;
    return hasOwnKey || toDetail.tapHoldType() == TapHoldType::duration;
}

TapHoldEventTexts tapHoldEventTexts(ToDetail& toDetail, const MacroCollection& macroCollection,
                                    KeycodeRegion keycodeRegion, std::optional<int> stepNumber,
                                    const std::optional<KeycodeInfo>& ownKey) {
    const TapHoldKeycodeInfo info = getKeycodeInfo_TapHold(toDetail, keycodeRegion);
    TapHoldEventTexts texts;
    texts.parameters = parametersJSON(toDetail, std::nullopt);
    const bool duration = toDetail.tapHoldType() == TapHoldType::duration;

    const bool tapFromTap = toDetail.isCustomized_tap();
    if (!tapFromTap && ownKey) {
        // The key itself, as it types without Keyquilt: no modifiers of its own.
        texts.tapEvents = keyObject(*ownKey, flagsOf(nullptr), false, duration, variableName(toDetail), stepNumber);
    } else if (tapFromTap ? toDetail.isMacro_tap() : toDetail.isMacro_hold()) {
        texts.tapEvents = macroText(toDetail, tapFromTap ? toDetail.macro_id_tap() : toDetail.macro_id_hold(),
                                    macroCollection, keycodeRegion, stepNumber, false);
    } else {
        texts.tapEvents = keyObject(tapFromTap ? info.tap : info.hold,
                                    flagsOf(tapFromTap ? toDetail.withModifier_tap() : toDetail.withModifier_hold()),
                                    false, duration, variableName(toDetail), stepNumber);
    }

    const bool holdFromHold = toDetail.isCustomized_hold();
    if (holdFromHold ? toDetail.isMacro_hold() : toDetail.isMacro_tap()) {
        texts.holdEvents = macroText(toDetail, holdFromHold ? toDetail.macro_id_hold() : toDetail.macro_id_tap(),
                                     macroCollection, keycodeRegion, stepNumber, true);
    } else {
        texts.holdEvents =
            keyObject(holdFromHold ? info.hold : info.tap,
                      flagsOf(holdFromHold ? toDetail.withModifier_hold() : toDetail.withModifier_tap()),
                      toDetail.is_lazy(), duration, variableName(toDetail), stepNumber);
    }
    return texts;
}

TapHoldEventTexts toString_TapHoldParameters(ToDetail& toDetail, const MacroCollection& macroCollection,
                                             KeycodeRegion keycodeRegion, std::optional<int> stepNumber,
                                             const std::optional<KeycodeInfo>& ownKey) {
    if (writesTapHold(toDetail, ownKey.has_value()))
        return tapHoldEventTexts(toDetail, macroCollection, keycodeRegion, stepNumber, ownKey);

    // A plain remap has no parameters: they are neither written nor checked.
    const TapHoldKeycodeInfo info = getKeycodeInfo_TapHold(toDetail, keycodeRegion);
    TapHoldEventTexts texts;
    // A chord with only its hold half set and no key of its own sends that half as a plain key would
    // send it (the lookup above put the hold half in `info.tap`).
    const bool fromHold = toDetail.isTapHoldEnabled() && !toDetail.isCustomized_tap() && toDetail.isCustomized_hold();
    // A tap half that was never set has nothing to send; its old output must not leak out.
    if (!toDetail.isCustomized_tap() && !fromHold) throw ExportError::invalidKeycodeList_tap(retain(toDetail));
    if (fromHold ? toDetail.isMacro_hold() : toDetail.isMacro_tap())
        texts.tapEvents = macroText(toDetail, fromHold ? toDetail.macro_id_hold() : toDetail.macro_id_tap(),
                                    macroCollection, keycodeRegion, stepNumber, false);
    else
        texts.tapEvents =
            keyObject(info.tap, flagsOf(fromHold ? toDetail.withModifier_hold() : toDetail.withModifier_tap()), false,
                      false, variableName(toDetail), stepNumber);
    texts.holdEvents = std::string(kTapHoldPlaceholder);
    return texts;
}

} // namespace kq
