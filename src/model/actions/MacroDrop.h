#pragma once

// A macro dropped on a configuration: reading the drag payload and adding the macro to the
// configuration's user macros.

#include <cstddef>
#include <memory>
#include <string_view>

namespace kq {

class Configuration;
class Macro;

// The drag payload type of one macro: the JSON of the macro coding.
inline constexpr std::string_view macroMimeType = "application/x-keyquilt-macro";

// Payloads larger than this are refused unread.
inline constexpr std::size_t maxMacroPayloadSize = 8u * 1024u * 1024u;

// The macro a payload holds, as a new object; nullptr when the payload is not a macro.
// Never throws.
std::shared_ptr<Macro> macroFromDropPayload(std::string_view bytes);

// Appends a dropped macro (a new object no document holds) to the end of the configuration's
// user macros, as one undo step. The macro becomes a user macro: a built-in one loses its
// dictionary key. Where its id, or the id of one of its steps, is already used by a macro of
// the configuration, it gets a fresh one, so dropping the same macro twice gives two macros.
void addDroppedMacro(Configuration& configuration, const std::shared_ptr<Macro>& macro);

} // namespace kq
