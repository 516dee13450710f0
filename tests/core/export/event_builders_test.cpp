// Tap and hold events of a target, the events of a macro, and the events of a multi-tap step.

#include <gtest/gtest.h>

#include "ExportFixtures.h"
#include "export/ExportError.h"
#include "export/MacroEvents.h"
#include "export/MultiTapStepEvents.h"
#include "export/TapHoldEvents.h"

using namespace kq;
using namespace kq::test;

namespace {

using TK = ToKeycode;
using Case = ExportError::Case;
constexpr auto ANSI = KeycodeRegion::ANSI;

// Expected condition for events written with step number 1. The variable's name is the id text, an
// underscore and the step number, so these texts match only while the id under test is the one
// spelled out here.
const std::string kCond1 =
    R"("conditions": [{ "type": "variable_if", "name": "0A1B2C3D-0000-4000-8000-000000000001_1", "value": true }])";
const std::string kCond2 =
    R"("conditions": [{ "type": "variable_if", "name": "0A1B2C3D-0000-4000-8000-000000000001_2", "value": true }])";

// Returns the error's case so that a test can compare it in one line. ADD_FAILURE does not stop
// the test, so a run that throws nothing is recorded as a failure and still needs a value to
// return. An exception of another type passes through and fails the test in gtest.
Case caseOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const ExportError& e) {
        return e.errorCase();
    }
    ADD_FAILURE() << "no error";
    return Case::internalError;
}

// --- tap and hold events --------------------------------------------------------------------------

TEST(TapHoldEvents, TapHoldOff) {
    auto none = macros();
    auto t = target();
    // The flags {true, true} come out as left_shift alone, and {true, false, true} further down as
    // left_control: the first flag adds no modifier of its own.
    setTap(*t, TK(TK::LetterKeys::a), {true, true});
    auto texts = toString_TapHoldParameters(*t, *none, ANSI, std::nullopt);
    EXPECT_EQ(texts.tapEvents, R"({"key_code": "a", "modifiers": ["left_shift"]})");
    // With tap/hold off there is no hold output, and the slot carries this marker text instead of
    // an empty string. A caller must therefore not write holdEvents out in that case.
    EXPECT_EQ(texts.holdEvents,
              "this message should not exist in json: Error in toString_TapHoldParameters Tap Section");
    EXPECT_EQ(texts.holdEvents.size(), 86u);
    EXPECT_EQ(texts.parameters, std::nullopt);

    t->setIsMultiTapThresholdEnabled(true);
    texts = toString_TapHoldParameters(*t, *none, ANSI, 1);
    // The step's condition goes inside the event object, after the modifiers. The texts are
    // compared character by character, so member order and spacing count.
    EXPECT_EQ(texts.tapEvents, R"({"key_code": "a", "modifiers": ["left_shift"], )" + kCond1 + "}");
    EXPECT_EQ(texts.parameters, std::nullopt) << "dropped with tap/hold off";
}

TEST(TapHoldEvents, TapHalfNotCustomizedNeverWritesAPlaceholder) {
    // Tap/hold off, tap half left behind with an output that still has an event.
    auto t = target();
    setTap(*t, TK(TK::LetterKeys::a));
    t->setIsCustomized_tap(false);
    setHold(*t, TK(TK::LetterKeys::b));
    auto none = macros();
    // The customised hold half, b, does not stand in for the tap half while tap/hold is off; with
    // tap/hold on, a lone hold half fills both slots. This error also leaves the target unmarked,
    // unlike the macro errors below.
    EXPECT_EQ(caseOf([&] { toString_TapHoldParameters(*t, *none, ANSI, std::nullopt); }), Case::invalidKeycodeList_tap);
    EXPECT_FALSE(t->error());
}

TEST(TapHoldEvents, SlotsFollowTheStyle) {
    auto none = macros();
    auto t = target();
    t->setIsTapHoldEnabled(true);
    t->setTapHoldType(TapHoldType::duration);
    t->setIs_lazy(true);
    setHold(*t, TK(TK::ModifierKeys::left_shift));
    auto texts = toString_TapHoldParameters(*t, *none, ANSI, std::nullopt);
    // The duration style puts "halt" in both slots, while "lazy" goes to the hold slot only.
    EXPECT_EQ(texts.tapEvents, R"({"halt": true, "key_code": "left_shift"})")
        << "only the hold half: both slots from it";
    EXPECT_EQ(texts.holdEvents, R"({"lazy": true, "halt": true, "key_code": "left_shift"})");
    EXPECT_EQ(texts.parameters, std::nullopt);

    setTap(*t, TK(TK::ControlsAndSymbols::spacebar));
    t->setTapHoldType(TapHoldType::chord);
    t->setIs_alone_timeout_enabled(true);
    texts = toString_TapHoldParameters(*t, *none, ANSI, 2);
    // The chord style drops "halt" from both slots but keeps "lazy" on the hold. Now that the tap
    // half is set, each slot shows its own key, and both carry the condition of step 2.
    EXPECT_EQ(texts.tapEvents, R"({"key_code": "spacebar", )" + kCond2 + "}");
    EXPECT_EQ(texts.holdEvents, R"({"lazy": true, "key_code": "left_shift", )" + kCond2 + "}");
    // The timeout is written once its flag is on; 1000 is the value the target has without the
    // test setting one.
    EXPECT_EQ(texts.parameters, R"("basic.to_if_alone_timeout_milliseconds": 1000)");
}

TEST(TapHoldEvents, Macros) {
    auto user = macro("ab", {{TK(TK::LetterKeys::a), {false}}, {TK(TK::LetterKeys::b), {true, true}}});
    auto empty = macro("empty", {}, 91);
    auto list = macros({user, empty});

    auto t = target();
    t->setIsTapHoldEnabled(true);
    setTapMacro(*t, user->id().text());
    // This text is the id of no macro in the list, yet it gives the keystrokes k and a instead of
    // an error.
    setHoldMacro(*t, "か");
    auto texts = toString_TapHoldParameters(*t, *list, ANSI, std::nullopt);
    // A macro hold waits for the key to be held, in the chord style too: the tap is then sent on a
    // lone release or on a roll, and the one sent stops the other.
    EXPECT_EQ(texts.tapEvents, "{\"halt\": true, \"key_code\": \"a\"},\n" + std::string(24, ' ') +
                                   R"({"halt": true, "key_code": "b", "modifiers": ["left_shift"]})");
    EXPECT_EQ(texts.holdEvents,
              "{\"halt\": true, \"key_code\": \"k\"},\n" + std::string(24, ' ') + R"({"halt": true, "key_code": "a"})")
        << "the halt flag follows the hold slot, whatever the style";

    // An empty macro without step number is an empty text, with one an error that marks the target.
    auto e = target();
    setTapMacro(*e, empty->id().text());
    // This call comes before the one with a step number, because that one leaves the error mark on
    // the same target.
    EXPECT_EQ(toString_TapHoldParameters(*e, *list, ANSI, std::nullopt).tapEvents, "");
    EXPECT_FALSE(e->error());
    EXPECT_EQ(caseOf([&] { toString_TapHoldParameters(*e, *list, ANSI, 1); }), Case::emptyMacroAction);
    EXPECT_TRUE(e->error());

    // A deleted macro.
    auto gone = target();
    // The list holds only the two macros made above, so id 77 finds nothing. Unlike an empty
    // macro, this is an error even without a step number.
    setTapMacro(*gone, fixedId(77).text());
    EXPECT_EQ(caseOf([&] { toString_TapHoldParameters(*gone, *list, ANSI, std::nullopt); }),
              Case::invalidMacroInMacroCollection);
    EXPECT_TRUE(gone->error());
}

// --- macro events ---------------------------------------------------------------------------------

TEST(MacroEvents, BothForms) {
    auto m = macro("two", {{TK(TK::ShiftSymbols::exclamation), {false}}, {TK(TK::LetterKeys::b), {false}}});
    // The numbered form stays on one line, puts "halt" after the key and ends each event with the
    // condition. The exclamation mark becomes key 1 with left_shift although the step's own
    // modifier flags are off.
    EXPECT_EQ(macroEvents(*m, ANSI, fixedId(1).text(), 2, true),
              R"({"key_code": "1", "modifiers": ["left_shift"], "halt": true, )" + kCond2 +
                  R"(}, {"key_code": "b", "halt": true, )" + kCond2 + "}");
    // The form without a number puts "halt" first, has no condition and separates events with a
    // line break and 24 spaces.
    EXPECT_EQ(macroStepEvents(*m, ANSI, true),
              "{\"halt\": true, \"key_code\": \"1\", \"modifiers\": [\"left_shift\"]},\n" + std::string(24, ' ') +
                  R"({"halt": true, "key_code": "b"})");
    EXPECT_EQ(macroStepEvents(*m, ANSI, false), "{\"key_code\": \"1\", \"modifiers\": [\"left_shift\"]},\n" +
                                                    std::string(24, ' ') + R"({"key_code": "b"})");

    auto empty = macro("empty", {});
    EXPECT_EQ(macroStepEvents(*empty, ANSI, true), "");
    EXPECT_EQ(caseOf([&] { macroEvents(*empty, ANSI, fixedId(1).text(), 1, false); }), Case::emptyMacroAction);
}

TEST(MacroEvents, AStepWithoutEventIsMarked) {
    auto m = macro(
        "bad", {{TK(TK::LetterKeys::a), {false}}, {TK::notCustomized(), {false}}, {TK(TK::LetterKeys::c), {false}}});
    // Fetched before the call, so that the step carried by the error can be compared with the
    // macro's own second step.
    const auto steps = m->toDetailCollection()->collection();
    try {
        macroStepEvents(*m, ANSI, false);
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(e.errorCase(), Case::invalidMicroAction);
        EXPECT_EQ(e.toDetailMacro(), steps[1]);
    }
    EXPECT_FALSE(steps[0]->error());
    EXPECT_TRUE(steps[1]->error());
    EXPECT_FALSE(steps[2]->error());
}

// --- multi-tap step events ------------------------------------------------------------------------

TEST(MultiTapStepEvents, SinglePressAndNumberedForms) {
    // Steps are written for a target with multi-tap on: its threshold then times them.
    auto owner = target();
    owner->setIsMultiTapHoldEnabled(true);
    owner->setIsMultiTapThresholdEnabled(true);
    owner->setMultiTapThreshold(250);
    auto none = macros();
    auto s = step(TK(TK::LetterKeys::q), std::nullopt, {true, false, true});

    // Without a step number the event has no condition and the hold slot holds only marker text,
    // but the threshold of 250 still becomes the delay.
    auto texts = multiActionEvents(*owner, *s, *none, ANSI, std::nullopt, std::nullopt);
    EXPECT_EQ(texts.tapEvents, R"({ "key_code": "q", "modifiers": ["left_control"] })");
    EXPECT_EQ(texts.holdEvents, "this message should not be in json");
    EXPECT_EQ(texts.parameters, R"("basic.to_delayed_action_delay_milliseconds": 250)");

    texts = multiActionEvents(*owner, *s, *none, ANSI, 2, 50.0);
    EXPECT_EQ(texts.tapEvents, R"({ "key_code": "q", "modifiers": ["left_control"], )" + kCond2 + " }");
    // The tap half fills both slots here: the tap event carries the condition, the hold event
    // carries "halt" and no condition.
    EXPECT_EQ(texts.holdEvents, R"({ "halt": true, "key_code": "q", "modifiers": ["left_control"] })");
    EXPECT_EQ(texts.parameters,
              R"("basic.simultaneous_threshold_milliseconds": 50, "basic.to_delayed_action_delay_milliseconds": 250)");

    // Only the hold half: both slots from it, the halt flag only in the hold slot. Steps have a
    // hold with tap/hold on in the duration style, where "lazy" takes effect.
    owner->setIsTapHoldEnabled(true);
    owner->setTapHoldType(TapHoldType::duration);
    owner->setIs_lazy(true);
    auto h = step(std::nullopt, TK(TK::LetterKeys::w));
    texts = multiActionEvents(*owner, *h, *none, ANSI, 1, std::nullopt);
    EXPECT_EQ(texts.tapEvents, R"({ "key_code": "w", )" + kCond1 + " }");
    EXPECT_EQ(texts.holdEvents, R"({ "lazy": true, "halt": true, "key_code": "w" })");
}

TEST(MultiTapStepEvents, Macros) {
    auto user = macro("ab", {{TK(TK::LetterKeys::a), {false}}, {TK(TK::LetterKeys::b), {false}}});
    auto empty = macro("empty", {}, 91);
    auto list = macros({user, empty});
    auto owner = target();

    auto s = std::make_shared<ToDetail_multi>();
    setTapMacro(*s, user->id().text());
    auto texts = multiActionEvents(*owner, *s, *list, ANSI, std::nullopt, std::nullopt);
    EXPECT_EQ(texts.tapEvents, "{\"key_code\": \"a\"},\n" + std::string(24, ' ') + "{\"key_code\": \"b\"}");
    texts = multiActionEvents(*owner, *s, *list, ANSI, 2, std::nullopt);
    // For a macro the hold slot does carry the condition in each event, unlike the single key
    // above, because it uses the numbered macro form.
    EXPECT_EQ(texts.holdEvents,
              R"({"key_code": "a", "halt": true, )" + kCond2 + R"(}, {"key_code": "b", "halt": true, )" + kCond2 + "}");

    s->setMacro_id_tap(empty->id().text());
    EXPECT_EQ(multiActionEvents(*owner, *s, *list, ANSI, std::nullopt, std::nullopt).tapEvents, "");
    EXPECT_EQ(caseOf([&] { multiActionEvents(*owner, *s, *list, ANSI, 1, std::nullopt); }), Case::emptyMacroAction);
    // Only the id changes, so the step still counts as a macro tap and the lookup itself fails.
    s->setMacro_id_tap("not a macro");
    EXPECT_EQ(caseOf([&] { multiActionEvents(*owner, *s, *list, ANSI, 1, std::nullopt); }),
              Case::invalidMacroInMacroCollection);
    // The same two errors raised through toString_TapHoldParameters do mark their target.
    EXPECT_FALSE(owner->error()) << "steps mark nothing";
}

} // namespace
