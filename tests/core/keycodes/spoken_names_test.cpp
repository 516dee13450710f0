#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "keycodes/FromKeycode.h"
#include "keycodes/KeycodeRegion.h"
#include "keycodes/SpokenNames.h"
#include "keycodes/ToKeycode.h"

using namespace kq;

namespace {

// A name that is an identifier rather than words: dotted like a symbol image's, joined by
// underscores like a key code's member, or a lower-case word with a number glued on ("button4").
bool soundsLikeAnIdentifier(const std::string& name) {
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        const auto next = static_cast<unsigned char>(name[i + 1]);
        if ((name[i] == '.' || name[i] == '_') && std::isalpha(next)) return true;
        if (std::islower(static_cast<unsigned char>(name[i])) && std::isdigit(next)) return true;
    }
    return false;
}

template <class Keycode>
void expectEveryKeySpoken(const std::vector<Keycode>& keys) {
    for (KeycodeRegion region : {KeycodeRegion::JIS, KeycodeRegion::ANSI, KeycodeRegion::ISO}) {
        for (const Keycode& key : keys) {
            const DisplayInfo face = key.displayInfo(region);
            const std::string name = spokenKeyName(face.display, face.isSFSymbol, key.rawValue());
            SCOPED_TRACE(std::string(key.categoryKey()) + "." + std::string(key.rawValue()));
            EXPECT_FALSE(name.empty());
            EXPECT_FALSE(soundsLikeAnIdentifier(name)) << name;
            if (face.isSFSymbol) {
                EXPECT_TRUE(hasSpokenSymbolName(face.display)) << face.display;
            }
        }
    }
}

} // namespace

// The keys a person meets first, named as they say them: symbols by what the key does, twins by
// their side, the space bar's mark as a word.
TEST(SpokenNames, KeysAreNamedAsPeopleSayThem) {
    struct Case {
        std::string_view display;
        bool isSymbol;
        std::string_view member;
        std::string_view spoken;
    };
    const Case cases[] = {
        {"arrow.right.to.line", true, "tab", "Tab"},
        {"delete.left", true, "delete_or_backspace", "Delete"},
        {"arrowtriangle.left.fill", true, "left_arrow", "Left Arrow"},
        {"arrowtriangle.up.fill", true, "up_arrow", "Up Arrow"},
        {"\u2423", false, "spacebar", "Space"},
        {"shift", true, "left_shift", "Left Shift"},
        {"shift", true, "right_shift", "Right Shift"},
        {"command", true, "right_command", "Right Command"},
        {"option", true, "left_option", "Left Option"},
        {"1", false, "keypad_1", "Keypad 1"},
        {"1", false, "1", "1"},
        {"Q", false, "q", "Q"},
        {"1.square", true, "layer1", "Layer 1"},
        {"cursorarrow.motionlines", true, "mouse_up_slow", "Mouse up slow"},
        {"projective", true, "keypad_enter", "Keypad Enter"},
        {"delete.right", true, "delete_forward", "Forward Delete"},
        // Legends that are no names: the key's member says it, a number apart from its word.
        {"ON", false, "layer1_on", "Layer 1 on"},
        {"OFF", false, "layer8_off", "Layer 8 off"},
        {"button4", false, "button4", "Button 4"},
        {"button32", false, "button32", "Button 32"},
        {"lang1", false, "lang1", "Language 1"},
        {"tachometer", true, "speed_multiplier0125", "Speed multiplier 0.125"},
        {"tachometer", true, "speed_multiplier2", "Speed multiplier 2"},
        // A symbol the table lacks is still heard as words, never dotted.
        {"some.new.symbol.fill", true, "", "Some new symbol"},
    };
    for (const Case& c : cases) EXPECT_EQ(spokenKeyName(c.display, c.isSymbol, c.member), c.spoken) << c.display;
}

// Every source and target key of every region: a name in words, each symbol from the table.
TEST(SpokenNames, EveryKeyIsNamedInWords) {
    expectEveryKeySpoken(FromKeycode::allKeys());
    expectEveryKeySpoken(ToKeycode::allKeys());
}
