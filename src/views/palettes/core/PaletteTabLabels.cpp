/*
 * Maps each palette tab to its fixed display text through one overload per tab enumeration,
 * returning views of string literals that stay valid for the whole run.
 */
#include "views/palettes/core/PaletteTabLabels.h"

namespace kq {

std::string_view label(FromTab tab) {
    switch (tab) {
    case FromTab::qwertyKeyboard: return "QWERTY";
    case FromTab::modifiers: return "Modifiers";
    case FromTab::controls: return "Controls";
    case FromTab::symbols: return "Symbols";
    case FromTab::mouse: return "Mouse";
    case FromTab::all: return "All";
    }
    // Reached when the value matches no case, and gives an empty view. The switch has no default,
    // so compilers can warn when a newly added tab lacks a label.
    return {};
}

std::string_view label(ToTab tab) {
    switch (tab) {
    case ToTab::qwertyKeyboard: return "QWERTY";
    case ToTab::layerAndModifierKeys: return "Layer and Modifiers";
    case ToTab::controls: return "Contorols";
    case ToTab::symbols: return "Symbols";
    case ToTab::mouse: return "Mouse";
    case ToTab::all: return "All";
    }
    return {};
}

std::string_view label(CustomOrMacroTab tab) {
    switch (tab) {
    case CustomOrMacroTab::macro: return "Macro";
    case CustomOrMacroTab::customizeKey: return "Single Keycode";
    }
    return {};
}

std::string_view label(MacroTab tab) {
    switch (tab) {
    case MacroTab::userMacro: return "user Macro";
    case MacroTab::storedMacro: return "Stored Macro";
    }
    return {};
}

} // namespace kq
