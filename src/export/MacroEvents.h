#pragma once

// A macro as a run of event objects, one per step, to stand wherever a single event would.

#include <string>
#include <string_view>

#include "keycodes/KeycodeRegion.h"

namespace kq {

class Macro;

// The auxiliary variable of step n of a multi-tap sequence: the target's variable name, "_", n.
std::string auxiliaryVariableName(std::string_view name, int n);
// "\"conditions\": [{ \"type\": \"variable_if\", \"name\": \"<variable>\", \"value\": true }]"
std::string auxiliaryConditionMember(std::string_view name, int n);

// One object per step ({event, modifiers, halt flag, condition on <name>_n}), joined by ", ". A step
// whose key has no event is marked and fails with invalidMicroAction; a macro without steps
// fails with emptyMacroAction.
std::string macroEvents(const Macro& macro, KeycodeRegion keycodeRegion, std::string_view name, int n, bool halt);
// The same with another "conditions" member (its whole text) on every step.
std::string macroEventsWith(const Macro& macro, KeycodeRegion keycodeRegion, std::string_view condition, bool halt);

// One object per step ({halt flag, event, modifiers}), joined by ",\n" and 24 spaces; empty for a
// macro without steps. Fails like macroEvents on a step without event.
std::string macroStepEvents(const Macro& macro, KeycodeRegion keycodeRegion, bool halt);

} // namespace kq
