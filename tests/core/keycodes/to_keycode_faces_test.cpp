/*
 * Checks what each target key shows on its keytop and which Karabiner-Elements event it sends, for
 * the regions JIS, ANSI and ISO. The whole catalogue is compared with a golden table, selected
 * keys are spelt out as edge cases, and the events are checked against reference data for accepted
 * names and shapes. The tests share one list of all target keys, including the "not customized"
 * one, which has a keytop but no event. Some event values are plain names and others are JSON
 * text, and the two are checked in different ways.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../GoldenFile.h"
#include "keycodes/KeycodeRegion.h"
#include "keycodes/ToKeycode.h"
#include "ModifiersText.h"
#include "ke_event_names.h"
#include "keycodes/Layer.h"

using namespace kq;

namespace {

using Type = KarabinerEventType;

// Puts the "not customized" key in front of the 363 from allKeys(), giving 364. The golden table
// follows this order, so changing it changes the file.
std::vector<ToKeycode> everyTargetKey() {
    std::vector<ToKeycode> keys{ToKeycode::notCustomized()};
    for (const auto& key : ToKeycode::allKeys()) keys.push_back(key);
    return keys;
}

// For these three types the event's value is the text of a JSON object; for the rest it is a plain
// name to look up. A new type with an object value must be added here, or its value would be
// looked up as a name.
bool carriesJsonObject(Type type) {
    return type == Type::set_variable || type == Type::mouse_key || type == Type::software_function;
}

// ---------------------------------------------------------------------------------------------
// Golden table: one line per key and region, so that every keytop and event can be read and
// checked against the catalogue's tables. Run with KEYQUILT_REGENERATE_GOLDEN=1 to rewrite it.

std::vector<std::string> faceGoldenLines() {
    // The columns here must match the order in which each line is put together below. This header
    // counts as a line in the size check.
    std::vector<std::string> lines{"# category\tmember\tregion\tdisplay\tkind\tevent type\tvalue\timplied modifiers"};
    for (const auto& key : everyTargetKey()) {
        // The region is the inner loop, so the three lines of a key stand together and regional
        // differences are easy to compare.
        for (auto region : kAllKeycodeRegions) {
            const DisplayInfo shown = key.displayInfo(region);
            const auto event = key.karabinerEvent(region);
            std::string line;
            line += std::string(key.categoryKey()) + '\t' + std::string(key.rawValue()) + '\t';
            line += std::string(rawValue(region)) + '\t';
            line += std::string(shown.display) + '\t' + (shown.isSFSymbol ? "symbol" : "text") + '\t';
            // A key without an event still fills the last three columns, with "none" and two
            // dashes, so every row has eight. An event without modifiers also shows a dash in the
            // last column.
            if (event)
                line += std::string(text(event->type)) + '\t' + std::string(event->value) + '\t' +
                        test::modifiersText(event->modifiers, '+', "-");
            else line += "none\t-\t-";
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

TEST(ToKeycodeFaces, MatchGoldenTable) {
    const auto actual = faceGoldenLines();
    // One header plus 364 keys in three regions makes 1093 lines. Checking this first reports a
    // changed key count as a plain number before the file is compared.
    ASSERT_EQ(actual.size(), 1u + 364u * 3u);
    EXPECT_TRUE(
        test::matchesGoldenFile(test::joinedLines(actual), KEYQUILT_TEST_DATA "/keycodes/to_keycodes_golden.tsv"));
}

// ---------------------------------------------------------------------------------------------
// The catalogue's own edge cases, one row each.

enum class Regions { all, jis, ansi, iso, ansiAndIso, jisAndAnsi };

// Expands a row's region choice into the regions to test. One row can then cover several regions
// that share a result, such as ANSI and ISO for most shifted symbols.
std::vector<KeycodeRegion> regionsOf(Regions r) {
    switch (r) {
    case Regions::all: return {KeycodeRegion::JIS, KeycodeRegion::ANSI, KeycodeRegion::ISO};
    case Regions::jis: return {KeycodeRegion::JIS};
    case Regions::ansi: return {KeycodeRegion::ANSI};
    case Regions::iso: return {KeycodeRegion::ISO};
    case Regions::ansiAndIso: return {KeycodeRegion::ANSI, KeycodeRegion::ISO};
    case Regions::jisAndAnsi: return {KeycodeRegion::JIS, KeycodeRegion::ANSI};
    }
    // No enumerator gets here, since each case returns. An empty list would make the edge case
    // test check nothing, so a new enumerator needs its own case.
    return {};
}

// One key with the keytop, the event or the absence of an event expected in the chosen regions.
// Fields left empty are not checked, so a row can deal with a single aspect.
struct EdgeCase {
    const char* name;
    ToKeycode key;
    Regions regions = Regions::all;
    std::optional<DisplayInfo> display{};  // checked when set
    std::optional<KarabinerEvent> event{}; // checked when set
    // Needed because an empty event field means "not checked". A row sets this to demand that the
    // key sends nothing.
    bool noEvent = false;
};

// The flag tells a symbol image's name from literal text: sym("3.square") stands for a picture,
// txt("ON") for the letters themselves.
constexpr DisplayInfo sym(std::string_view s) { return {s, true}; }
constexpr DisplayInfo txt(std::string_view s) { return {s, false}; }
// The modifiers that an event brings along to type its character. Flags not named here stay at
// their defaults, and the comparison covers the whole struct.
constexpr ImpliedModifiers kShift{.shift = true};
constexpr ImpliedModifiers kOption{.option = true};
constexpr ImpliedModifiers kShiftOption{.shift = true, .option = true};

using TK = ToKeycode;

// Rows pair a key with the physical key that types it in a region. For example, equal_sign is sent
// as "hyphen" with shift on JIS but as "equal_sign" with no modifier on ANSI and ISO. Where a
// key's stored spelling differs from the name Karabiner-Elements uses, the event value has the
// latter: volume_incremnt is sent as "volume_increment". Texts of JSON events are compared
// character by character here, spaces included.
const EdgeCase kEdgeCases[] = {
    // Keytops.
    {"NotCustomizedShowsNone", TK::notCustomized(), Regions::all, txt("none")},
    {"VkNoneShowsDottedSquare", TK::DisableThisKey::vk_none, Regions::all, sym("square.dotted")},
    {"Layer3ShowsSquaredDigit", TK::LayerKeys::layer3, Regions::all, sym("3.square")},
    {"Layer3OnShowsOn", TK::LayerKeys::layer3_on, Regions::all, txt("ON")},
    {"Layer7OnShowsOn", TK::LayerKeys::layer7_on, Regions::all, txt("ON")},
    {"LetterQ", LetterKeys::q, Regions::all, txt("Q")},
    {"F12", TK::FunctionKeys::f12, Regions::all, txt("F12")},
    {"Button3IsMiddleClick", MouseButtons::button3, Regions::all, txt("M click")},
    {"Button4ShowsRawValue", MouseButtons::button4, Regions::all, txt("button4")},
    {"PlainSectionShowsSection", TK::ControlsAndSymbols::section, Regions::all, txt("§")},
    {"OptionSectionShowsSection", TK::OptionSymbols::section, Regions::all, txt("§")},
    {"PlainGraveAccent", TK::ControlsAndSymbols::grave_accent, Regions::all, txt("`")},
    {"OptionGraveAccentOnDottedCircle", TK::OptionSymbols::grave_accent, Regions::all, txt("\u25CC\u0300")},
    {"DashboardImage", TK::MediaControls::dashboard, Regions::all, sym("square.grid.3x2")},
    {"LaunchpadSharesDashboardImage", TK::MediaControls::launchpad, Regions::all, sym("square.grid.3x2")},
    {"BrightnessDownImage", TK::MediaControls::brightness_down, Regions::all, sym("sun.min.fill")},
    {"DisplayBrightnessDecrementSharesIt", TK::MediaControls::display_brightness_decrement, Regions::all,
     sym("sun.min.fill")},
    // The increment brightens and shows "max", the decrement "min", like the media keys.
    // The two are crossed over, the same way in the target palette's "Others" section.
    {"IlluminationIncrementShowsMin", TK::Others::illumination_increment, Regions::all, sym("light.min")},
    {"IlluminationDecrementShowsMax", TK::Others::illumination_decrement, Regions::all, sym("light.max")},
    {"IlluminationUpShowsMax", TK::MediaControls::illumination_up, Regions::all, sym("light.max")},
    {"ExposeDesktopLabelKeptAsWritten", TK::Others::expose_desktop, Regions::all, txt("expose desctop")},
    {"PresentationAppLabelKeptAsWritten", TK::ApplicationLaunchKeys::al_presentation_app, Regions::all, txt("Kenote")},

    // Events.
    {"NotCustomizedHasNoEvent", TK::notCustomized(), Regions::all, {}, {}, true},
    {"VkNone", TK::DisableThisKey::vk_none, Regions::all, {}, KarabinerEvent{Type::key_code, "vk_none", {}}},
    {"EqualSignJis",
     TK::ControlsAndSymbols::equal_sign,
     Regions::jis,
     {},
     KarabinerEvent{Type::key_code, "hyphen", kShift}},
    {"EqualSignElsewhere",
     TK::ControlsAndSymbols::equal_sign,
     Regions::ansiAndIso,
     {},
     KarabinerEvent{Type::key_code, "equal_sign", {}}},
    {"ColonJis", TK::ShiftSymbols::colon, Regions::jis, {}, KarabinerEvent{Type::key_code, "quote", {}}},
    {"ColonElsewhere",
     TK::ShiftSymbols::colon,
     Regions::ansiAndIso,
     {},
     KarabinerEvent{Type::key_code, "semicolon", kShift}},
    {"CommercialAtJis",
     TK::ShiftSymbols::commercial_at,
     Regions::jis,
     {},
     KarabinerEvent{Type::key_code, "open_bracket", {}}},
    {"CommercialAtElsewhere",
     TK::ShiftSymbols::commercial_at,
     Regions::ansiAndIso,
     {},
     KarabinerEvent{Type::key_code, "2", kShift}},
    // On a JIS keyboard "*" is shift on the ":" key (quote), and shift+7 types the apostrophe.
    {"AsteriskJis", TK::ShiftSymbols::asterisk, Regions::jis, {}, KarabinerEvent{Type::key_code, "quote", kShift}},
    {"AsteriskElsewhere",
     TK::ShiftSymbols::asterisk,
     Regions::ansiAndIso,
     {},
     KarabinerEvent{Type::key_code, "8", kShift}},
    {"SingleQuotationJis",
     TK::ControlsAndSymbols::single_quotation,
     Regions::jis,
     {},
     KarabinerEvent{Type::key_code, "7", kShift}},
    {"SingleQuotationElsewhere",
     TK::ControlsAndSymbols::single_quotation,
     Regions::ansiAndIso,
     {},
     KarabinerEvent{Type::key_code, "quote", {}}},
    {"OnlyGraveAccentAnsiHasNoModifier",
     TK::ShiftOptionSymbols::only_grave_accent,
     Regions::ansi,
     {},
     KarabinerEvent{Type::key_code, "grave_accent_and_tilde", {}}},
    {"OnlyGraveAccentJis",
     TK::ShiftOptionSymbols::only_grave_accent,
     Regions::jis,
     {},
     KarabinerEvent{Type::key_code, "international1", kShiftOption}},
    {"OnlyGraveAccentIso",
     TK::ShiftOptionSymbols::only_grave_accent,
     Regions::iso,
     {},
     KarabinerEvent{Type::key_code, "non_us_backslash", kShiftOption}},
    {"OptionSection", TK::OptionSymbols::section, Regions::all, {}, KarabinerEvent{Type::key_code, "6", kOption}},
    {"PlainSectionJisAnsi",
     TK::ControlsAndSymbols::section,
     Regions::jisAndAnsi,
     {},
     KarabinerEvent{Type::key_code, "non_us_backslash", {}}},
    {"PlainSectionIso",
     TK::ControlsAndSymbols::section,
     Regions::iso,
     {},
     KarabinerEvent{Type::key_code, "grave_accent_and_tilde", {}}},
    {"Layer8Off",
     TK::LayerKeys::layer8_off,
     Regions::all,
     {},
     KarabinerEvent{Type::set_variable, "{\"name\": \"layer8\",\"value\": false}", {}}},
    {"ScrollLeft",
     TK::MouseKeys::scroll_left,
     Regions::all,
     {},
     KarabinerEvent{Type::mouse_key, "{ \"horizontal_wheel\": 32 }", {}}},
    {"ScrollRight",
     TK::MouseKeys::scroll_right,
     Regions::all,
     {},
     KarabinerEvent{Type::mouse_key, "{ \"horizontal_wheel\": -32 }", {}}},
    {"VolumeIncremntSentAsVolumeIncrement",
     TK::MediaControls::volume_incremnt,
     Regions::all,
     {},
     KarabinerEvent{Type::consumer_key_code, "volume_increment", {}}},
    {"DictionalrySentAsDictionary",
     TK::ApplicationLaunchKeys::al_dictionalry,
     Regions::all,
     {},
     KarabinerEvent{Type::consumer_key_code, "al_dictionary", {}}},
    {"KeyboardFnIsTopCaseKey",
     ModifierKeys::keyboard_fn,
     Regions::all,
     {},
     KarabinerEvent{Type::apple_vendor_top_case_key_code, "keyboard_fn", {}}},
    // Names that Karabiner-Elements accepts only under these event keys.
    {"ScanPreviousTrackIsConsumerKey",
     TK::MediaControls::scan_previous_track,
     Regions::all,
     {},
     KarabinerEvent{Type::consumer_key_code, "scan_previous_track", {}}},
    {"ScanNextTrackIsConsumerKey",
     TK::MediaControls::scan_next_track,
     Regions::all,
     {},
     KarabinerEvent{Type::consumer_key_code, "scan_next_track", {}}},
    {"IlluminationIncrementIsKeyCode",
     TK::Others::illumination_increment,
     Regions::all,
     {},
     KarabinerEvent{Type::key_code, "illumination_increment", {}}},
    {"IlluminationDecrementIsKeyCode",
     TK::Others::illumination_decrement,
     Regions::all,
     {},
     KarabinerEvent{Type::key_code, "illumination_decrement", {}}},
};

class ToKeycodeEdgeCase : public testing::TestWithParam<EdgeCase> {};

// Runs one row in each of its regions and checks only the fields that the row sets.
TEST_P(ToKeycodeEdgeCase, GivesItsKeytopAndEvent) {
    const EdgeCase& c = GetParam();
    for (auto region : regionsOf(c.regions)) {
        // Adds the region to failure messages, since one row may cover three of them.
        SCOPED_TRACE(std::string(rawValue(region)));
        if (c.display) {
            EXPECT_EQ(c.key.displayInfo(region).display, c.display->display);
            EXPECT_EQ(c.key.displayInfo(region).isSFSymbol, c.display->isSFSymbol);
        }
        if (c.noEvent) {
            EXPECT_FALSE(c.key.karabinerEvent(region).has_value());
        }
        if (c.event) {
            const auto event = c.key.karabinerEvent(region);
            // Must be an assertion that stops the test, because the lines below read through the
            // optional.
            ASSERT_TRUE(event.has_value());
            // Comparing the texts instead of the enum values makes a failure show readable event
            // names.
            EXPECT_EQ(text(event->type), text(c.event->type));
            EXPECT_EQ(event->value, c.event->value);
            // The whole set is compared, so a superfluous modifier fails as well as a missing one.
            EXPECT_EQ(event->modifiers, c.event->modifiers);
        }
    }
}

// The row's name becomes part of the test's name. GoogleTest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Catalogue, ToKeycodeEdgeCase, testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Every event that the catalogue writes must be one that Karabiner-Elements accepts.

std::vector<nlohmann::json> referenceObjects(std::string_view eventKey) {
    // The path is made by joining adjacent string literals, so KEYQUILT_TEST_DATA must be defined
    // as a quoted string. If the file cannot be opened, parsing the empty stream throws and the
    // calling test fails.
    std::ifstream in(KEYQUILT_TEST_DATA "/karabiner/keyquilt-shapes/catalog-mouse-and-software-objects.json");
    const auto doc = nlohmann::json::parse(in);
    // Collects the objects in document order. The caller matches them to enum members by position,
    // so this order matters.
    std::vector<nlohmann::json> out;
    for (const auto& rule : doc.at("rules"))
        for (const auto& manipulator : rule.at("manipulators"))
            for (const auto& to : manipulator.at("to"))
                if (to.contains(eventKey)) out.push_back(to.at(eventKey));
    return out;
}

// Walks every key in every region and picks the check by event type: object values must parse,
// plain names must be on the list that Karabiner-Elements accepts for the "to" side under that
// event key.
TEST(ToKeycodeFaces, EveryEventIsAcceptedByKarabinerElements) {
    const auto& names = test::KeEventNames::load();
    for (const auto& key : everyTargetKey()) {
        for (auto region : kAllKeycodeRegions) {
            SCOPED_TRACE(std::string(key.categoryKey()) + "." + std::string(key.rawValue()) + " " +
                         std::string(rawValue(region)));
            const auto event = key.karabinerEvent(region);
            // The only key that may have no event. It is handled before the assertion below, which
            // requires one from all others.
            if (key.isNotCustomized()) {
                EXPECT_FALSE(event.has_value());
                continue;
            }
            ASSERT_TRUE(event.has_value());
            // No target key may use this type, although the enum has it.
            EXPECT_NE(event->type, Type::generic_desktop);
            // Target events may imply shift and option only. A key that came to need another
            // modifier would have to change this rule.
            EXPECT_FALSE(event->modifiers.command || event->modifiers.control || event->modifiers.fn);
            if (carriesJsonObject(event->type)) {
                // With exceptions switched off, invalid text gives a discarded value, which is no
                // object. The expectation then fails with the text shown, and the loop carries on
                // with the other keys.
                const auto parsed = nlohmann::json::parse(event->value, nullptr, false);
                EXPECT_TRUE(parsed.is_object()) << event->value;
            } else {
                // A name is accepted for its event key, not by itself, so a valid name filed under
                // the wrong type fails too.
                EXPECT_TRUE(names.accepts(test::KeEventNames::Direction::to, text(event->type), event->value))
                    << text(event->type) << ": " << event->value;
            }
        }
    }
}

// The region changes what a key sends but not what it shows. JIS serves as the reference, so two
// comparisons are enough to show that all three agree.
TEST(ToKeycodeFaces, KeytopsAreNonEmptyAndIndependentOfRegion) {
    for (const auto& key : everyTargetKey()) {
        const DisplayInfo jis = key.displayInfo(KeycodeRegion::JIS);
        EXPECT_FALSE(jis.display.empty()) << key.rawValue();
        EXPECT_EQ(key.displayInfo(KeycodeRegion::ANSI), jis) << key.rawValue();
        EXPECT_EQ(key.displayInfo(KeycodeRegion::ISO), jis) << key.rawValue();
    }
}

// Checks the content of the object events, where the test above only checks that they are objects.
// The n-th reference object belongs to the n-th enum member, so the reference file has to follow
// the declaration order.
TEST(ToKeycodeFaces, MouseAndSoftwareObjectsMatchAcceptedShapes) {
    const auto mouse = referenceObjects("mouse_key");
    const auto software = referenceObjects("software_function");
    // The sizes must match before the loops start, because they index these vectors by member
    // value. It also catches a member added without a reference object.
    ASSERT_EQ(mouse.size(), memberCount<ToKeycode::MouseKeys>());
    ASSERT_EQ(software.size(), memberCount<ToKeycode::SoftwareFunction>());
    for (auto region : kAllKeycodeRegions) {
        for (auto m : allMembers<ToKeycode::MouseKeys>()) {
            const auto event = ToKeycode(m).karabinerEvent(region);
            // The event is tested for presence before its type is read, and the assertion stops
            // the test before the value is used.
            ASSERT_TRUE(event && event->type == Type::mouse_key);
            // Parsed values are compared, so spacing and the order of the keys in the event's text
            // do not matter.
            EXPECT_EQ(nlohmann::json::parse(event->value), mouse[static_cast<std::size_t>(m)]) << rawValue(m);
        }
        for (auto m : allMembers<ToKeycode::SoftwareFunction>()) {
            const auto event = ToKeycode(m).karabinerEvent(region);
            ASSERT_TRUE(event && event->type == Type::software_function);
            EXPECT_EQ(nlohmann::json::parse(event->value), software[static_cast<std::size_t>(m)]) << rawValue(m);
        }
    }
}

// Builds the object each layer key should send from the member's own text and number, then
// compares it with the parsed event. For layer8_off that is name "layer8" with value false; for
// layer3_on, name "layer3" with value true.
TEST(ToKeycodeFaces, LayerKeysSetTheirLayerVariable) {
    for (auto m : allMembers<ToKeycode::LayerKeys>()) {
        const ToKeycode key = m;
        // One region is enough to derive the rule; the golden table covers the events of the other
        // two.
        const auto event = key.karabinerEvent(KeycodeRegion::ANSI);
        ASSERT_TRUE(event && event->type == Type::set_variable);
        const auto parsed = nlohmann::json::parse(event->value);
        // Layer values count from 1, so the number can be appended directly: layer5_off gives
        // "layer5". The optional may be read unchecked because every member here is a layer key.
        const std::string layer = "layer" + std::to_string(static_cast<int>(*key.layerKeyNumber()));
        const std::string_view raw = rawValue(m);
        // Both the plain and the "_on" member set the variable to true; only the "_off" suffix
        // gives false.
        nlohmann::json expected = {{"name", layer}, {"value", !raw.ends_with("_off")}};
        // A plain layer key holds the layer only while pressed.
        if (raw == layer) expected["key_up_value"] = false;
        // The whole object is compared, so a "key_up_value" on an "_on" or "_off" key would fail.
        // Those keys must leave the variable as set when they are released.
        EXPECT_EQ(parsed, expected) << raw;
    }
}

} // namespace
