#pragma once

// The smallest pieces of the rule text: the Karabiner-Elements event of each half of a target or
// multi-tap step, the member that names an event and the member that lists its modifiers.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "keycodes/KeycodePresentation.h"
#include "keycodes/KeycodeRegion.h"

namespace kq {

class ToDetail;
class ToDetail_multi;
class WithModifier;

// One event of a target half. A half that plays a macro gets a placeholder that is never
// written: the macro's own events stand in its place.
struct KeycodeInfo {
    KarabinerEventType eventType = KarabinerEventType::key_code;
    std::string_view value;
    ImpliedModifiers impliedModifiers;
    bool isMacroPlaceholder = false;
};

struct TapHoldKeycodeInfo {
    KeycodeInfo tap;
    KeycodeInfo hold;
};

// The events of a target's halves. With tap/hold off, or only one half customized, both sides
// hold the same half. Throws invalidKeycodeList_tap / _hold for a half whose key has no event,
// and internalError for a tap/hold target with neither half customized.
TapHoldKeycodeInfo getKeycodeInfo_TapHold(const ToDetail& toDetail, KeycodeRegion keycodeRegion);

// The same for one multi-tap step; throws invalidKeycodeList_multiAction with the failing half's
// record, and internalError for a step with neither half customized.
TapHoldKeycodeInfo getKeycodeInfo_TapHold_Multi(const ToDetail_multi& step, KeycodeRegion keycodeRegion);

// "\"key_code\": \"a\"": the value quoted, except for the JSON objects of set_variable,
// mouse_key and software_function events.
std::string toEventJSON(KarabinerEventType eventType, std::string_view value);

// "\"modifiers\": [\"left_shift\", ...]" in the order shift, control, command, option, fn; none
// when nothing is implied or switched on, and never for set_variable events.
std::optional<std::string> modifiersJSON(KarabinerEventType eventType, const ImpliedModifiers& impliedModifiers,
                                         const WithModifier& withModifier);

// The event member and, when there is one, the modifiers member, joined by ", ". Throws
// internalError when the info is a macro placeholder: a macro half must be written through its
// macro's events.
std::string eventMembers(const KeycodeInfo& info, const WithModifier& withModifier);
// The same, appended to `out`.
void appendEventMembers(std::string& out, const KeycodeInfo& info, const WithModifier& withModifier);

// The flags of a half, or no flags at all where the record is missing.
const WithModifier& flagsOf(const std::shared_ptr<WithModifier>& withModifier);

} // namespace kq
