/*
 * Pins what each source key shows as its keytop and which event key and name it takes in a rule,
 * under each keyboard region. One test writes the whole key catalogue out as a table and compares
 * it with a stored one; a second checks hand-written rows for keys whose answer is easy to get
 * wrong, so regenerating the table cannot silently change those. Two more loop over the catalogue
 * for general rules: no empty text, no implied modifiers, and names found in the
 * Karabiner-Elements list. All of them read the same two calls, displayInfo and karabinerKey.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GoldenFile.h"
#include "keycodes/FromKeycode.h"
#include "ModifiersText.h"
#include "ke_event_names.h"

using namespace kq;

namespace {

using CS = FromKeycode::ControlsAndSymbols;
using MC = FromKeycode::MediaControls;
using AL = FromKeycode::ApplicationLaunchKeys;
using OT = FromKeycode::Others;

// Short names for the regions, so that each row of the edge case table below stays readable.
constexpr auto JIS = KeycodeRegion::JIS;
constexpr auto ANSI = KeycodeRegion::ANSI;
constexpr auto ISO = KeycodeRegion::ISO;

// One line per source key and region, keys in catalogue order, regions in declaration order.
std::vector<std::string> goldenLines() {
    // The header row counts as a line of its own in the size check below. Its eight column names
    // must stay in step with the fields joined for each key.
    std::vector<std::string> lines{"# category\tmember\tregion\tkeytop\tkind\tevent type\tname\timplied modifiers"};
    for (const FromKeycode& key : FromKeycode::allKeys()) {
        for (KeycodeRegion region : kAllKeycodeRegions) {
            const DisplayInfo info = key.displayInfo(region);
            const KarabinerEvent event = key.karabinerKey(region);
            // Every element of the braced list must have the same type for the loop to compile,
            // which is why the symbol/text choice is wrapped in a string_view. Each field is
            // followed by a tab, so the modifiers column can be appended without one and the row
            // has no trailing tab.
            std::string line;
            for (std::string_view field :
                 {key.categoryKey(), key.rawValue(), rawValue(region), info.display,
                  std::string_view(info.isSFSymbol ? "symbol" : "text"), text(event.type), event.value})
                (line += field) += '\t';
            // "none" keeps the last column from being empty; several modifiers would be joined by
            // commas, which cannot be confused with the tabs between columns.
            line += test::modifiersText(event.modifiers, ',', "none");
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

} // namespace

// The whole catalogue is pinned to a reviewed table. After a deliberate change, rewrite it with
// KEYQUILT_REGENERATE_GOLDEN=1 and review the diff.
TEST(FromKeycodePresentation, MatchesGoldenTable) {
    const std::vector<std::string> actual = goldenLines();
    // One header plus 333 keys in 3 regions makes 1000 lines. The assertion ends the test before
    // the golden file is touched, so adding or removing a key means correcting 333 here first,
    // even when regenerating.
    ASSERT_EQ(actual.size(), 1u + 333u * 3u);
    EXPECT_TRUE(
        test::matchesGoldenFile(test::joinedLines(actual), KEYQUILT_TEST_DATA "/keycodes/from_keycodes_golden.tsv"));
}

// One key in one region with the keytop and rule name expected there. The label becomes the end of
// the test's name, so it must be unique and hold only letters, digits and underscores.
struct EdgeCase {
    const char* label;
    FromKeycode key;
    KeycodeRegion region;
    std::string_view display;
    bool isSFSymbol;
    KarabinerEventType type;
    std::string_view name;
};

class FromKeycodeEdgeCase : public testing::TestWithParam<EdgeCase> {};

// Compares whole structs, so a right text with the wrong symbol flag fails, and so does a right
// name under the wrong event key. The empty braces expect no implied modifiers.
TEST_P(FromKeycodeEdgeCase, KeytopAndRuleName) {
    const EdgeCase& c = GetParam();
    EXPECT_EQ(c.key.displayInfo(c.region), (DisplayInfo{c.display, c.isSFSymbol}));
    EXPECT_EQ(c.key.karabinerKey(c.region), (KarabinerEvent{c.type, c.name, {}}));
}

constexpr auto kKeyCode = KarabinerEventType::key_code;
constexpr auto kConsumer = KarabinerEventType::consumer_key_code;
constexpr auto kTopCase = KarabinerEventType::apple_vendor_top_case_key_code;

// The last argument names each test after its label instead of its index, so inserting a row does
// not rename the others. Rows that look alike are here on purpose: "one" and "keypad_1" both show
// 1 but differ in rule name, and the "[" key is close_bracket under JIS but open_bracket under
// ANSI.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, FromKeycodeEdgeCase,
    testing::Values(
        // Yen key: keytop and name follow the region.
        EdgeCase{"yen_JIS", CS::backslash_or_yen, JIS, "\u00A5", false, kKeyCode, "international3"},
        EdgeCase{"yen_ANSI", CS::backslash_or_yen, ANSI, "\\", false, kKeyCode, "backslash"},
        EdgeCase{"yen_ISO", CS::backslash_or_yen, ISO, "\\", false, kKeyCode, "backslash"},
        // Grave accent and section swap names under ISO; keytops stay.
        EdgeCase{"grave_JIS", CS::grave_accent, JIS, "`", false, kKeyCode, "grave_accent_and_tilde"},
        EdgeCase{"grave_ANSI", CS::grave_accent, ANSI, "`", false, kKeyCode, "grave_accent_and_tilde"},
        EdgeCase{"grave_ISO", CS::grave_accent, ISO, "`", false, kKeyCode, "non_us_backslash"},
        EdgeCase{"section_JIS", CS::section, JIS, "\u00A7", false, kKeyCode, "non_us_backslash"},
        EdgeCase{"section_ANSI", CS::section, ANSI, "\u00A7", false, kKeyCode, "non_us_backslash"},
        EdgeCase{"section_ISO", CS::section, ISO, "\u00A7", false, kKeyCode, "grave_accent_and_tilde"},
        EdgeCase{"open_bracket_JIS", CS::open_square_bracket, JIS, "[", false, kKeyCode, "close_bracket"},
        EdgeCase{"open_bracket_ANSI", CS::open_square_bracket, ANSI, "[", false, kKeyCode, "open_bracket"},
        EdgeCase{"at_ISO", CS::commercial_at_jis, ISO, "@", false, kKeyCode, "open_bracket"},
        EdgeCase{"caret_JIS", CS::equal_sign_or_caret, JIS, "^", false, kKeyCode, "equal_sign"},
        EdgeCase{"colon_JIS", CS::single_quotation_or_colon, JIS, ":", false, kKeyCode, "quote"},
        EdgeCase{"quote_ISO", CS::single_quotation_or_colon, ISO, "'", false, kKeyCode, "quote"},
        // Same name, different event key.
        EdgeCase{"volume_incremnt", MC::volume_incremnt, ANSI, "speaker.wave.3", true, kConsumer, "volume_increment"},
        EdgeCase{"others_volume_increment", OT::volume_increment, ANSI, "volume increment", false, kKeyCode,
                 "volume_increment"},
        EdgeCase{"keyboard_fn", ModifierKeys::keyboard_fn, JIS, "globe", true, kTopCase, "keyboard_fn"},
        EdgeCase{"others_fn", OT::fn, JIS, "fn", false, kKeyCode, "fn"},
        EdgeCase{"one", NumberKeys::one, ANSI, "1", false, kKeyCode, "1"},
        EdgeCase{"keypad_1", KeypadKeys::keypad_1, ANSI, "1", false, kKeyCode, "keypad_1"},
        EdgeCase{"button2", MouseButtons::button2, ISO, "R click", false, KarabinerEventType::pointing_button,
                 "button2"},
        EdgeCase{"digital_wallet", AL::al_digital_wallet, ANSI, "digital wallet", false, kConsumer,
                 "al_digital_wallet"},
        EdgeCase{"dictionary", AL::al_dictionary, ANSI, "Dictio", false, kConsumer, "al_dictionary"},
        EdgeCase{"ac_back", FromKeycode::GenericGUIApplicationControlKeys::ac_back, ANSI, "ac back", false, kConsumer,
                 "ac_back"},
        EdgeCase{"rarely_used_return", OT::rarely_used_return, ANSI, "rarely used return", false, kKeyCode, "return"},
        EdgeCase{"system_sleep", FromKeycode::GenericDesktopKeys::system_sleep, ANSI, "system sleep", false,
                 KarabinerEventType::generic_desktop, "system_sleep"},
        // Karabiner-Elements knows the scan keys only as consumer keys.
        EdgeCase{"scan_previous_track", MC::scan_previous_track, ANSI, "scan prev", false, kConsumer,
                 "scan_previous_track"},
        EdgeCase{"scan_next_track", MC::scan_next_track, JIS, "scan next", false, kConsumer, "scan_next_track"},
        // Misspelt raw values: the label keeps the stored spelling, the rule uses Karabiner-Elements' own.
        EdgeCase{"contacts", AL::al_contacts_or_addres_book, ANSI, "contacts or addres book", false, kConsumer,
                 "al_contacts_or_address_book"},
        EdgeCase{"shopping", AL::al_online_shopping_browser, ANSI, "online shopping browser", false, kConsumer,
                 "al_online_shopping_browswer"},
        EdgeCase{"activity", AL::al_online_activity_browser, ANSI, "online activity browser", false, kConsumer,
                 "al_online_activity_browswer"},
        EdgeCase{"research", AL::al_research_or_search_browser, ANSI, "research or search browser", false, kConsumer,
                 "al_research_or_search_browswer"},
        EdgeCase{"as400", OT::keypad_qual_sign_as400, ISO, "keypad qual sign as400", false, kKeyCode,
                 "keypad_equal_sign_as400"},
        // Karabiner-Elements spells these two like the raw value.
        EdgeCase{"calendar", AL::al_Calendar_Or_Schedule, ANSI, "Calendar Or Schedule", false, kConsumer,
                 "al_Calendar_Or_Schedule"},
        EdgeCase{"grammer", AL::al_grammer_check, ANSI, "grammer check", false, kConsumer, "al_grammer_check"}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.label); });

TEST(FromKeycodePresentation, EveryKeyHasAKeytopAndARuleNameInEveryRegion) {
    for (const FromKeycode& key : FromKeycode::allKeys()) {
        for (KeycodeRegion region : kAllKeycodeRegions) {
            // Puts category, key and region into the message of any failure in this pass, as the
            // expectations themselves do not say which key they were checking.
            SCOPED_TRACE(std::string(key.categoryKey()) + " " + std::string(key.rawValue()) + " " +
                         std::string(rawValue(region)));
            const DisplayInfo info = key.displayInfo(region);
            const KarabinerEvent event = key.karabinerKey(region);
            EXPECT_FALSE(info.display.empty());
            EXPECT_FALSE(event.value.empty());
            // A source key stands for a single physical key, so its event must not bring along a
            // shift or any other modifier.
            EXPECT_EQ(event.modifiers, ImpliedModifiers{});
            // Only keys of the ControlsAndSymbols group enter here. For them the static
            // displayInfo that takes the bare member must agree with the one called on the key, or
            // the same key could show two different keytops.
            if (auto control = key.member<CS>()) {
                EXPECT_EQ(FromKeycode::displayInfo(*control, region), info);
            }
        }
    }
}

// Every name written into a rule's "from" must be one Karabiner-Elements accepts under the event
// key it is written with.
TEST(FromKeycodePresentation, RuleNamesAreKnownToKarabinerElements) {
    const auto& names = test::KeEventNames::load();
    for (const FromKeycode& key : FromKeycode::allKeys()) {
        for (KeycodeRegion region : kAllKeycodeRegions) {
            // The name is checked together with its event key, since volume_increment, for one,
            // appears under consumer_key_code for one key and under key_code for another.
            const KarabinerEvent event = key.karabinerKey(region);
            // An expectation rather than an assertion, so a single run lists all the rejected
            // names, each printed as the JSON pair a rule would hold.
            EXPECT_TRUE(names.accepts(test::KeEventNames::Direction::from, text(event.type), event.value))
                << key.categoryKey() << " " << key.rawValue() << " (" << rawValue(region) << "): {\""
                << text(event.type) << "\": \"" << event.value << "\"}";
        }
    }
}
