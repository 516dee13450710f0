#pragma once

// The implied modifiers of an event as a column of a golden table.

#include <string>
#include <string_view>

#include "keycodes/KeycodePresentation.h"

namespace kq::test {

// The names in the order shift, command, option, control, fn, joined by `separator`; `none` when
// no modifier is implied.
inline std::string modifiersText(const ImpliedModifiers& m, char separator, std::string_view none) {
    std::string out;
    auto add = [&](bool on, const char* name) {
        if (!on) return;
        if (!out.empty()) out += separator;
        out += name;
    };
    add(m.shift, "shift");
    add(m.command, "command");
    add(m.option, "option");
    add(m.control, "control");
    add(m.fn, "fn");
    return out.empty() ? std::string(none) : out;
}

} // namespace kq::test
