#pragma once

// A target turned into the three fragments every manipulator of a key or combo is assembled
// from: the events of a tap, the events of a hold, and the "parameters" entries.

#include <optional>
#include <string>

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
};

// Whether the target is written with its tap/hold. A chord with only one half set would send that
// half on the press and again on a lone release, so it is written as if tap/hold were off and that
// half were its tap.
bool writesTapHold(const ToDetail& toDetail);

// Without a step number no event carries a condition and macros are written step by step; with
// step number n every event carries the condition on the target's id and n. Throws the errors of
// the event lookups, invalidKeycodeList_tap for a target written without tap/hold whose tap half
// is not customized, and, after marking the target, invalidMacroInMacroCollection and the errors
// of the macro's events. Callers call it only for a target with a customized half.
TapHoldEventTexts toString_TapHoldParameters(ToDetail& toDetail, const MacroCollection& macroCollection,
                                             KeycodeRegion keycodeRegion, std::optional<int> stepNumber);

} // namespace kq
