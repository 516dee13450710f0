// Tooltips that name a key code, the case-blind search of the all-keys palettes and the labels
// and stored forms of the palette tabs.

#include <gtest/gtest.h>

#include <algorithm>

#include "model/EnumCoding.h"
#include "views/palettes/core/PaletteTabLabels.h"
#include "views/palettes/core/PaletteText.h"
#include "views/palettes/core/SourcePaletteTables.h"

using namespace kq;
using Kind = DecodingError::Kind;

namespace {

using F = FromKeycode;
using T = ToKeycode;

// The expected text joins the category key to the full type path and case name. Neither follows
// from the C++ type name alone: DPad gives D_pad, and ModifierKeys and MouseButtons sit directly
// under Keyquilt, while ControlsAndSymbols, DPad and Others carry FromKeycode and LayerKeys
// carries ToKeycode.
TEST(PaletteText, ToolTips) {
    struct Case {
        std::string got;
        const char* expected;
    } cases[] = {
        {cellToolTip(std::nullopt, F(F::ModifierKeys::left_shift)),
         "keycode: modifier_keys(Keyquilt.ModifierKeys.left_shift)"},
        {cellToolTip(std::nullopt, F(F::ModifierKeys::right_shift)),
         "keycode: modifier_keys(Keyquilt.ModifierKeys.right_shift)"},
        // A category whose enumeration is nested in the key code type.
        {cellToolTip(std::nullopt, F(F::ControlsAndSymbols::spacebar)),
         "keycode: controls_and_symbols(Keyquilt.FromKeycode.ControlsAndSymbols.spacebar)"},
        {cellToolTip(std::nullopt, F(F::DPad::dpad_up)), "keycode: D_pad(Keyquilt.FromKeycode.DPad.dpad_up)"},
        {cellToolTip(std::nullopt, F(F::Others::keypad_qual_sign_as400)),
         "keycode: others(Keyquilt.FromKeycode.Others.keypad_qual_sign_as400)"},
        {cellToolTip(std::nullopt, F(F::MouseButtons::button32)),
         "keycode: mouse_buttons(Keyquilt.MouseButtons.button32)"},
        {cellToolTip(std::nullopt, T(T::LayerKeys::layer1)),
         "keycode: layer_keys(Keyquilt.ToKeycode.LayerKeys.layer1)"},
        // A help text wins, the empty one too.
        {cellToolTip(std::string("Use this"), F(F::ModifierKeys::left_shift)), "Use this"},
        {cellToolTip(std::string(), F(F::ModifierKeys::left_shift)), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

// The search is taken literally, blanks included, so " " is found in "scroll lock" but not in
// "pause", and an empty search matches. Folding has to reach past ASCII: accented Latin, Greek and
// full-width letters match across case. Bytes such as \xff never occur in valid UTF-8, yet they
// must still be compared and found.
TEST(PaletteText, ContainsIgnoringCase) {
    struct Case {
        const char* text;
        const char* search;
        bool found;
    } cases[] = {
        {"scroll lock", "SCROLL LOCK", true},
        {"scroll lock", "Lock", true},
        {"scroll lock", "locks", false},
        {"questionmark.circle", "circle", true},
        {"anything", "", true},
        {"", "a", false},
        {"pause", " ", false},
        {"scroll lock", " ", true},
        {"英数", "数", true},
        {"ÉCRAN", "écran", true},
        {"Ωμέγα", "ΩΜ", true},
        {"ＡＢＣ", "ｂ", true},
        {"=", "^", false},
        {"\xff\xfe", "\xfe", true},
        {"a\xff", "\xff", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(containsIgnoringCase(c.text, c.search), c.found) << '"' << c.text << "\" / \"" << c.search << '"';
}

bool lists(const std::vector<FromKeycode>& keys, FromKeycode key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The filter looks at the label a key shows in the given region, so the same search can list a key
// in one region and drop it in another. A search for "circle" finds help through its image name
// questionmark.circle, which the case name does not contain.
TEST(PaletteText, FilterOfAllSourceKeys) {
    const std::vector<FromKeycode> all = FromKeycode::allKeys();
    // A key added to or removed from the catalogue changes this count; the test stops here, since
    // the checks below take the catalogue as complete.
    ASSERT_EQ(all.size(), 333u);
    // Labelled "^" in JIS and "=" in ANSI and ISO, so its rows show whether the region reaches the
    // label lookup.
    const F caret(F::ControlsAndSymbols::equal_sign_or_caret);
    struct Case {
        const char* search;
        KeycodeRegion region;
        FromKeycode key;
        // The false rows are needed because a filter that returned every key would pass all the
        // true ones.
        bool listed;
    } cases[] = {
        {"SCROLL LOCK", KeycodeRegion::ANSI, F(F::KeysInPCKeyboards::scroll_lock), true},
        {"circle", KeycodeRegion::ANSI, F(F::KeysInPCKeyboards::help), true},
        {"^", KeycodeRegion::JIS, caret, true},
        {"=", KeycodeRegion::JIS, caret, false},
        {"=", KeycodeRegion::ANSI, caret, true},
        {"=", KeycodeRegion::ISO, caret, true},
        {"¥", KeycodeRegion::JIS, F(F::ControlsAndSymbols::backslash_or_yen), true},
        {" ", KeycodeRegion::ANSI, F(F::KeysInPCKeyboards::scroll_lock), true},
        {" ", KeycodeRegion::ANSI, F(F::LetterKeys::a), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lists(filterSourceKeys(all, c.search, c.region), c.key), c.listed) << c.search;

    // Empty: everything in catalogue order, caps lock first and fn last.
    const auto everything = filterSourceKeys(all, "", KeycodeRegion::JIS);
    EXPECT_EQ(everything, all);
    EXPECT_EQ(everything.front(), F(F::ModifierKeys::caps_lock));
    EXPECT_EQ(everything.back(), F(F::Others::fn));
    // A single space keeps only labels with a blank, still in catalogue order.
    const auto spaced = filterSourceKeys(all, " ", KeycodeRegion::ANSI);
    // Without this, a filter that ignored the blank would still pass the order check below, as the
    // whole catalogue is in order.
    EXPECT_LT(spaced.size(), all.size());
    // Ranks each key by its position in all, so a filter that regrouped its matches, say by label,
    // would fail.
    EXPECT_TRUE(std::is_sorted(spaced.begin(), spaced.end(), [&](const F& a, const F& b) {
        return std::find(all.begin(), all.end(), a) < std::find(all.begin(), all.end(), b);
    }));
    // Looks for the blank directly in the label, independently of the search code under test. An
    // empty list would pass this loop, but the scroll_lock row above already requires a match.
    for (const F& key : spaced)
        EXPECT_NE(std::string_view(key.displayInfo(KeycodeRegion::ANSI).display).find(' '), std::string_view::npos);
    // Nothing matches: an empty grid.
    EXPECT_TRUE(filterSourceKeys(all, "no key is called this", KeycodeRegion::ANSI).empty());
}

TEST(PaletteTabs, LabelsInDeclarationOrder) {
    // Generic because each call passes members of a different enumeration. Comparing whole vectors
    // checks the count, order and text of the tabs together.
    auto labels = [](auto cases) {
        std::vector<std::string> out;
        for (auto c : cases) out.emplace_back(label(c));
        return out;
    };
    EXPECT_EQ(labels(allMembers<FromTab>()),
              (std::vector<std::string>{"QWERTY", "Modifiers", "Controls", "Symbols", "Mouse", "All"}));
    EXPECT_EQ(labels(allMembers<ToTab>()),
              (std::vector<std::string>{"QWERTY", "Layer and Modifiers", "Contorols", "Symbols", "Mouse", "All"}));
    EXPECT_EQ(labels(allMembers<CustomOrMacroTab>()), (std::vector<std::string>{"Macro", "Single Keycode"}));
    EXPECT_EQ(labels(allMembers<MacroTab>()), (std::vector<std::string>{"user Macro", "Stored Macro"}));
}

// Reads `json` as E; the case name read, or "fail:<kind>[:<description>]".
template <class E>
std::string read(const char* json, bool keyed) {
    try {
        const Json value = Json::parse(json);
        // The keyed form is an object whose key names the case, as in {"mouse": {}}; the raw form
        // is the bare string. The path plays no part in the result, as the catch below reads only
        // kind and description.
        return std::string(rawValue(keyed ? keyedCaseFromJson<E>(value, CodingPath() / "selections")
                                          : rawValueFromJson<E>(value, CodingPath() / "selections")));
    } catch (const DecodingError& e) {
        std::string out = "fail:" + std::string(DecodingError::kindName(e.kind()));
        // A wrong number of keys and a wrong value type share the kind typeMismatch, so the
        // description is what tells them apart.
        if (e.description() == "Invalid number of keys found, expected one.") out += ":count";
        return out;
    }
}

// In the keyed form exactly one key must name a case. Unknown keys are not counted, so "extra"
// beside "mouse" is accepted while "Mouse" alone counts as none. The value must be an object, but
// what it holds is ignored. Raw strings match exactly, and an unknown one is corrupted data rather
// than a type mismatch.
TEST(PaletteTabs, StoredForms) {
    const std::string mismatch = "fail:" + std::string(DecodingError::kindName(Kind::typeMismatch));
    const std::string count = mismatch + ":count";
    const std::string corrupted = "fail:" + std::string(DecodingError::kindName(Kind::dataCorrupted));
    struct Case {
        std::string got;
        std::string expected;
    } cases[] = {
        {read<FromTab>(R"({"mouse": {}})", true), "mouse"},
        {read<FromTab>(R"({"mouse": {"x": 1}})", true), "mouse"},
        {read<FromTab>(R"({"mouse": {}, "extra": 1})", true), "mouse"},
        {read<FromTab>(R"({})", true), count},
        {read<FromTab>(R"({"mouse": {}, "all": {}})", true), count},
        {read<FromTab>(R"({"Mouse": {}})", true), count},
        {read<FromTab>(R"({"layerAndModifierKeys": {}})", true), count},
        {read<FromTab>(R"({"mouse": null})", true), mismatch},
        {read<FromTab>(R"({"mouse": true})", true), mismatch},
        {read<FromTab>(R"("mouse")", true), mismatch},
        {read<CustomOrMacroTab>(R"({"macro": {}})", true), "macro"},
        {read<CustomOrMacroTab>(R"({"customizeKey": {}})", true), "customizeKey"},
        {read<CustomOrMacroTab>(R"({"customize": {}})", true), count},
        {read<MacroTab>(R"({"storedMacro": {}})", true), "storedMacro"},
        {read<MacroTab>(R"({"userMacro": {}, "storedMacro": {}})", true), count},
        {read<ToTab>(R"("layerAndModifierKeys")", false), "layerAndModifierKeys"},
        {read<ToTab>(R"("Symbols")", false), corrupted},
        {read<ToTab>(R"("modifiers")", false), corrupted},
        {read<ToTab>(R"("")", false), corrupted},
        {read<ToTab>(R"({"symbols": {}})", false), mismatch},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);

    // Every case survives a round trip, in its own form.
    for (FromTab tab : allMembers<FromTab>()) EXPECT_EQ(keyedCaseFromJson<FromTab>(keyedCaseJson(tab)), tab);
    for (CustomOrMacroTab tab : allMembers<CustomOrMacroTab>())
        EXPECT_EQ(keyedCaseFromJson<CustomOrMacroTab>(keyedCaseJson(tab)), tab);
    for (MacroTab tab : allMembers<MacroTab>()) EXPECT_EQ(keyedCaseFromJson<MacroTab>(keyedCaseJson(tab)), tab);
    for (ToTab tab : allMembers<ToTab>()) {
        // Checks the written string itself, since a round trip alone would pass with any spelling
        // that reader and writer share.
        EXPECT_EQ(rawValueJson(tab), Json(std::string(rawValue(tab))));
        EXPECT_EQ(rawValueFromJson<ToTab>(rawValueJson(tab)), tab);
    }
    // Fixes the exact keyed output, an empty object under the case name, for the same reason.
    EXPECT_EQ(keyedCaseJson(FromTab::mouse).dump(), R"({"mouse":{}})");
}

} // namespace
