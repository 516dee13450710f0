#include "keycodes/SpokenNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace kq {
namespace {

struct Spoken {
    std::string_view symbol;
    std::string_view name;
    // Several keys draw this symbol: each is named by its key code's member instead.
    bool shared = false;
};

// Every symbol a key, a cell, a step or a button of the editor draws.
// clang-format off
constexpr std::array kSpoken{
    Spoken{"command", "Command"},
    Spoken{"option", "Option"},
    Spoken{"control", "Control"},
    Spoken{"shift", "Shift"},
    Spoken{"capslock", "Caps Lock"},
    Spoken{"globe", "Fn"},
    Spoken{"return", "Return"},
    Spoken{"escape", "Escape"},
    Spoken{"delete.left", "Delete"},
    Spoken{"delete.right", "Forward Delete"},
    Spoken{"arrow.right.to.line", "Tab"},
    Spoken{"projective", "Enter"},
    Spoken{"arrowtriangle.up.fill", "Up Arrow"},
    Spoken{"arrowtriangle.down.fill", "Down Arrow"},
    Spoken{"arrowtriangle.left.fill", "Left Arrow"},
    Spoken{"arrowtriangle.right.fill", "Right Arrow"},
    Spoken{"arrow.up", "Page Up"},
    Spoken{"arrow.down", "Page Down"},
    Spoken{"arrow.right", "Next"},
    Spoken{"arrow.up.to.line", "Home"},
    Spoken{"arrow.down.to.line", "End"},
    Spoken{"backward", "Rewind"},
    Spoken{"forward", "Fast Forward"},
    Spoken{"playpause", "Play or Pause"},
    Spoken{"speaker.slash", "Mute"},
    Spoken{"speaker.wave.1", "Volume Down"},
    Spoken{"speaker.wave.3", "Volume Up"},
    Spoken{"lock", "Lock"},
    Spoken{"eject", "Eject"},
    Spoken{"sun.min.fill", "Brightness Down", true},
    Spoken{"sun.max.fill", "Brightness Up", true},
    Spoken{"light.min", "Keyboard Light Down", true},
    Spoken{"light.max", "Keyboard Light Up", true},
    Spoken{"rectangle.3.group", "Mission Control"},
    Spoken{"magnifyingglass", "Spotlight"},
    Spoken{"microphone", "Dictation"},
    Spoken{"square.grid.3x2", "Launchpad", true},
    Spoken{"printer", "Print Screen"},
    Spoken{"text.insert", "Insert"},
    Spoken{"filemenu.and.selection", "Application"},
    Spoken{"questionmark.circle", "Help"},
    Spoken{"power", "Power"},
    Spoken{"square.dotted", "Disabled"},
    Spoken{"1.square", "Layer 1"},
    Spoken{"2.square", "Layer 2"},
    Spoken{"3.square", "Layer 3"},
    Spoken{"4.square", "Layer 4"},
    Spoken{"5.square", "Layer 5"},
    Spoken{"6.square", "Layer 6"},
    Spoken{"7.square", "Layer 7"},
    Spoken{"8.square", "Layer 8"},
    Spoken{"cursorarrow.motionlines", "Pointer Move", true},
    Spoken{"hand.point.up.left.and.text", "Scroll", true},
    Spoken{"tachometer", "Pointer Speed", true},
    Spoken{"cursorarrow.click.2", "Double Click", true},
    Spoken{"dot.scope.display", "Pointer Position", true},
    Spoken{"powersleep", "Sleep"},
    Spoken{"plus", "Add"},
    Spoken{"minus", "Remove"},
    Spoken{"plus.circle.fill", "Add"},
    Spoken{"xmark.circle", "Clear"},
    Spoken{"xmark.circle.fill", "Clear"},
    Spoken{"gear", "Settings"},
    Spoken{"trash", "Delete"},
    Spoken{"questionmark", "Help"},
    Spoken{"exclamationmark.triangle.fill", "Warning"},
    Spoken{"square.and.arrow.up", "Export"},
    Spoken{"square.and.arrow.down", "Import"},
    Spoken{"sidebar.right", "Inspector"},
    Spoken{"document.badge.gearshape", "Configuration"},
};
// clang-format on

const Spoken* find(std::string_view symbol) {
    const auto* found = std::ranges::find(kSpoken, symbol, &Spoken::symbol);
    return found == kSpoken.end() ? nullptr : found;
}

// "set_mouse_cursor_position" or "a.b.fill" as words: "Set mouse cursor position", "A b".
std::string words(std::string_view name, char separator) {
    std::string out;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find(separator, start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view word = name.substr(start, end - start);
        // Drawing styles and the platform's prefix name nothing a person says.
        if (!word.empty() && word != "fill" && word != "CGEvent") {
            if (!out.empty()) out += ' ';
            out += word;
        }
        start = end + 1;
    }
    if (!out.empty()) out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A key code's member as a person says it: its words, a number apart from the word it counts
// ("button4" is "Button 4", "lang1" "Language 1", "layer1_on" "Layer 1 on"), a speed factor as a
// number ("speed_multiplier0125" is "Speed multiplier 0.125").
std::string memberInWords(std::string_view member) {
    // A member whose words are not what a person says.
    if (member == "keypad_qual_sign_as400") return "Keypad equal sign (AS/400)";
    constexpr std::string_view speed = "speed_multiplier";
    if (startsWith(member, speed) && member.size() > speed.size()) {
        const std::string_view factor = member.substr(speed.size());
        return "Speed multiplier " + (factor[0] == '0' ? "0." + std::string(factor.substr(1)) : std::string(factor));
    }
    std::string apart;
    for (std::size_t i = 0; i < member.size(); ++i) {
        if (i > 0 && isDigit(member[i]) && !isDigit(member[i - 1]) && member[i - 1] != '_') apart += '_';
        apart += member[i];
    }
    std::string said = words(apart, '_');
    constexpr std::string_view lang = "Lang ";
    if (startsWith(said, lang)) said = "Language " + said.substr(lang.size());
    return said;
}

// A legend that is the member itself ("button4") or that several keys show alike ("ON" on every
// layer's switch): the member says which key it is.
bool legendIsNoName(std::string_view display, bool isSymbol, std::string_view member) {
    if (isSymbol || member.empty()) return false;
    if (display == member) return true;
    // The member in words as it stands ("keypad qual sign as400").
    std::string joined(display);
    std::ranges::replace(joined, ' ', '_');
    if (joined == member) return true;
    return (display == "ON" || display == "OFF") && startsWith(member, "layer");
}

bool says(std::string_view name, std::string_view word) { return name.find(word) != std::string_view::npos; }

} // namespace

std::string spokenMemberName(std::string_view member) { return memberInWords(member); }

std::string spokenSymbolName(std::string_view symbol) {
    if (const Spoken* spoken = find(symbol)) return std::string(spoken->name);
    return words(symbol, '.');
}

bool hasSpokenSymbolName(std::string_view symbol) { return find(symbol) != nullptr; }

std::string spokenLegend(std::string_view display, bool isSymbol) {
    if (isSymbol) return spokenSymbolName(display);
    if (display == "\u2423") return "Space";
    return std::string(display);
}

std::string spokenKeyName(std::string_view display, bool isSymbol, std::string_view member) {
    if (isSymbol && !member.empty())
        if (const Spoken* spoken = find(display); spoken && spoken->shared) return memberInWords(member);
    if (legendIsNoName(display, isSymbol, member)) return memberInWords(member);
    std::string name = spokenLegend(display, isSymbol);
    if (name.empty() && !member.empty()) return memberInWords(member);
    const std::pair<std::string_view, std::string_view> twins[] = {
        {"left_", "Left "}, {"right_", "Right "}, {"keypad_", "Keypad "}};
    for (const auto& [prefix, said] : twins)
        if (startsWith(member, prefix) && !says(name, said.substr(0, said.size() - 1))) return std::string(said) + name;
    return name;
}

} // namespace kq
