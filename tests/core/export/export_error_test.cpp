#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ExportFixtures.h"
#include "export/ExportError.h"
#include "export/JSONExporter.h"
#include "export/TimingParameters.h"

using namespace kq;
using namespace kq::test;

namespace {

using TK = ToKeycode;
using Case = ExportError::Case;

TEST(ExportErrorMessages, EveryCase) {
    auto from = std::make_shared<FromDetail>(FromKeycode(FromKeycode::LetterKeys::a), "A", false, KeycodeRegion::ANSI);
    auto t = target();
    t->setOutputAndDisplay_tap(output(TK(TK::LetterKeys::q), "Q"));
    t->setOutputAndDisplay_hold(output(TK::notCustomized(), ""));
    auto record = output(TK(TK::ArrowKeys::left_arrow), "←");
    auto macroStep = std::make_shared<ToDetail_macro>(TK(TK::NumberKeys::one), std::string("1"));
    auto device = bareDevice(Devices::main);

    struct Row {
        ExportError error;
        const char* message;
    };
    const std::vector<Row> rows{
        {ExportError::invalidKeycodeList_from(from),
         "The 'from' key does not exist in the key code list. Output: letter_keys(a), Display: A"},
        {ExportError::invalidKeycodeList_tap(t),
         "A key used in the 'tap' action does not exist in the key code list. Output: letter_keys(q), Display: Q"},
        {ExportError::invalidKeycodeList_hold(t),
         "A key used in the 'hold' action does not exist in the key code list. Output: "
         "not_customized_key(not_customized), Display: "},
        {ExportError::invalidKeycodeList_multiAction(record),
         "A key used in the multi-action does not exist in the key code list. Output: arrow_keys(left_arrow), Display: ←"},
        {ExportError::invalidMicroAction(macroStep),
         "A key used in the micro action does not exist in the key code list. Output: number_keys(one), Display: 1"},
        {ExportError::invalidMacroInMacroCollection(), "The assigned macro could not be found. It may have been deleted."},
        {ExportError::emptyMacroAction(), "The assigned macro is empty and contains no actions."},
        {ExportError::invalidIDinKeymap(), "A key assigned to the combo could not be found on the keyboard."},
        {ExportError::shortageOfSimultaneous(), "A combo must include at least two simultaneous key presses."},
        {ExportError::emptyPreset(), "This preset does not contain any customizations."},
        {ExportError::invalidDeviceIdentifier(device, "vendor_id"),
         "A device identifier must be a whole number. Device: mainKeyboard, Field: vendor_id"},
        {ExportError::invalidFingerCount(SpecificCondition::condition3),
         "The finger count of a condition must be a whole number. Condition: Condition3"},
        {ExportError::invalidConditionPattern(SpecificCondition::condition2, "bundle_identifiers"),
         "The bundle identifier of a condition is not a valid regular expression. Condition: Condition2"},
        {ExportError::invalidConditionPattern(SpecificCondition::condition9, "input_sources"),
         "The input source language of a condition is not a valid regular expression. Condition: Condition9"},
        {ExportError::invalidUserJSON(t), "The custom JSON of this key or combo is not valid JSON."},
        {ExportError::invalidTimingValue(t, "multiTapThreshold"),
         "A timing value must be a whole number of milliseconds from 0 to 2147483647. Field: multiTapThreshold"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.error.message(), row.message);
        EXPECT_STREQ(row.error.what(), row.message);
    }
}

TEST(ExportErrorMessages, ReadThePayloadWhenBuilt) {
    auto t = target();
    t->setOutputAndDisplay_tap(output(TK(TK::LetterKeys::q), "Q"));
    const ExportError error = ExportError::invalidKeycodeList_tap(t);
    t->outputAndDisplay_tap()->setDisplay("changed");
    EXPECT_EQ(error.message(),
              "A key used in the 'tap' action does not exist in the key code list. Output: letter_keys(q), Display: changed");

    ExportError timing = ExportError::invalidTimingValue(t, "to_if_alone_timeout_milliseconds");
    timing.setKey(std::make_shared<FromDetail>(FromKeycode(FromKeycode::ControlsAndSymbols::spacebar), "space",
                                               false, KeycodeRegion::ANSI));
    EXPECT_EQ(timing.message(), "A timing value must be a whole number of milliseconds from 0 to 2147483647. "
                                "Output: controls_and_symbols(spacebar), Display: space, "
                                "Field: to_if_alone_timeout_milliseconds");
    EXPECT_EQ(caseName(timing.errorCase()), "invalidTimingValue");
}

// The case list and the names the generator prints stay one list.
TEST(ExportErrorMessages, CaseNamesAreTheRawValues) {
    EXPECT_EQ(memberCount<Case>(), 16u);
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
};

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
    return t;
}

TEST(ParametersJSON, EntriesFollowTheStyle) {
    const auto D = TapHoldType::duration;
    const auto C = TapHoldType::chord;
    struct Row {
        const char* what;
        Timing timing;
        std::optional<double> combo;
        std::optional<std::string> expected;
    };
    const std::vector<Row> rows{
        {"defaults", {}, std::nullopt, std::nullopt},
        {"duration, held down and delay", {true, D, true, 200.0, true, 999.0, false, true, 500.0}, std::nullopt,
         R"("basic.to_if_alone_timeout_milliseconds": 200, "basic.to_if_held_down_threshold_milliseconds": 200, "basic.to_delayed_action_delay_milliseconds": 500)"},
        {"duration, delay only", {true, D, false, 200.0, false, 1000.0, false, true, 250.0}, std::nullopt,
         R"("basic.to_delayed_action_delay_milliseconds": 250)"},
        {"chord, alone timeout, delay without repeat", {true, C, true, 200.0, true, 300.0, false, true, 500.0},
         std::nullopt, R"("basic.to_if_alone_timeout_milliseconds": 300)"},
        {"chord, repeat and delay", {true, C, false, 200.0, false, 300.0, true, true, 400.0}, std::nullopt,
         R"("basic.to_delayed_action_delay_milliseconds": 400)"},
        {"tap/hold off ignores held down and alone", {false, D, true, 200.0, true, 300.0, true, false, 500.0},
         std::nullopt, std::nullopt},
        {"tap/hold off, delay", {false, C, false, 200.0, false, 300.0, false, true, 350.0}, std::nullopt,
         R"("basic.to_delayed_action_delay_milliseconds": 350)"},
        {"combo threshold alone", {}, 50.0, R"("basic.simultaneous_threshold_milliseconds": 50)"},
        {"combo threshold first", {false, C, false, 200.0, false, 300.0, false, true, 350.0}, 80.0,
         R"("basic.simultaneous_threshold_milliseconds": 80, "basic.to_delayed_action_delay_milliseconds": 350)"},
        {"truncated toward zero", {true, D, true, 150.9, false, 1000.0, false, false, 500.0}, std::nullopt,
         R"("basic.to_if_alone_timeout_milliseconds": 150, "basic.to_if_held_down_threshold_milliseconds": 150)"},
        {"bounds", {true, C, false, 200.0, true, 0.0, true, true, 2147483647.0}, std::nullopt,
         R"("basic.to_if_alone_timeout_milliseconds": 0, "basic.to_delayed_action_delay_milliseconds": 2147483647)"},
    };
    for (const auto& row : rows) EXPECT_EQ(parametersJSON(*timed(row.timing), row.combo), row.expected) << row.what;
}

TEST(ParametersJSON, RefusesValuesWithoutAWholeNumberOfMilliseconds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf, -1.0, -0.5, 2147483648.0, 1e300}) {
        auto t = timed({true, TapHoldType::chord, false, 200.0, true, bad});
        try {
            parametersJSON(*t, std::nullopt);
            ADD_FAILURE() << bad;
        } catch (const ExportError& e) {
            EXPECT_EQ(e.errorCase(), Case::invalidTimingValue);
            EXPECT_EQ(e.field(), "to_if_alone_timeout_milliseconds");
            EXPECT_EQ(e.toDetail(), t);
        }
        EXPECT_THROW(parametersJSON(*target(), bad), ExportError) << "combo threshold " << bad;
    }
    // A bad value behind a switch that is off is never written, so it does not matter.
    auto t = timed({true, TapHoldType::chord, false, nan, false, nan, false, false, nan});
    EXPECT_EQ(parametersJSON(*t, std::nullopt), std::nullopt);
}

} // namespace
