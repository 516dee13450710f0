#pragma once

// A target turned into the three fragments every manipulator of a key or combo is assembled
// from: the events of a tap, the events of a hold, and the "parameters" entries.

#include <optional>
#include <string>
#include <string_view>

#include "export/EventTexts.h"
#include "export/VariableNames.h"
#include "keycodes/KeycodeRegion.h"

namespace kq {

class MacroCollection;
class ToDetail;

// Each events text is a comma-separated run of event objects ready to stand inside a JSON array
// (possibly empty, for a macro without steps), or a placeholder where the callers never paste it.
struct TapHoldEventTexts {
    std::string tapEvents;
    std::string holdEvents;
    std::optional<std::string> parameters;
    // The tap's events, each only while the key is still down (see repeatPressedVariable): what the
    // repeat style with a hold sent once held down types for a roll. Empty otherwise.
    std::string tapEventsWhileDown;
};

// What a key sends on a tap while its tap half is not set: its own source key (the type and name
// of its "from" event), without modifiers. None where that key has no "to" form.
std::optional<KeycodeInfo> ownKeyEvent(KarabinerEventType eventType, std::string_view keyName);

// Whether the target is written with its tap/hold rather than as a plain remap. A target with only
// its tap half set is a plain remap of that half, in either style. A key with only its hold half
// set taps as itself (`hasOwnKey`); a combo, which has no key of its own, or a key whose own key
// cannot be sent, keeps its hold half for both in the duration style and is a plain remap of the
// hold half in the chord style (which would otherwise send it on the press and again on a lone
// release).
bool writesTapHold(const ToDetail& toDetail, bool hasOwnKey);

// Whether the hold half is sent once the key has been held down ("to_if_held_down") rather than
// on the press: in the duration style, and in the chord style for a hold half that types a macro.
// Sent on the press, as a chord sends a modifier or a layer, a macro would be typed by every tap.
bool sendsHoldWhenHeldDown(const ToDetail& toDetail);

// The variable that the repeat style with a hold sent once held down sets while the key is down:
// this prefix and the target's variable name.
inline constexpr std::string_view kRepeatPressedPrefix = "repeat0_";
std::string repeatPressedVariable(const ToDetail& toDetail, const ExportContext& context);

// The fragments of the target as it is written (see writesTapHold). Without a step number no event
// carries a condition and macros are written step by step; with step number n every event carries
// the condition on the target's id and n. `ownKey` is the key's own event (ownKeyEvent), none for a
// combo. Throws the errors of the event lookups, invalidKeycodeList_tap for a target written
// without tap/hold whose tap half is not customized, and, after marking the target,
// invalidMacroInMacroCollection and the errors of the macro's events. Callers call it only for a
// target that has an effect (ToDetail::hasEffect). `context` names the target's variables.
TapHoldEventTexts toString_TapHoldParameters(ToDetail& toDetail, const MacroCollection& macroCollection,
                                             KeycodeRegion keycodeRegion, std::optional<int> stepNumber,
                                             const std::optional<KeycodeInfo>& ownKey = std::nullopt,
                                             const ExportContext& context = ExportContext());

// The tap/hold fragments of a target with tap/hold on, whatever it has set: the first press of the
// multi-tap duration form. The tap slot takes the tap half, else `ownKey`, else the hold half; the
// hold slot the hold half, else the tap half, else `ownKey`.
TapHoldEventTexts tapHoldEventTexts(ToDetail& toDetail, const MacroCollection& macroCollection,
                                    KeycodeRegion keycodeRegion, std::optional<int> stepNumber,
                                    const std::optional<KeycodeInfo>& ownKey, const ExportContext& context);

} // namespace kq
