#pragma once

// The texts of palette cells that do not come from a table: labels made from case names, the
// tooltip that names a key code, and the search test of the all-keys palettes.

#include <optional>
#include <string>
#include <string_view>

#include "keycodes/FromKeycode.h"
#include "keycodes/ToKeycode.h"

namespace kq {

// Every "_" replaced by one blank; nothing else changes (no capitals, no trimming).
std::string blanksForUnderscores(std::string_view caseName);

// A key code as the tooltip names it: category, "(", "Keyquilt.", the enumeration that declares
// the member (nested names joined by dots), ".", the member, ")". For example
// "modifier_keys(Keyquilt.ModifierKeys.left_shift)" and
// "controls_and_symbols(Keyquilt.FromKeycode.ControlsAndSymbols.spacebar)".
std::string textualForm(const FromKeycode& key);
std::string textualForm(const ToKeycode& key);

// A cell's tooltip: its help text when it has one (an empty one too), else "keycode: " and the
// output's textual form.
std::string cellToolTip(const std::optional<std::string>& helpText, const FromKeycode& output);
std::string cellToolTip(const std::optional<std::string>& helpText, const ToKeycode& output);

// Whether `text` contains `search`, ignoring letter case (Basic and Latin-1 letters, Greek, Cyrillic and full-width
// Latin letters are folded; everything else compares as is). An empty search is contained in
// every text; a search of blanks is a search like any other.
bool containsIgnoringCase(std::string_view text, std::string_view search);

} // namespace kq
