/*
 * Checks what a user is told when an export fails, and which timing values reach a rule. An
 * ExportError carries a case and the record at fault; a place set on it later goes in front of its
 * problem text. ExportFailures gathers such errors during a walk, merges those that belong to a
 * shared device or condition, and throws them as one error with a line for each. The timing tests
 * build a target from a small table row and compare the parameters text, or expect a refusal for a
 * number that cannot be written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ExportFixtures.h"
#include "export/ExportError.h"
#include "export/JSONExporter.h"
#include "export/TimingParameters.h"
#include "model/Limits.h"

using namespace kq;
using namespace kq::test;

namespace {

using TK = ToKeycode;
using Case = ExportError::Case;

// What each failure says, without its place: plain words, the label the user gave a key where one
// is at fault, never a key code case or a setting's internal name.
TEST(ExportErrorMessages, EveryCase) {
    // The label "A" does not show up in the expected message, which speaks only of the target's
    // own key.
    auto from = std::make_shared<FromDetail>(FromKeycode(FromKeycode::LetterKeys::a), "A", false, KeycodeRegion::ANSI);
    auto t = target();
    t->setOutputAndDisplay_tap(output(TK(TK::LetterKeys::q), "Q"));
    // An empty label makes the message leave out the parenthesis with the key's name, as the row
    // for the hold half shows, instead of printing empty quotes.
    t->setOutputAndDisplay_hold(output(TK::notCustomized(), ""));
    // The display here is the name of a symbol. The message has to say "left arrow" in words and
    // never show that name.
    auto record = std::make_shared<OutputAndDisplay>(TK(TK::ArrowKeys::left_arrow), "arrowtriangle.left.fill", true,
                                                     Layer::layer0);
    auto macroStep = std::make_shared<ToDetail_macro>(TK(TK::NumberKeys::one), std::string("1"));
    auto device = bareDevice(Devices::main);
    device->setVendor_id("vendor_id"); // what earlier versions stored where none was given: not set
    // Digits and letters without 0x could be meant as hexadecimal, so this gets its own advice
    // with the corrected text, 0x05ac, instead of the general range message that -1 gets.
    device->setProduct_id("05ac");
    device->setLocation_id("-1");

    struct Row {
        ExportError error;
        const char* message;
    };
    // Errors are built from the shared records above, so changing a label or an identifier there
    // changes the rows that use it. The condition rows name a field in the plural, as it is
    // stored, while the expected text uses the singular words of the form.
    const std::vector<Row> rows{
        {ExportError::invalidKeycodeList_from(from),
         "Its own key cannot be written into a rule file. Choose its key again in the DeviceEdit tab."},
        {ExportError::invalidKeycodeList_tap(t),
         "The key it sends when tapped (\u201CQ\u201D) cannot be written into a rule file. Set its tap half again, "
         "or reset it."},
        {ExportError::invalidKeycodeList_hold(t),
         "The key it sends when held cannot be written into a rule file. Set its hold half again, or reset it."},
        {ExportError::invalidKeycodeList_multiAction(record),
         "A key of its multi-tap steps (\u201Cleft arrow\u201D) cannot be written into a rule file. Set that step "
         "again, or delete it."},
        {ExportError::invalidMicroAction(macroStep),
         "A step of its macro (\u201C1\u201D) sends a key that cannot be written into a rule file. Set that step "
         "again in the Macro tab, or delete it."},
        {ExportError::invalidMacroInMacroCollection(),
         "The assigned macro could not be found. It may have been deleted."},
        {ExportError::emptyMacroAction(), "The assigned macro is empty and contains no actions."},
        {ExportError::invalidIDinKeymap(), "A key assigned to the combo could not be found on the keyboard."},
        {ExportError::shortageOfSimultaneous(), "A combo must include at least two simultaneous key presses."},
        {ExportError::emptyPreset(), "This preset does not contain any customizations."},
        // Each identifier in the form's words, never its key, with the text at fault; one switched on
        // but empty says so, and hexadecimal without 0x is told so.
        {ExportError::invalidDeviceIdentifier(device, "vendor_id"),
         "Its vendor_id is switched on but not set. Enter it, or switch it off."},
        {ExportError::invalidDeviceIdentifier(device, "product_id"),
         "Its product_id \u201C05ac\u201D is hexadecimal without 0x in front. Write it as \u201C0x05ac\u201D, or in "
         "decimal."},
        {ExportError::invalidDeviceIdentifier(device, "location_id"),
         "Its location_id \u201C-1\u201D is not a whole number from 0 to 18446744073709551615, written in decimal or "
         "in hexadecimal after 0x."},
        {ExportError::invalidFingerCount(SpecificCondition::condition3), "Its finger count must be a whole number."},
        {ExportError::invalidConditionPattern(SpecificCondition::condition2, "bundle_identifiers"),
         "Its bundle identifier is not a valid regular expression."},
        {ExportError::invalidConditionPattern(SpecificCondition::condition9, "input_sources"),
         "Its input source language is not a valid regular expression."},
        {ExportError::invalidUserJSON(t),
         "The text in its UserCustomJSON section is not JSON that Karabiner-Elements can read (one or more JSON "
         "objects). Correct it, or switch the section off."},
        {ExportError::userJSONPlaceholder(t),
         "Its UserCustomJSON section holds a note from Keyquilt instead of a rule. When exporting to "
         "Karabiner-Elements, please switch this section off, or write a rule into it."},
        {ExportError::invalidTimingValue(t, "multiTapThreshold"),
         "Its Multi Tap Hold threshold must be a whole number of milliseconds from 0 to 2147483647."},
        {ExportError::invalidTimingValue(t, "to_if_alone_timeout_milliseconds"),
         "Its Tap Hold threshold must be a whole number of milliseconds from 0 to 2147483647."},
        {ExportError::invalidTimingValue(t, "comboThreshold"),
         "Its Threshold of its Simultaneous Options must be a whole number of milliseconds from 0 to 2147483647."},
    };
    // None of these errors has a place, so message() is the problem alone, and what() must agree
    // with it. EXPECT_STREQ compares the characters of the C string that what() gives, where
    // comparing two pointers would compare addresses.
    for (const auto& row : rows) {
        EXPECT_EQ(row.error.message(), row.message);
        EXPECT_STREQ(row.error.what(), row.message);
    }
}

TEST(ExportErrorMessages, ReadThePayloadWhenBuilt) {
    auto t = target();
    t->setOutputAndDisplay_tap(output(TK(TK::LetterKeys::q), "Q"));
    const ExportError error = ExportError::invalidKeycodeList_tap(t);
    // Changes the record after the error was made. The error holds on to the record and reads the
    // label only when message() is called, so the text says "changed" and not "Q". Code that keeps
    // an error must expect its text to follow later edits.
    t->outputAndDisplay_tap()->setDisplay("changed");
    EXPECT_EQ(error.message(), "The key it sends when tapped (\u201Cchanged\u201D) cannot be written into a rule "
                               "file. Set its tap half again, or reset it.");
    EXPECT_EQ(caseName(ExportError::invalidTimingValue(t, "multiTapThreshold").errorCase()), "invalidTimingValue");
}

// A place goes before the problem; several failures are listed in walking order, one a line.
// A first press with nothing to send is told as the key's own key that cannot be sent for a key,
// and as the missing tap half for a combo, which has no key of its own.
TEST(ExportErrorMessages, AFirstPressNamesAKeyAsAKeyAndAComboAsACombo) {
    // No tap output is set on this target. With multi-tap switched on, the missing tap half is the
    // first press of the steps, which is why the wording differs from the usual one for a tap
    // half.
    auto t = target();
    t->setIsMultiTapHoldEnabled(true);
    ExportError key = ExportError::invalidKeycodeList_tap(t);
    key.setPlace({ExportPlace::Kind::key, "W", "mainKeyboard", "Default", "Base"});
    EXPECT_EQ(
        key.message(),
        "Key \u201CW\u201D on mainKeyboard (condition \u201CDefault\u201D, Base): Its first press types the key "
        "itself, which cannot be written into a rule file. Set its tap half, or switch \u201CMulti Tap Hold\u201D "
        "off.");
    // Same case and same record as above; only the kind of place differs, so the wording must be
    // chosen from the place as well as from the case.
    ExportError combo = ExportError::invalidKeycodeList_tap(t);
    combo.setPlace({ExportPlace::Kind::combo, "\u201CJ\u201D + \u201CK\u201D", {}, "Default", "Base"});
    EXPECT_NE(combo.message().find("a combo has no key of its own"), std::string::npos) << combo.message();
}

TEST(ExportErrorMessages, PlacesAndLists) {
    // The fields are the kind, the name, the keyboard, the condition and the layer. A kind that
    // has no use for a field gets it empty.
    const ExportPlace key{ExportPlace::Kind::key, "R", "mainKeyboard", "Default", "Base"};
    // A combo's name arrives with quotes around each key, so text() adds none of its own, whereas
    // it does quote the name of a key, a device or a condition.
    const ExportPlace combo{ExportPlace::Kind::combo, "\u201CJ\u201D + \u201CK\u201D", {}, "Safari", "Layer 2"};
    EXPECT_EQ(key.text(), "Key \u201CR\u201D on mainKeyboard (condition \u201CDefault\u201D, Base)");
    EXPECT_EQ(combo.text(), "Combo \u201CJ\u201D + \u201CK\u201D (condition \u201CSafari\u201D, Layer 2)");
    // The extra parentheses keep the commas inside the braces from being read by the preprocessor
    // as separators between macro arguments.
    EXPECT_EQ((ExportPlace{ExportPlace::Kind::combo, "", {}, "Default", "Base"}.text()),
              "Combo without keys (condition \u201CDefault\u201D, Base)");
    EXPECT_EQ((ExportPlace{ExportPlace::Kind::device, "mouse", {}, {}, {}}.text()), "Device \u201Cmouse\u201D");
    EXPECT_EQ((ExportPlace{ExportPlace::Kind::condition, "Safari", {}, {}, {}}.text()), "Condition \u201CSafari\u201D");

    ExportError first = ExportError::invalidMacroInMacroCollection();
    first.setPlace(key);
    // A single failure stays one plain line, place, colon and problem, with no count and no
    // bullet.
    EXPECT_EQ(first.message(), key.text() + ": The assigned macro could not be found. It may have been deleted.");

    // The section holding a combo's own JSON has its own title.
    ExportError json = ExportError::userJSONPlaceholder(target());
    // The place has to be set before the problem is read, because the section's title depends on
    // it: without a combo's place the same case says UserCustomJSON.
    json.setPlace(combo);
    EXPECT_NE(json.problem().find("Its Custom JSON section"), std::string::npos);

    // The first error keeps its own case and becomes the head of the list, so code that looks at
    // errorCase() sees the failure met first.
    first.addOther(json);
    EXPECT_EQ(first.errorCase(), Case::invalidMacroInMacroCollection);
    EXPECT_EQ(first.failureLines().size(), 2u);
    // From two failures on, the message opens with the count, and each line follows after a line
    // break and a bullet.
    EXPECT_EQ(first.message(),
              "2 problems stop the export:\n\u2022 " + first.failureLines()[0] + "\n\u2022 " + first.failureLines()[1]);
}

// Names of a thousand characters (legends, devices, slots) are shortened in the middle to
// kNameInMessage characters, so an alert stays readable; the whole lines keep them as they are.
TEST(ExportErrorMessages, LongNamesAreShortenedInTheMiddle) {
    // 5 + 990 + 5 makes 1000 characters. Distinct ends show that both the start and the end of a
    // name survive the shortening.
    const std::string longName = "Start" + std::string(990, 'm') + "Final";
    // The head keeps 5 + 25 = 30 characters, the ellipsis takes one, and the tail keeps 24 + 5 =
    // 29, which adds up to 60.
    const std::string shortened = "Start" + std::string(25, 'm') + "\u2026" + std::string(24, 'm') + "Final";
    // Counts characters and not bytes, since the ellipsis alone takes three bytes in UTF-8. If the
    // limit changes, this stops the test before the texts below fail in a less obvious way.
    ASSERT_EQ(characterCount(shortened), kNameInMessage);
    auto device = bareDevice(Devices::main);
    device->setDevice_name(longName);
    device->setVendor_id("x");
    ExportFailures failures;
    // An empty place is enough here: the line still begins with the device, whose name comes from
    // the record inside the error.
    failures.add(ExportError::invalidDeviceIdentifier(device, "vendor_id"), {});
    auto t = target();
    t->setOutputAndDisplay_tap(output(TK(TK::LetterKeys::q), longName));
    // The long name stands in four spots of this line: key, keyboard, condition and the label in
    // the problem. Each is shortened by itself, so one long name cannot crowd out the others.
    failures.add(ExportError::invalidKeycodeList_tap(t),
                 ExportPlace{ExportPlace::Kind::key, longName, longName, longName, "Base"});
    try {
        failures.throwIfAny();
        FAIL();
    } catch (const ExportError& e) {
        const std::string q = "\u201C" + shortened + "\u201D";
        EXPECT_EQ(e.failureLines(),
                  (std::vector<std::string>{"Device " + q +
                                                ": Its vendor_id \u201Cx\u201D is not a whole number from 0 to "
                                                "18446744073709551615, written in decimal or in hexadecimal after 0x.",
                                            "Key " + q + " on " + shortened + " (condition " + q +
                                                ", Base): The key it sends when tapped (" + q +
                                                ") cannot be written into a rule file. Set its tap half again, or "
                                                "reset it."}));
        EXPECT_EQ(e.message().find(longName), std::string::npos);
        // The same error gives both forms, so shortening happens when the lines are asked for and
        // the full names are not lost.
        const std::vector<std::string> whole = e.failureLines(NameLength::whole);
        EXPECT_EQ(whole[0],
                  "Device \u201C" + longName +
                      "\u201D: Its vendor_id \u201Cx\u201D is not a whole number from 0 to 18446744073709551615, "
                      "written in decimal or in hexadecimal after 0x.");
        // Looks for the label inside the problem, since whole lines must keep names there as well
        // as in the place.
        EXPECT_NE(whole[1].find("(\u201C" + longName + "\u201D)"), std::string::npos);
    }
    // A short name, and one of many-byte characters at the length, are kept whole.
    EXPECT_EQ(elidedInMiddle("Safari", kNameInMessage), "Safari");
    // Each of these characters takes three bytes in UTF-8, so a name at the limit has 180 bytes.
    // Measuring bytes would shorten it although it fits.
    std::string kana;
    for (std::size_t i = 0; i < kNameInMessage; ++i) kana += "な";
    EXPECT_EQ(elidedInMiddle(kana, kNameInMessage), kana);
    // One character over the limit drops two from the middle to make room for the ellipsis: 30
    // characters, or 90 bytes, from the start and 29, or 87 bytes, from the end. A cut never falls
    // inside a character.
    EXPECT_EQ(elidedInMiddle(kana + "な", kNameInMessage), kana.substr(0, 30 * 3) + "\u2026" + kana.substr(0, 29 * 3));
}

// A failure of a device or a slot is named once, by it, however many keys meet it.
TEST(ExportErrorMessages, SharedFailuresOnce) {
    // The two places share a condition and differ in key and layer, so a failure of the condition
    // must merge while a failure of the key must not.
    const ExportPlace r{ExportPlace::Kind::key, "R", "mainKeyboard", "Safari", "Base"};
    const ExportPlace t{ExportPlace::Kind::key, "T", "mainKeyboard", "Safari", "Layer 1"};
    auto device = bareDevice(Devices::main);
    device->setDevice_name("My keyboard");
    ExportFailures failures;
    // Of the calls here, only the first report of the device's failure returns true. A condition's
    // failure returns false even the first time, so the result does not simply tell whether a line
    // was added.
    EXPECT_TRUE(failures.add(ExportError::invalidDeviceIdentifier(device, "vendor_id"), r));
    EXPECT_FALSE(failures.add(ExportError::invalidDeviceIdentifier(device, "vendor_id"), t));
    // The error knows only the slot; the name "Safari" in the merged line comes from the place
    // passed along with it.
    EXPECT_FALSE(
        failures.add(ExportError::invalidConditionPattern(SpecificCondition::condition2, "bundle_identifiers"), r));
    EXPECT_FALSE(
        failures.add(ExportError::invalidConditionPattern(SpecificCondition::condition2, "bundle_identifiers"), t));
    // An empty macro is told for each key that uses it, so these two calls make two lines, each
    // with its own place.
    EXPECT_FALSE(failures.add(ExportError::emptyMacroAction(), r));
    EXPECT_FALSE(failures.add(ExportError::emptyMacroAction(), t));
    try {
        failures.throwIfAny();
        FAIL();
    } catch (const ExportError& e) {
        // Six reports leave four lines: one for the device, one for the condition and two for the
        // keys, in the order in which they were first added.
        EXPECT_EQ(e.failureLines(),
                  (std::vector<std::string>{
                      "Device \u201CMy keyboard\u201D: Its vendor_id is switched on but not set. Enter it, or "
                      "switch it off.",
                      "Condition \u201CSafari\u201D: Its bundle identifier is not a valid regular expression.",
                      r.text() + ": The assigned macro is empty and contains no actions.",
                      t.text() + ": The assigned macro is empty and contains no actions."}));
    }
    // Throwing hands the failures over and leaves the collection empty, so a second throwIfAny()
    // does nothing and the object can be used again.
    EXPECT_TRUE(failures.empty());
    EXPECT_NO_THROW(failures.throwIfAny());
}

// The case list and the names the generator prints stay one list.
TEST(ExportErrorMessages, CaseNamesAreTheRawValues) {
    // Pins the size of the list, so adding or removing a case fails here until the number is
    // changed as well.
    EXPECT_EQ(memberCount<Case>(), 17u);
    for (Case errorCase : allMembers<Case>()) EXPECT_EQ(caseName(errorCase), rawValue(errorCase));
    EXPECT_EQ(memberFromRawValue<Case>("invalidUserJSON"), Case::invalidUserJSON);
}

// --- timing parameters ---------------------------------------------------------------------------

struct Timing {
    bool tapHold = false;
    TapHoldType type = TapHoldType::chord;
    bool heldDown = false;
    double heldDownMs = 200.0;
    bool alone = false;
    double aloneMs = 1000.0;
    bool repeat = false;
    bool multi = false;
    double multiMs = 500.0;
    // Last in order, so that rows without multi-tap can leave it out.
    bool multiTap = false; // multi-tap itself switched on
};

// Sets each of these timing settings, the defaults included, so the rows do not depend on what
// target() starts with.
std::shared_ptr<ToDetail> timed(const Timing& s) {
    auto t = target();
    t->setIsTapHoldEnabled(s.tapHold);
    t->setTapHoldType(s.type);
    t->setIs_held_down_threshold_enabled(s.heldDown);
    t->setTo_if_held_down_threshold_milliseconds(s.heldDownMs);
    t->setIs_alone_timeout_enabled(s.alone);
    t->setTo_if_alone_timeout_milliseconds(s.aloneMs);
    t->setIs_repeat(s.repeat);
    t->setIsMultiTapThresholdEnabled(s.multi);
    t->setMultiTapThreshold(s.multiMs);
    t->setIsMultiTapHoldEnabled(s.multiTap);
    return t;
}

TEST(ParametersJSON, EntriesFollowTheStyle) {
    const auto D = TapHoldType::duration;
    const auto C = TapHoldType::chord;
    struct Row {
        const char* what;
        Timing timing;
        // The combo's threshold is passed beside the target and not stored in it; nullopt means
        // there is none.
        std::optional<double> combo;
        std::optional<std::string> expected;
    };
    // When present, the entries come in a fixed order: combo threshold, alone timeout, held-down
    // threshold, delay. In the duration style the held-down threshold fills the alone timeout too,
    // so 200 is written twice and the user's 999 is ignored. The chord style writes the alone
    // timeout by its own switch, and the delay only with repeat on. With tap/hold off, the delay
    // needs both the threshold switch and multi-tap itself.
    const std::vector<Row> rows{
        {"defaults", {}, std::nullopt, std::nullopt},
        {"duration, held down and delay",
         {true, D, true, 200.0, true, 999.0, false, true, 500.0},
         std::nullopt,
         R"("basic.to_if_alone_timeout_milliseconds": 200, "basic.to_if_held_down_threshold_milliseconds": 200, "basic.to_delayed_action_delay_milliseconds": 500)"},
        {"duration, delay only",
         {true, D, false, 200.0, false, 1000.0, false, true, 250.0},
         std::nullopt,
         R"("basic.to_delayed_action_delay_milliseconds": 250)"},
        {"chord, alone timeout, delay without repeat",
         {true, C, true, 200.0, true, 300.0, false, true, 500.0},
         std::nullopt,
         R"("basic.to_if_alone_timeout_milliseconds": 300)"},
        {"chord, repeat and delay",
         {true, C, false, 200.0, false, 300.0, true, true, 400.0},
         std::nullopt,
         R"("basic.to_delayed_action_delay_milliseconds": 400)"},
        {"tap/hold off ignores held down and alone",
         {false, D, true, 200.0, true, 300.0, true, false, 500.0},
         std::nullopt,
         std::nullopt},
        {"tap/hold off, delay of multi-tap steps",
         {false, C, false, 200.0, false, 300.0, false, true, 350.0, true},
         std::nullopt,
         R"("basic.to_delayed_action_delay_milliseconds": 350)"},
        // Left on after multi-tap was switched off, the threshold times nothing.
        {"tap/hold off, multi-tap off",
         {false, C, false, 200.0, false, 300.0, false, true, 350.0},
         std::nullopt,
         std::nullopt},
        // The duration and repeat styles time their delayed action by it, multi-tap on or off.
        {"duration, multi-tap off",
         {true, D, false, 200.0, false, 300.0, false, true, 350.0},
         std::nullopt,
         R"("basic.to_delayed_action_delay_milliseconds": 350)"},
        {"chord, multi-tap on, without repeat",
         {true, C, false, 200.0, false, 300.0, false, true, 350.0, true},
         std::nullopt,
         std::nullopt},
        {"combo threshold alone", {}, 50.0, R"("basic.simultaneous_threshold_milliseconds": 50)"},
        {"combo threshold first",
         {false, C, false, 200.0, false, 300.0, false, true, 350.0, true},
         80.0,
         R"("basic.simultaneous_threshold_milliseconds": 80, "basic.to_delayed_action_delay_milliseconds": 350)"},
        {"truncated toward zero",
         {true, D, true, 150.9, false, 1000.0, false, false, 500.0},
         std::nullopt,
         R"("basic.to_if_alone_timeout_milliseconds": 150, "basic.to_if_held_down_threshold_milliseconds": 150)"},
        {"bounds",
         {true, C, false, 200.0, true, 0.0, true, true, 2147483647.0},
         std::nullopt,
         R"("basic.to_if_alone_timeout_milliseconds": 0, "basic.to_delayed_action_delay_milliseconds": 2147483647)"},
    };
    for (const auto& row : rows) EXPECT_EQ(parametersJSON(*timed(row.timing), row.combo), row.expected) << row.what;
}

TEST(ParametersJSON, RefusesValuesWithoutAWholeNumberOfMilliseconds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The range is checked before the fraction is dropped: -0.5 would truncate to an allowed 0 and
    // is still refused. 2147483648 is one more than the largest value accepted, and NaN fails
    // although it compares as neither too small nor too large.
    for (double bad : {nan, inf, -inf, -1.0, -0.5, 2147483648.0, 1e300}) {
        // Chord style with the alone timeout switched on, so the bad number sits in a setting that
        // would be written.
        auto t = timed({true, TapHoldType::chord, false, 200.0, true, bad});
        try {
            parametersJSON(*t, std::nullopt);
            // Records the failure and goes on to the next value, where FAIL() would leave the
            // whole test.
            ADD_FAILURE() << bad;
        } catch (const ExportError& e) {
            EXPECT_EQ(e.errorCase(), Case::invalidTimingValue);
            // The error carries the setting's internal name; the words shown to the user are
            // chosen from it when the message is made.
            EXPECT_EQ(e.field(), "to_if_alone_timeout_milliseconds");
            EXPECT_EQ(e.toDetail(), t);
        }
        // The combo threshold takes the same bounds although it comes in as an argument, here with
        // a target that has no timing setting of its own switched on.
        EXPECT_THROW(parametersJSON(*target(), bad), ExportError) << "combo threshold " << bad;
    }
    // A bad value behind a switch that is off is never written, so it does not matter.
    auto t = timed({true, TapHoldType::chord, false, nan, false, nan, false, false, nan});
    // NaN stands in the held-down, alone and multi-tap values, each with its switch off, so the
    // result is no parameters at all and nothing is thrown.
    EXPECT_EQ(parametersJSON(*t, std::nullopt), std::nullopt);
}

} // namespace
