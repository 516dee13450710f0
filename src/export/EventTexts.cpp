/*
 * Turns the halves of a target or multi-tap step into the JSON members of a Karabiner-Elements
 * event, in two stages. The getKeycodeInfo functions resolve a tap and a hold half into
 * KeycodeInfo records and throw an ExportError for a half whose key has no event. The append
 * functions then write text at the end of a caller's string, and the functions that return a
 * string wrap them. A macro half passes the first stage as a flagged placeholder but is refused by
 * appendEventMembers, so callers have to test isMacroPlaceholder before writing.
 */
#include "export/EventTexts.h"

#include "export/ExportError.h"
#include "export/Retain.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_multi.h"
#include "model/actions/WithModifier.h"

namespace kq {

namespace {

// KeycodeInfo::value is only a view, so these texts must outlive the records that refer to them;
// string literals do.
constexpr std::string_view kTargetMacroPlaceholder = "this message should not exist in json";
constexpr std::string_view kStepBothPlaceholder =
    "this message must not exist in json. Error in getKeycodeInfo_TapHold_Multi TapHold section";
constexpr std::string_view kStepTapPlaceholder =
    "this message must not exist in json. Error in getKeycodeInfo_TapHold_Multi tap section";
constexpr std::string_view kStepHoldPlaceholder =
    "this message must not exist in json. Error in getKeycodeInfo_TapHold_Multi hold section";

// The final true is what marks the record: appendEventMembers tests that flag, not the text or the
// key_code type.
KeycodeInfo macroPlaceholder(std::string_view text) {
    return KeycodeInfo{KarabinerEventType::key_code, text, ImpliedModifiers{}, true};
}

// The catalogue's event of an output; none for a key code without one.
std::optional<KeycodeInfo> lookUp(const OutputAndDisplay* record, KeycodeRegion region) {
    // A missing record and a key without an event give the same empty result, so callers need one
    // check and throw the error of their own half.
    if (!record) return std::nullopt;
    auto event = record->output().karabinerEvent(region);
    if (!event) return std::nullopt;
    return KeycodeInfo{event->type, event->value, event->modifiers, false};
}

// The macro test comes before the lookup, so a macro half never fails because of the key record
// beside it.
KeycodeInfo tapHalf(const ToDetail& target, KeycodeRegion region) {
    if (target.isMacro_tap()) return macroPlaceholder(kTargetMacroPlaceholder);
    if (auto info = lookUp(target.outputAndDisplay_tap().get(), region)) return *info;
    throw ExportError::invalidKeycodeList_tap(retain(target));
}

KeycodeInfo holdHalf(const ToDetail& target, KeycodeRegion region) {
    if (target.isMacro_hold()) return macroPlaceholder(kTargetMacroPlaceholder);
    if (auto info = lookUp(target.outputAndDisplay_hold().get(), region)) return *info;
    throw ExportError::invalidKeycodeList_hold(retain(target));
}

// Takes the record instead of the step, so one function serves both halves. The error carries that
// record even when it is null; its message then leaves out the key's label.
KeycodeInfo stepHalf(const std::shared_ptr<OutputAndDisplay>& record, bool isMacro, std::string_view placeholder,
                     KeycodeRegion region) {
    if (isMacro) return macroPlaceholder(placeholder);
    if (auto info = lookUp(record.get(), region)) return *info;
    throw ExportError::invalidKeycodeList_multiAction(record);
}

// An event type whose value is a JSON object has to be listed here, or appendEventJSON would put
// quotes around it and make it a string.
bool isObjectValued(KarabinerEventType type) {
    return type == KarabinerEventType::set_variable || type == KarabinerEventType::mouse_key ||
           type == KarabinerEventType::software_function;
}

} // namespace

// With tap/hold off, the tap half is resolved without asking whether it is customized, and the
// hold half is not looked at, so an unusable key left there raises no error here.
TapHoldKeycodeInfo getKeycodeInfo_TapHold(const ToDetail& toDetail, KeycodeRegion keycodeRegion) {
    if (!toDetail.isTapHoldEnabled()) {
        KeycodeInfo tap = tapHalf(toDetail, keycodeRegion);
        return {tap, tap};
    }
    const bool tapSet = toDetail.isCustomized_tap();
    const bool holdSet = toDetail.isCustomized_hold();
    if (tapSet && holdSet) {
        // Tap is resolved first: when both halves fail, the error names the tap half.
        KeycodeInfo tap = tapHalf(toDetail, keycodeRegion);
        return {tap, holdHalf(toDetail, keycodeRegion)};
    }
    if (tapSet) {
        KeycodeInfo tap = tapHalf(toDetail, keycodeRegion);
        return {tap, tap};
    }
    if (holdSet) {
        // A failure is reported as the hold case, although the result fills the tap side too.
        KeycodeInfo hold = holdHalf(toDetail, keycodeRegion);
        return {hold, hold};
    }
    // Neither half set (a target written for its multi-tap steps): the first press has nothing to send.
    throw ExportError::invalidKeycodeList_tap(retain(toDetail));
}

// Unlike for a target, no tap/hold switch is consulted: the two customized flags alone choose the
// branch.
TapHoldKeycodeInfo getKeycodeInfo_TapHold_Multi(const ToDetail_multi& step, KeycodeRegion keycodeRegion) {
    const bool tapSet = step.isCustomized_tap();
    const bool holdSet = step.isCustomized_hold();
    if (tapSet && holdSet) {
        KeycodeInfo tap =
            stepHalf(step.outputAndDisplay_tap(), step.isMacro_tap(), kStepBothPlaceholder, keycodeRegion);
        return {tap, stepHalf(step.outputAndDisplay_hold(), step.isMacro_hold(), kStepBothPlaceholder, keycodeRegion)};
    }
    if (tapSet) {
        KeycodeInfo tap = stepHalf(step.outputAndDisplay_tap(), step.isMacro_tap(), kStepTapPlaceholder, keycodeRegion);
        return {tap, tap};
    }
    if (holdSet) {
        KeycodeInfo hold =
            stepHalf(step.outputAndDisplay_hold(), step.isMacro_hold(), kStepHoldPlaceholder, keycodeRegion);
        return {hold, hold};
    }
    throw ExportError::internalError("Error in getKeycodeInfo_TapHold_Multi");
}

namespace {

// The value is copied without escaping, so it must already be fit for a JSON string or be a
// complete JSON object.
void appendEventJSON(std::string& out, KarabinerEventType eventType, std::string_view value) {
    out += '"';
    out += text(eventType);
    out += "\": ";
    if (isObjectValued(eventType)) {
        out += value;
    } else {
        out += '"';
        out += value;
        out += '"';
    }
}

// Appends ", " and the modifiers member; nothing when there is none.
void appendModifiers(std::string& out, KarabinerEventType eventType, const ImpliedModifiers& implied,
                     const WithModifier& with) {
    const bool anyImplied = implied.shift || implied.command || implied.option || implied.control || implied.fn;
    if (!anyImplied && !with.isWithModifier()) return;
    // Modifiers that are implied or switched on are dropped without an error for this type.
    if (eventType == KarabinerEventType::set_variable) return;
    // The string usually holds the event member already, so the size at entry, not emptiness,
    // shows whether a list was opened. If isWithModifier() is true but no single flag is, nothing
    // is added and no stray bracket is written.
    const std::size_t start = out.size();
    bool first = true;
    // The first name opens the list and later ones only add a comma: shift and fn give ,
    // "modifiers": ["left_shift", "fn"].
    auto add = [&](bool on, std::string_view name) {
        if (!on) return;
        out += first ? std::string_view(", \"modifiers\": [") : std::string_view(", ");
        out += name;
        first = false;
    };
    // Joining both sources with "or" lists a modifier once even when the key implies it and the
    // user switched it on.
    add(implied.shift || with.isWithShift(), "\"left_shift\"");
    add(implied.control || with.isWithControl(), "\"left_control\"");
    add(implied.command || with.isWithCommand(), "\"left_command\"");
    add(implied.option || with.isWithOption(), "\"left_option\"");
    add(implied.fn || with.isWithFunction(), "\"fn\"");
    if (out.size() != start) out += ']';
}

} // namespace

std::string toEventJSON(KarabinerEventType eventType, std::string_view value) {
    std::string out;
    appendEventJSON(out, eventType, value);
    return out;
}

std::optional<std::string> modifiersJSON(KarabinerEventType eventType, const ImpliedModifiers& implied,
                                         const WithModifier& with) {
    std::string out;
    appendModifiers(out, eventType, implied, with);
    if (out.empty()) return std::nullopt;
    return out.substr(2); // without the ", " that joins it to the event
}

void appendEventMembers(std::string& out, const KeycodeInfo& info, const WithModifier& withModifier) {
    // Checked before anything is appended, so `out` is unchanged when this throws.
    if (info.isMacroPlaceholder) throw ExportError::internalError("A macro half was written as a key.");
    appendEventJSON(out, info.eventType, info.value);
    appendModifiers(out, info.eventType, info.impliedModifiers, withModifier);
}

std::string eventMembers(const KeycodeInfo& info, const WithModifier& withModifier) {
    std::string out;
    appendEventMembers(out, info, withModifier);
    return out;
}

// The reference points into the caller's record and is valid only while something owns that
// record. Missing records all share one static object, which lives until the program ends.
const WithModifier& flagsOf(const std::shared_ptr<WithModifier>& withModifier) {
    if (withModifier) return *withModifier;
    static const auto none = std::make_shared<WithModifier>();
    return *none;
}

} // namespace kq
