#include "export/TapHoldEvents.h"
#include "export/VariableNames.h"

#include <algorithm>

#include "export/EventTexts.h"
#include "export/ExportError.h"
#include "export/JsonText.h"
#include "export/MacroEvents.h"
#include "export/Retain.h"
#include "export/TimingParameters.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macroCollection.h"

namespace kq {

namespace {

constexpr std::string_view kTapHoldPlaceholder =
    "this message should not exist in json: Error in toString_TapHoldParameters Tap Section";

// The condition on step n of a multi-tap sequence; empty without a step number.
std::string stepCondition(const ToDetail& target, std::optional<int> stepNumber, const ExportContext& context) {
    return stepNumber ? auxiliaryConditionMember(context.variableName(target), *stepNumber) : std::string();
}

// The events of a half that plays a macro, each with the "conditions" member `condition` when it is
// not empty. A macro that cannot be found or rendered marks the target before the error goes on;
// an empty macro is an error only with a step number (`emptyFails`).
std::string macroText(ToDetail& target, const std::string& macroID, const MacroCollection& macros, KeycodeRegion region,
                      std::string_view condition, bool halt, bool emptyFails) {
    auto macro = macros.macro(macroID);
    if (!macro) {
        target.setError(true);
        throw ExportError::invalidMacroInMacroCollection();
    }
    try {
        if (condition.empty()) return macroStepEvents(*macro, region, halt);
        if (!emptyFails) {
            const auto& steps = macro->toDetailCollection();
            if (!steps || std::ranges::none_of(steps->collection(), [](const auto& step) { return step != nullptr; }))
                return {};
        }
        return macroEventsWith(*macro, region, condition, halt);
    } catch (const ExportError&) {
        target.setError(true);
        throw;
    }
}

std::string keyObject(const KeycodeInfo& info, const WithModifier& flags, bool lazy, bool halt,
                      std::string_view condition) {
    std::string out;
    out.reserve(96);
    out += '{';
    if (lazy) out += "\"lazy\": true, ";
    if (halt) out += "\"halt\": true, ";
    appendEventMembers(out, info, flags);
    if (!condition.empty()) appendAll(out, {", ", condition});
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
    case KarabinerEventType::software_function: break;
    }
    return std::nullopt;
}

bool sendsHoldWhenHeldDown(const ToDetail& toDetail) {
    if (!toDetail.isTapHoldEnabled()) return false;
    return toDetail.tapHoldType() == TapHoldType::duration || (toDetail.isCustomized_hold() && toDetail.isMacro_hold());
}

std::string repeatPressedVariable(const ToDetail& toDetail, const ExportContext& context) {
    return std::string(kRepeatPressedPrefix) + context.variableName(toDetail);
}

bool writesTapHold(const ToDetail& toDetail, bool hasOwnKey) {
    if (!toDetail.isTapHoldEnabled() || !toDetail.isCustomized_hold()) return false;
    if (toDetail.isCustomized_tap()) return true;
    return hasOwnKey || toDetail.tapHoldType() == TapHoldType::duration;
}

TapHoldEventTexts tapHoldEventTexts(ToDetail& toDetail, const MacroCollection& macroCollection,
                                    KeycodeRegion keycodeRegion, std::optional<int> stepNumber,
                                    const std::optional<KeycodeInfo>& ownKey, const ExportContext& context) {
    // A key with neither half set (written for its multi-tap steps) types itself on its first
    // press, tapped or held; only a combo, with no key of its own, has nothing to send.
    const bool ownHalves = toDetail.isCustomized_tap() || toDetail.isCustomized_hold();
    const TapHoldKeycodeInfo info =
        !ownHalves && ownKey ? TapHoldKeycodeInfo{*ownKey, *ownKey} : getKeycodeInfo_TapHold(toDetail, keycodeRegion);
    TapHoldEventTexts texts;
    texts.parameters = parametersJSON(toDetail, std::nullopt);
    const bool duration = toDetail.tapHoldType() == TapHoldType::duration;
    const bool repeat = toDetail.repeatInEffect();
    const bool heldDown = sendsHoldWhenHeldDown(toDetail);
    const std::string condition = stepCondition(toDetail, stepNumber, context);
    // A hold sent once held down leaves the tap to two places, a lone release and a roll (the
    // delayed action's cancel): the tap that is sent stops the other with "halt". The repeat style
    // resets its variables in that delayed action, so its tap never halts.
    const bool tapHalts = heldDown && !repeat;

    const bool tapFromTap = toDetail.isCustomized_tap();
    auto tapSlot = [&](std::string_view tapCondition, bool macroHalts, bool emptyFails) {
        if (!tapFromTap && ownKey) // the key itself, as it types without Keyquilt: no modifiers of its own
            return keyObject(*ownKey, flagsOf(nullptr), false, tapHalts, tapCondition);
        if (tapFromTap ? toDetail.isMacro_tap() : toDetail.isMacro_hold())
            return macroText(toDetail, tapFromTap ? toDetail.macro_id_tap() : toDetail.macro_id_hold(), macroCollection,
                             keycodeRegion, tapCondition, macroHalts, emptyFails);
        return keyObject(tapFromTap ? info.tap : info.hold,
                         flagsOf(tapFromTap ? toDetail.withModifier_tap() : toDetail.withModifier_hold()), false,
                         tapHalts, tapCondition);
    };
    // A macro tap halts too where its single manipulator sends it twice over; the first press of a
    // multi-tap sequence sends it in its delayed action alone.
    texts.tapEvents = tapSlot(condition, tapHalts && !stepNumber, true);
    if (heldDown && repeat && !stepNumber) {
        const std::string whileDown = "\"conditions\": [{ \"type\": \"variable_if\", \"name\": \"" +
                                      repeatPressedVariable(toDetail, context) + "\", \"value\": 1 }]";
        texts.tapEventsWhileDown = tapSlot(whileDown, false, false);
    }

    const bool holdFromHold = toDetail.isCustomized_hold();
    if (!ownHalves && ownKey) {
        texts.holdEvents = keyObject(*ownKey, flagsOf(nullptr), toDetail.lazyInEffect(), duration, condition);
    } else if (holdFromHold ? toDetail.isMacro_hold() : toDetail.isMacro_tap()) {
        texts.holdEvents = macroText(toDetail, holdFromHold ? toDetail.macro_id_hold() : toDetail.macro_id_tap(),
                                     macroCollection, keycodeRegion, condition, true, true);
    } else {
        texts.holdEvents = keyObject(holdFromHold ? info.hold : info.tap,
                                     flagsOf(holdFromHold ? toDetail.withModifier_hold() : toDetail.withModifier_tap()),
                                     toDetail.lazyInEffect(), duration, condition);
    }
    return texts;
}

TapHoldEventTexts toString_TapHoldParameters(ToDetail& toDetail, const MacroCollection& macroCollection,
                                             KeycodeRegion keycodeRegion, std::optional<int> stepNumber,
                                             const std::optional<KeycodeInfo>& ownKey, const ExportContext& context) {
    if (writesTapHold(toDetail, ownKey.has_value()))
        return tapHoldEventTexts(toDetail, macroCollection, keycodeRegion, stepNumber, ownKey, context);

    // A plain remap has no parameters: they are neither written nor checked.
    const TapHoldKeycodeInfo info = getKeycodeInfo_TapHold(toDetail, keycodeRegion);
    TapHoldEventTexts texts;
    // A chord with only its hold half set and no key of its own sends that half as a plain key would
    // send it (the lookup above put the hold half in `info.tap`).
    const bool fromHold = toDetail.isTapHoldEnabled() && !toDetail.isCustomized_tap() && toDetail.isCustomized_hold();
    // A tap half that was never set has nothing to send; its old output must not leak out.
    if (!toDetail.isCustomized_tap() && !fromHold) throw ExportError::invalidKeycodeList_tap(retain(toDetail));
    const std::string condition = stepCondition(toDetail, stepNumber, context);
    if (fromHold ? toDetail.isMacro_hold() : toDetail.isMacro_tap())
        texts.tapEvents = macroText(toDetail, fromHold ? toDetail.macro_id_hold() : toDetail.macro_id_tap(),
                                    macroCollection, keycodeRegion, condition, false, true);
    else
        texts.tapEvents =
            keyObject(info.tap, flagsOf(fromHold ? toDetail.withModifier_hold() : toDetail.withModifier_tap()), false,
                      false, condition);
    texts.holdEvents = std::string(kTapHoldPlaceholder);
    return texts;
}

} // namespace kq
