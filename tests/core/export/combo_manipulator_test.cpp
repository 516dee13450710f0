// The combo manipulator in every form, against golden files in tests/data/export/combos/, and the
// combo rule's order, description and marking. Set KEYQUILT_REGENERATE_GOLDEN=1 to rewrite the files
// after a deliberate change, then review the diff.

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "DocumentFixture.h"
#include "KarabinerLint.h"
#include "export/ComboManipulators.h"
#include "export/ComboRule.h"
#include "export/JSONExporter.h"

using namespace kq;
using namespace kq::test;

namespace {

using TK = ToKeycode;
using Case = ExportError::Case;

// The inputs of one comboManipulators call, around a fresh desk with a combo of j and k. The desk
// has to stay the first member, because members are initialised in order and the combo is made
// from it.
struct ComboInputs {
    Desk desk;
    std::shared_ptr<Combo> combo = desk.combo({desk.j, desk.k}, Layer::layer0, 1);
    Layer layer = Layer::layer0;
    SpecificCondition condition = SpecificCondition::condition0;

    // A reference into the combo, so what a test sets through it is seen by the next render.
    ToDetail& to() { return *combo->toDetail(); }
    // Renders the present state on each call, so a test can change something and render again. The
    // layer and condition members are only arguments here: changing them does not move the combo,
    // which stays stored where desk.combo put it. With ignoreUserJSON the generated text is
    // returned even if the user's own JSON is switched on.
    std::optional<std::string> render(bool ignoreUserJSON = false) {
        auto& keymap = desk.keymap();
        return comboManipulators(*combo, layer, condition, desk.slotDetail(condition),
                                 *desk.config->conditionDetailCollection(), keymap.keycodeRegion(),
                                 *desk.config->macroCollection(), keymap, *keymap.validSections(), ignoreUserJSON);
    }
};

// Options, a threshold, a layer and an application slot; keys on both devices.
void withEverything(ComboInputs& in) {
    // Replaces the starting keys j and k, so these cases render three keys.
    in.combo->setSimultaneouses({{in.desk.o->id()}, {in.desk.j->id()}, {in.desk.k->id()}});
    in.combo->setIsThresholdEnabled(true);
    // These four options have to agree with the simultaneous_options of the reference shape,
    // because EveryForm compares the two whenever the threshold is on.
    in.combo->setDetect_key_down_uninterruptedly(true);
    in.combo->setKey_down_order(OrderType::strict);
    in.combo->setKey_up_order(OrderType::strict_inverse);
    in.combo->setKey_up_when_all_keys_up(true);
    // Only the arguments of render change; they make the layer and the application slot show up in
    // the conditions.
    in.layer = Layer::layer3;
    in.condition = SpecificCondition::condition2;
}

// A complete duration-style target with both halves set. Tests add thresholds or steps on top of
// it.
void durationTarget(ToDetail& t) {
    t.setIsTapHoldEnabled(true);
    t.setTapHoldType(TapHoldType::duration);
    setTap(t, TK(TK::ControlsAndSymbols::spacebar));
    setHold(t, TK(TK::ModifierKeys::left_shift));
}

// The name is both the golden file's name and the trace of a failure. The count is checked apart
// from the file, so regenerating the files cannot hide a manipulator too many or too few.
struct Golden {
    const char* name;
    std::size_t manipulators;
    std::function<void(ComboInputs&)> build;
};

// In the multi-tap cases the count is the number of usable steps plus one for the first press. The
// other forms give one manipulator, except repeat, which gives three.
const std::vector<Golden>& goldens() {
    static const std::vector<Golden> cases{
        {"plain", 1, [](ComboInputs& in) { setTap(in.to(), TK(TK::ControlsAndSymbols::escape)); }},
        {"plain_everything", 1,
         [](ComboInputs& in) {
             withEverything(in);
             setTap(in.to(), TK(TK::ShiftSymbols::exclamation), {true, false, false, true});
         }},
        {"chord", 1,
         [](ComboInputs& in) {
             // No tap/hold type is set, so the target keeps its default style, unlike in
             // durationTarget.
             in.to().setIsTapHoldEnabled(true);
             setTap(in.to(), TK(TK::ControlsAndSymbols::escape));
             setHold(in.to(), TK(TK::LayerKeys::layer2));
         }},
        {"chord_everything", 1,
         [](ComboInputs& in) {
             withEverything(in);
             in.to().setIsTapHoldEnabled(true);
             in.to().setIs_alone_timeout_enabled(true);
             in.to().setIs_lazy(true);
             setTap(in.to(), TK(TK::ControlsAndSymbols::escape));
             setHold(in.to(), TK(TK::ModifierKeys::left_control));
         }},
        // Without its hold half a chord would send the tap twice: the plain form instead.
        {"chord_without_hold_everything", 1,
         [](ComboInputs& in) {
             withEverything(in);
             in.to().setIsTapHoldEnabled(true);
             in.to().setIs_alone_timeout_enabled(true);
             in.to().setIs_lazy(true);
             setTap(in.to(), TK(TK::ControlsAndSymbols::escape));
         }},
        {"duration", 1, [](ComboInputs& in) { durationTarget(in.to()); }},
        {"duration_everything", 1,
         [](ComboInputs& in) {
             withEverything(in);
             durationTarget(in.to());
             in.to().setIs_held_down_threshold_enabled(true);
             in.to().setIsMultiTapThresholdEnabled(true);
         }},
        {"repeat", 3,
         [](ComboInputs& in) {
             // Repeat is what turns the chord's one manipulator into three. The step added at the
             // end must leave that number as it is.
             in.to().setIsTapHoldEnabled(true);
             in.to().setIs_repeat(true);
             setTap(in.to(), TK(TK::ArrowKeys::down_arrow));
             setHold(in.to(), TK(TK::ModifierKeys::left_option));
             // Chord style ignores steps.
             addSteps(in.to(), {step(TK(TK::LetterKeys::w))});
         }},
        {"repeat_everything", 3,
         [](ComboInputs& in) {
             withEverything(in);
             in.to().setIsTapHoldEnabled(true);
             in.to().setIs_repeat(true);
             in.to().setIsMultiTapThresholdEnabled(true);
             setTap(in.to(), TK(TK::ArrowKeys::down_arrow));
             setHold(in.to(), TK(TK::ModifierKeys::left_option));
         }},
        {"multitap_1", 2,
         [](ComboInputs& in) {
             // One usable step and the first press make two manipulators.
             setTap(in.to(), TK(TK::LetterKeys::q));
             addSteps(in.to(), {step(TK(TK::NumberKeys::one))});
         }},
        {"multitap_3_skipping_a_hold_only_step_everything", 4,
         [](ComboInputs& in) {
             withEverything(in);
             setTap(in.to(), TK(TK::LetterKeys::q), {true, true});
             in.to().setIsMultiTapThresholdEnabled(true);
             // Tap/hold is off, so the step with only x as its hold is not usable: w, e and r
             // remain, which with the first press makes four.
             addSteps(in.to(), {step(TK(TK::LetterKeys::w)), step(std::nullopt, TK(TK::LetterKeys::x)),
                                step(TK(TK::LetterKeys::e)), step(TK(TK::LetterKeys::r))});
         }},
        {"multitap_hold_2", 3,
         [](ComboInputs& in) {
             durationTarget(in.to());
             // Tap/hold is on here, so the hold-only step counts too: two steps and the first
             // press make three.
             addSteps(in.to(), {step(TK(TK::LetterKeys::w)), step(std::nullopt, TK(TK::ModifierKeys::left_command))});
         }},
        {"multitap_hold_3_everything", 4,
         [](ComboInputs& in) {
             withEverything(in);
             durationTarget(in.to());
             in.to().setIs_lazy(true);
             in.to().setIs_held_down_threshold_enabled(true);
             in.to().setIsMultiTapThresholdEnabled(true);
             // A step with only a tap, one with only a hold and one with both are all usable,
             // which makes four with the first press.
             addSteps(in.to(), {step(TK(TK::LetterKeys::w)), step(std::nullopt, TK(TK::ModifierKeys::left_command)),
                                step(TK(TK::LetterKeys::e), TK(TK::LetterKeys::r))});
         }},
        {"macro_tap_plain", 1,
         [](ComboInputs& in) {
             // The macro goes into this case's own desk, which render reads it from. The tap
             // refers to it by id, so the 90 here and the 90 in setTapMacro must stay the same.
             in.desk.config->setMacroCollection(macros(
                 {macro("user", {{TK(TK::LetterKeys::h), {true, true}}, {TK(TK::LetterKeys::i), {false}}}, 90)}));
             setTapMacro(in.to(), fixedId(90).text());
         }},
        {"macro_multitap_first_press", 2,
         [](ComboInputs& in) {
             in.desk.config->setMacroCollection(macros(
                 {macro("user", {{TK(TK::LetterKeys::h), {true, true}}, {TK(TK::LetterKeys::i), {false}}}, 90)}));
             setTapMacro(in.to(), fixedId(90).text());
             // With a step present the macro belongs to the first press of a multi-tap, hence two
             // manipulators.
             addSteps(in.to(), {step(TK(TK::LetterKeys::w))});
         }},
    };
    return cases;
}

// The first entry of every "parameters" object of the text; empty entries for empty objects.
std::vector<std::string> firstParameters(const std::string& text) {
    // Works on the text because nlohmann::json sorts the members of an object by name, so the
    // written order is lost after parsing. The group is optional, which lets an empty object match
    // as well.
    static const std::regex parameters(R"re("parameters": \{\s*("[^"]*")?)re");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), parameters); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

// The comparison with the golden file is backed by checks that do not depend on it, so a wrong
// shape is still caught after the files were regenerated.
TEST(ComboManipulatorGolden, EveryForm) {
    // The first manipulator of the first rule serves as the model for the options. It is copied
    // out, since the parsed document is a temporary.
    const auto reference = nlohmann::json::parse(
        readFile(KEYQUILT_TEST_DATA "/karabiner/keyquilt-shapes/shapes-all-kinds.json"))["rules"][0]["manipulators"][0];
    KarabinerLint lint;
    for (const auto& golden : goldens()) {
        SCOPED_TRACE(golden.name);
        // New inputs for each case, because the builders change the combo, the target and the
        // desk's macros.
        ComboInputs in;
        golden.build(in);
        const auto text = in.render();
        // The lines below dereference the text, so the test has to stop here if there is none.
        ASSERT_TRUE(text.has_value());
        const std::string path = std::string(KEYQUILT_TEST_DATA "/export/combos/") + golden.name + ".txt";
        EXPECT_TRUE(matchesGoldenFile(*text, path));
        EXPECT_EQ(text->find("this message"), std::string::npos);

        // Declared outside the assertion, which runs its statement in a block of its own.
        nlohmann::json parsed;
        ASSERT_NO_THROW(parsed = asArray(*text));
        ASSERT_EQ(parsed.size(), golden.manipulators);
        const bool threshold = in.combo->isThresholdEnabled();
        for (const auto& m : parsed) {
            // Comparing with an empty list, rather than asking whether it is empty, prints the
            // problems when the check fails.
            EXPECT_EQ(lint.manipulator(m), std::vector<std::string>{});
            EXPECT_TRUE(KarabinerLint::ownParameters(m["parameters"]));
            // All three members are written in every form; with the threshold off the options are
            // an empty object and not left out.
            EXPECT_EQ(m["from"].size(), 3u) << "simultaneous_options, simultaneous and modifiers";
            EXPECT_EQ(m["from"]["simultaneous"].size(), in.combo->simultaneouses().size());
            EXPECT_EQ(m["from"]["simultaneous_options"],
                      threshold ? reference["from"]["simultaneous_options"] : nlohmann::json::object());
        }
        // With the threshold on, it opens every "parameters" object; without it, none holds it.
        for (const std::string& first : firstParameters(*text)) {
            if (threshold) EXPECT_EQ(first, "\"basic.simultaneous_threshold_milliseconds\"");
            else EXPECT_NE(first, "\"basic.simultaneous_threshold_milliseconds\"");
        }
    }
}

TEST(ComboManipulator, SimultaneousOptions) {
    // Four settings and the text they give. Values at their default are left out of the text, so
    // the row with strict_inverse, insensitive and "all" names no key_up_order. With everything at
    // its default the result is nullopt and not an empty text.
    struct Row {
        bool uninterrupted;
        OrderType down;
        OrderType up;
        bool all;
        std::optional<std::string> expected;
    };
    const auto I = OrderType::insensitive;
    const auto S = OrderType::strict;
    const auto R = OrderType::strict_inverse;
    for (
        const auto& row : std::vector<Row>{
            {false, I, I, false, std::nullopt},
            {true, I, I, false, R"("detect_key_down_uninterruptedly": true)"},
            {false, S, R, false, R"("key_down_order": "strict", "key_up_order": "strict_inverse")"},
            {false, R, I, true, R"("key_down_order": "strict_inverse", "key_up_when": "all")"},
            {true, S, S, true,
             R"("detect_key_down_uninterruptedly": true, "key_down_order": "strict", "key_up_order": "strict", "key_up_when": "all")"},
        }) {
        // A bare combo is enough: simultaneousOptions reads nothing but the combo.
        Combo combo(target());
        combo.setDetect_key_down_uninterruptedly(row.uninterrupted);
        combo.setKey_down_order(row.down);
        combo.setKey_up_order(row.up);
        combo.setKey_up_when_all_keys_up(row.all);
        EXPECT_EQ(simultaneousOptions(combo), row.expected);
    }
}

TEST(ComboManipulator, KeysFollowTheComboOrderAndTheRegion) {
    Desk desk;
    using FK = FromKeycode;
    // The yen key is the one whose name depends on the region. It has to be put into the keymap
    // first, because simultaneousKeys looks the ids up there.
    auto yen = makeKey(FK(FK::ControlsAndSymbols::backslash_or_yen));
    auto rows = desk.keymap().main()->mainRows();
    // A copy of the row, so the longer list has to be set back.
    auto keys = rows->orderedKeys(RowIndex::row1);
    keys.push_back(yen);
    rows->setOrderedKeys(RowIndex::row1, keys);

    // Neither alphabetical nor in keyboard order, so a sorted result would be noticed. The o sits
    // on the other device.
    const std::vector<CustomUUID> ids{{desk.k->id()}, {desk.o->id()}, {yen->id()}, {desk.a->id()}};
    // Line break and indentation are part of the returned text: each key after the first starts a
    // line of its own behind 28 spaces.
    const std::string in28 = ",\n" + std::string(28, ' ');
    EXPECT_EQ(simultaneousKeys(ids, desk.keymap(), KeycodeRegion::ANSI),
              R"({"key_code": "k"})" + in28 + R"({"key_code": "o"})" + in28 + R"({"key_code": "backslash"})" + in28 +
                  R"({"key_code": "a"})");
    // The same ids as above; only the yen key changes, from backslash to international3.
    EXPECT_EQ(simultaneousKeys(ids, desk.keymap(), KeycodeRegion::JIS),
              R"({"key_code": "k"})" + in28 + R"({"key_code": "o"})" + in28 + R"({"key_code": "international3"})" +
                  in28 + R"({"key_code": "a"})");
    // Fewer than two keys, and keys that are not among the enabled keys of the devices in use.
    const auto failure = [&](std::vector<CustomUUID> list) -> std::optional<Case> {
        // Turns the exception into its case. A call that succeeds gives nullopt and so fails the
        // comparison below.
        try {
            simultaneousKeys(list, desk.keymap(), KeycodeRegion::ANSI);
        } catch (const ExportError& error) {
            return error.errorCase();
        }
        return std::nullopt;
    };
    EXPECT_EQ(failure({}), Case::shortageOfSimultaneous);
    EXPECT_EQ(failure({{desk.a->id()}}), Case::shortageOfSimultaneous);
    // Each pair below joins a, which can be found, with a key that cannot. The list is long
    // enough, so only the lookup can fail.
    EXPECT_EQ(failure({{desk.a->id()}, {desk.keypad->id()}}), Case::invalidIDinKeymap) << "block switched off";
    EXPECT_EQ(failure({{desk.a->id()}, {desk.spacer->id()}}), Case::invalidIDinKeymap) << "spacer";
    EXPECT_EQ(failure({{desk.a->id()}, {desk.button->id()}}), Case::invalidIDinKeymap) << "device not in use";
    EXPECT_EQ(failure({{desk.a->id()}, {Uuid::random()}}), Case::invalidIDinKeymap) << "deleted key";
}

TEST(ComboManipulator, FailingKeysMarkTheTarget) {
    ComboInputs in;
    // One key is too few, yet this must not matter until the target is customized.
    in.combo->setSimultaneouses({{in.desk.j->id()}});
    EXPECT_EQ(in.render(), std::nullopt) << "not customized: the keys are not looked at";
    EXPECT_FALSE(in.to().error());

    // The same combo with a tap is now worth exporting, so its keys are checked: the call throws
    // and also leaves the error mark on the target.
    setTap(in.to(), TK(TK::ControlsAndSymbols::escape));
    try {
        in.render();
        FAIL() << "a one-key combo must not export";
    } catch (const ExportError& error) {
        EXPECT_EQ(error.errorCase(), Case::shortageOfSimultaneous);
        EXPECT_EQ(error.message(), "A combo must include at least two simultaneous key presses.");
    }
    EXPECT_TRUE(in.to().error());

    // Needs inputs of its own, since the first target is already marked and would prove nothing.
    ComboInputs ignored;
    ignored.combo->setSimultaneouses({{ignored.desk.j->id()}, {ignored.desk.keypad->id()}});
    setTap(ignored.to(), TK(TK::ControlsAndSymbols::escape));
    EXPECT_THROW(ignored.render(true), ExportError) << "the combo editor's call marks as well";
    EXPECT_TRUE(ignored.to().error());
}

// Tells apart what is silently left out, an uncustomized combo or a switched-off slot, from what
// is refused with an error.
TEST(ComboManipulator, NothingWhenNotCustomizedOrSwitchedOff) {
    ComboInputs in;
    EXPECT_EQ(in.render(), std::nullopt) << "nothing set";
    // Steps alone: a combo has no key of its own for the first press, so it is refused by name,
    // not left out.
    addSteps(in.to(), {step(TK(TK::LetterKeys::w))});
    try {
        in.render();
        // Records the failure without leaving the test, so the checks on the switched-off slot
        // still run.
        ADD_FAILURE() << "multi-tap steps without a tap half left out";
    } catch (const ExportError& error) {
        EXPECT_EQ(error.errorCase(), Case::invalidKeycodeList_tap);
        // It says what is missing: nothing was set, so nothing is to be set "again".
        EXPECT_EQ(error.message(), "Its first press sends its tap half, which is not set: a combo has no key of its "
                                   "own to send instead. Set its tap half, or switch \u201CMulti Tap Hold\u201D off.");
    }
    // The target still has steps without a tap, which threw in condition0. Getting nullopt shows
    // that the slot's switch is looked at before the steps.
    in.condition = SpecificCondition::condition5;
    EXPECT_EQ(in.render(), std::nullopt) << "condition5 is switched off";
    in.condition = SpecificCondition::condition0;
    setTap(in.to(), TK(TK::LetterKeys::q));
    // Now the combo could be exported, and the switched-off slot still writes nothing.
    in.condition = SpecificCondition::condition5;
    EXPECT_EQ(in.render(), std::nullopt) << "condition5 is switched off";
}

TEST(ComboManipulator, UserJSON) {
    ComboInputs in;
    // The tap is not used while the stored JSON is returned. It is there for the end of the test,
    // where the generated rule is asked for.
    setTap(in.to(), TK(TK::LetterKeys::q));
    in.to().setIsUserCustomJSONEnabled(true);
    in.to().setUserJSONEContent(R"({"type": "basic", "from": {"key_code": "a"}})");
    // The stored text comes back unchanged, not parsed and written anew.
    EXPECT_EQ(in.render(), in.to().userJSONEContent());
    // The user's JSON is taken before the slot's switch is asked, the reverse of what happens to a
    // generated rule.
    in.condition = SpecificCondition::condition5;
    EXPECT_EQ(in.render(), in.to().userJSONEContent()) << "even in a switched-off slot";
    in.condition = SpecificCondition::condition0;

    in.to().setUserJSONEContent("none");
    try {
        in.render();
        FAIL() << "text that is not a list of objects must not reach the file";
    } catch (const ExportError& error) {
        EXPECT_EQ(error.errorCase(), Case::invalidUserJSON);
    }
    // The stored text is still "none". With ignoreUserJSON it is not even checked, so nothing is
    // thrown.
    const auto generated = in.render(true);
    ASSERT_TRUE(generated);
    EXPECT_NE(generated->find("\"simultaneous\""), std::string::npos) << "the combo editor gets the generated rule";
}

// Multi-tap with no step it can use must give the form the target would have without multi-tap.
TEST(ComboManipulator, MultiTapWithoutUsableStepFallsBack) {
    ComboInputs plain;
    setTap(plain.to(), TK(TK::LetterKeys::q));
    addSteps(plain.to(), {step(std::nullopt, TK(TK::LetterKeys::x))});
    auto text = plain.render();
    ASSERT_TRUE(text);
    auto parsed = asArray(*text);
    ASSERT_EQ(parsed.size(), 1u) << "a hold-only step is not usable without tap/hold";
    // The whole list is compared, so a leftover set_variable of a multi-tap would fail here.
    EXPECT_EQ(parsed[0]["to"], nlohmann::json::parse(R"([{"key_code": "q"}])"));

    ComboInputs duration;
    durationTarget(duration.to());
    // Multi-tap with an empty list of steps, on top of a duration target, falls back to the
    // duration form.
    addSteps(duration.to(), {});
    text = duration.render();
    ASSERT_TRUE(text);
    parsed = asArray(*text);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_TRUE(parsed[0].contains("to_if_held_down"));
}

// Variables are numbered by usable step, not by place in the list: w gets _1, x is skipped and e
// gets _2. A number left free for x would break the chain, because each press sets the variable
// that the next one asks for.
TEST(ComboManipulator, MultiTapNumbersOnlyUsableSteps) {
    ComboInputs in;
    setTap(in.to(), TK(TK::LetterKeys::q));
    addSteps(in.to(),
             {step(TK(TK::LetterKeys::w)), step(std::nullopt, TK(TK::LetterKeys::x)), step(TK(TK::LetterKeys::e))});
    const auto parsed = asArray(*in.render());
    // Two usable steps and the first press.
    ASSERT_EQ(parsed.size(), 3u);
    const std::string id = fixedId(1).text();
    // Step 2 (e, the last), step 1 (w), then the first press.
    EXPECT_EQ(parsed[0]["conditions"][0]["name"], id + "_2");
    // Nothing can follow the last step, so its key is posted directly in "to". The w below has to
    // wait in to_delayed_action, since another press may still come.
    EXPECT_EQ(parsed[0]["to"][1]["key_code"], "e");
    EXPECT_EQ(parsed[1]["conditions"][0]["name"], id + "_1");
    // The link of the chain: the step that runs under _1 sets _2, which the manipulator of e asks
    // for.
    EXPECT_EQ(parsed[1]["to"][1]["set_variable"]["name"], id + "_2");
    EXPECT_EQ(parsed[1]["to_delayed_action"]["to_if_invoked"][0]["key_code"], "w");
    EXPECT_EQ(parsed[2]["to"][0]["set_variable"]["name"], id + "_1");
    // The first press sends the combo's own tap, under the condition on the first variable.
    const auto& firstTap = parsed[2]["to_delayed_action"]["to_if_canceled"][0];
    EXPECT_EQ(firstTap["key_code"], "q");
    EXPECT_EQ(firstTap["conditions"][0]["name"], id + "_1");
    // If the skipped step had used up a number, e would stand under _3.
    EXPECT_EQ(in.render()->find(id + "_3"), std::string::npos);
}

TEST(ComboManipulator, DeviceConditionOnlyWhereIdentifiersAreSwitchedOn) {
    ComboInputs in;
    setTap(in.to(), TK(TK::ControlsAndSymbols::escape));
    // One key from each device, so both devices have to be named.
    in.combo->setSimultaneouses({{in.desk.o->id()}, {in.desk.j->id()}});
    auto conditions = asArray(*in.render())[0]["conditions"];
    // Layer0 and condition0 add no condition, so the device condition stands alone, with one
    // identifiers entry for each device.
    ASSERT_EQ(conditions.size(), 1u);
    EXPECT_EQ(conditions[0]["identifiers"],
              nlohmann::json::parse(R"([{"vendor_id": 1452, "product_id": 834}, {"is_built_in_keyboard": true}])"));

    // Neither device identifies itself: no device_if at all, which would otherwise never match.
    auto& otherDevice = *in.desk.keymap().other()->sectionDetail()->deviceDetail();
    otherDevice.setIs_vendor_id_Enabled(false);
    otherDevice.setIs_product_id_Enabled(false);
    // Being built in was all the main device was identified by, so now neither device has an
    // identifier left.
    in.desk.keymap().main()->sectionDetail()->deviceDetail()->setIs_builtin_keyboard(false);
    const auto text = in.render();
    EXPECT_EQ(text->find("device_if"), std::string::npos);
    conditions = asArray(*text)[0]["conditions"];
    // The conditions member stays, as an empty list, and the linter accepts that.
    EXPECT_EQ(conditions, nlohmann::json::array());
    KarabinerLint lint;
    EXPECT_EQ(lint.manipulator(asArray(*text)[0]), std::vector<std::string>{});
}

// The preview returns a text in every case, also where render gives nothing or throws: a fixed
// sentence, the generated rule, or a prefix with the name of the error case.
TEST(ComboManipulator, InspectorPreview) {
    ComboInputs in;
    EXPECT_EQ(comboUserJSONPreview(*in.desk.config, *in.combo, Layer::layer0, SpecificCondition::condition0),
              kNoValidCustomization);
    setTap(in.to(), TK(TK::ControlsAndSymbols::escape));
    in.to().setIsUserCustomJSONEnabled(true);
    // This text would make the export throw invalidUserJSON, so an equal result proves that the
    // preview does not read it.
    in.to().setUserJSONEContent("none");
    EXPECT_EQ(comboUserJSONPreview(*in.desk.config, *in.combo, Layer::layer0, SpecificCondition::condition0),
              *in.render(true))
        << "the stored JSON is ignored";
    in.combo->setSimultaneouses({{in.desk.j->id()}});
    EXPECT_EQ(comboUserJSONPreview(*in.desk.config, *in.combo, Layer::layer0, SpecificCondition::condition0),
              std::string(kPreviewErrorPrefix) + "shortageOfSimultaneous");
    // The preview does not throw, yet it marks the target just as an export does.
    EXPECT_TRUE(in.to().error());
}

// A chord combo with only one half customized is written exactly as the same combo with tap/hold
// off, no steps and that half as its tap, in the export and in the inspector's preview.
TEST(ComboManipulator, ChordWithOneHalfIsThatHalfsPlainForm) {
    for (const bool holdOnly : {false, true})
        for (const bool repeat : {false, true}) {
            SCOPED_TRACE(std::string(holdOnly ? "hold only, " : "tap only, ") + (repeat ? "repeat" : "chord"));
            ComboInputs in;
            withEverything(in);
            // The key under test starts as an ordinary tap with tap/hold off. This gives the text
            // that the one-half chord is compared with.
            setTap(in.to(), TK(TK::LetterKeys::b), {true, true});
            in.to().setIs_repeat(repeat);
            // Has to be rendered before tap/hold is switched on below.
            const auto plain = in.render();

            if (holdOnly) {
                // Moves the same key and modifiers from the tap half to the hold half. Lazy is
                // switched on as well and must leave no trace, since the plain text was rendered
                // without it.
                in.to().setIsCustomized_tap(false);
                setHold(in.to(), TK(TK::LetterKeys::b), {true, true});
                in.to().setIs_lazy(true);
            }
            in.to().setIsTapHoldEnabled(true);
            // The timeout and the step are settings that the plain form has no use for; the
            // comparison fails if either shows up in the text.
            in.to().setIs_alone_timeout_enabled(true);
            addSteps(in.to(), {step(TK(TK::LetterKeys::w))});
            const auto text = in.render();
            ASSERT_TRUE(text);
            EXPECT_EQ(text, plain);
            EXPECT_FALSE(asArray(*text)[0].contains("to_if_alone"));
            EXPECT_EQ(comboUserJSONPreview(*in.desk.config, *in.combo, in.layer, in.condition), *plain);

            // Adds the half that was missing. The last manipulator is the one examined, because
            // the repeat form writes three and the chord form one.
            if (holdOnly) setTap(in.to(), TK(TK::LetterKeys::a));
            else setHold(in.to(), TK(TK::ModifierKeys::left_shift));
            EXPECT_TRUE(asArray(*in.render()).back().contains("to_if_alone")) << "with both halves it stays a chord";
        }
}

// A combo has no key of its own: with only its hold half and tap/hold on it sends that half for
// both (the duration style as a tap/hold, the chord style as its plain form above); with tap/hold off
// the hold half is dormant and nothing is written; with only its tap half the duration style is its
// plain form too.
TEST(ComboManipulator, OneHalfInTheDurationStyleAndADormantHold) {
    KarabinerLint lint;
    ComboInputs holdOnly;
    // Only the hold half is set, and tap/hold is still off.
    setHold(holdOnly.to(), TK(TK::ModifierKeys::left_shift));
    EXPECT_EQ(holdOnly.render(), std::nullopt) << "tap/hold off: dormant";
    EXPECT_EQ(comboUserJSONPreview(*holdOnly.desk.config, *holdOnly.combo, holdOnly.layer, holdOnly.condition),
              "there is no Valid Customization");
    // Switching tap/hold on wakes the hold half. In the duration style it then serves both
    // outcomes, so left_shift stands under to_if_alone and to_if_held_down alike.
    holdOnly.to().setIsTapHoldEnabled(true);
    holdOnly.to().setTapHoldType(TapHoldType::duration);
    const auto duration = asArray(*holdOnly.render());
    ASSERT_EQ(duration.size(), 1u);
    EXPECT_EQ(duration[0]["to_if_alone"][0]["key_code"], "left_shift");
    EXPECT_EQ(duration[0]["to_if_held_down"][0]["key_code"], "left_shift");
    EXPECT_EQ(lint.manipulator(duration[0]), std::vector<std::string>{});

    ComboInputs tapOnly;
    setTap(tapOnly.to(), TK(TK::LetterKeys::b), {true, true});
    // The text to compare with, taken while tap/hold is off.
    const auto plain = tapOnly.render();
    tapOnly.to().setIsTapHoldEnabled(true);
    tapOnly.to().setTapHoldType(TapHoldType::duration);
    // A held-down threshold has no meaning without a hold half and must not appear either.
    tapOnly.to().setIs_held_down_threshold_enabled(true);
    EXPECT_EQ(tapOnly.render(), plain);
}

// --- combo rule --------------------------------------------------------------------------------

std::vector<std::size_t> keyCounts(const nlohmann::json& rule) {
    // The number of keys of each manipulator in written order. In the test below each combo has
    // only a plain tap and so gives one manipulator.
    std::vector<std::size_t> counts;
    for (const auto& m : rule["manipulators"]) counts.push_back(m["from"]["simultaneous"].size());
    return counts;
}

// Layer5 is written before layer0. Inside a layer combos with more keys come first, and equal
// counts keep their stored order.
TEST(ComboRule, LayersThenKeyCountThenStoredOrder) {
    Desk desk;
    auto a = desk.combo({desk.a, desk.s}, Layer::layer0, 1);
    auto b = desk.combo({desk.d, desk.f, desk.g}, Layer::layer0, 2);
    auto c = desk.combo({desk.h, desk.j}, Layer::layer0, 3);
    auto d = desk.combo({desk.a, desk.k}, Layer::layer5, 4);
    auto e = desk.combo({desk.s, desk.k}, Layer::layer5, 5);
    // With four keys it would come first in layer5. It has no tap, so it must not appear at all.
    auto uncustomized = desk.combo({desk.a, desk.s, desk.d, desk.f}, Layer::layer5, 6);
    for (const auto& combo : {a, b, c, d, e}) setTap(*combo->toDetail(), TK(TK::ControlsAndSymbols::escape));
    // A copy from before the export, to show below that the sorting leaves the stored collection
    // as it was.
    const auto storedOrder =
        desk.config->comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer0)->array();

    const auto text = desk.comboRuleText();
    ASSERT_TRUE(text);
    const auto rule = nlohmann::json::parse(*text);
    EXPECT_EQ(rule["description"], "Combo Layer1...8 and Default");
    std::vector<std::string> firstKeys;
    for (const auto& m : rule["manipulators"]) firstKeys.push_back(m["from"]["simultaneous"][0]["key_code"]);
    // Layer5 gives a+k and s+k in stored order. Then layer0 gives d+f+g for its three keys,
    // followed by a+s and h+j.
    EXPECT_EQ(firstKeys, (std::vector<std::string>{"a", "s", "d", "a", "h"}));
    EXPECT_EQ(keyCounts(rule), (std::vector<std::size_t>{2, 2, 3, 2, 2}));
    EXPECT_EQ(rule["manipulators"][0]["conditions"][0]["name"], "layer5");
    // Index 2 is the three-key combo, the first one of layer0.
    EXPECT_EQ(rule["manipulators"][2]["conditions"].size(), 1u) << "layer0: the device alone";
    EXPECT_EQ(desk.config->comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer0)->array(),
              storedOrder);
    EXPECT_EQ(desk.comboRuleText(), text) << "a second export renders the same order";

    // A search backwards from position 0 can only match at the very start, so this checks the
    // opening indentation. The next line checks the closing one.
    EXPECT_EQ(text->rfind("        {\n            \"description\": ", 0), 0u);
    EXPECT_TRUE(text->ends_with("}\n            ]\n        }"));
}

TEST(ComboRule, SortIsStableAndDescending) {
    std::vector<std::shared_ptr<Combo>> combos;
    // The counts 2, 3, 2, 4, 3, 2 have to come out as 4, 3, 3, 2, 2, 2, which are the indices 3,
    // 1, 4, 0, 2, 5. Indices with equal counts stay ascending.
    for (std::size_t keys : {2, 3, 2, 4, 3, 2}) {
        combos.push_back(std::make_shared<Combo>(target()));
        // One random id repeated, as only the number of keys matters for the order.
        combos.back()->setSimultaneouses(std::vector<CustomUUID>(keys, CustomUUID{Uuid::random()}));
    }
    // Copies the pointers, so the comparison below is by identity and can tell combos with equal
    // key counts apart.
    auto sorted = combos;
    sortCombos(sorted);
    EXPECT_EQ(sorted,
              (std::vector<std::shared_ptr<Combo>>{combos[3], combos[1], combos[4], combos[0], combos[2], combos[5]}));
}

TEST(ComboRule, DescriptionOneManipulatorAndNothing) {
    Desk desk;
    EXPECT_EQ(desk.comboRuleText(SpecificCondition::condition2), std::nullopt);
    // The quotes in the name have to be escaped in the rule text, or the parse below would fail.
    desk.slotDetail(SpecificCondition::condition2).setName("Safari \"beta\"");
    auto combo = desk.combo({desk.a, desk.s}, Layer::layer1, 1, SpecificCondition::condition2);
    // A slot whose combos are all uncustomized gives no rule, rather than one with an empty list.
    EXPECT_EQ(desk.comboRuleText(SpecificCondition::condition2), std::nullopt) << "not customized";
    setTap(*combo->toDetail(), TK(TK::ControlsAndSymbols::escape));
    const auto text = desk.comboRuleText(SpecificCondition::condition2);
    ASSERT_TRUE(text);
    EXPECT_EQ(nlohmann::json::parse(*text)["description"], "Combo Layer1...8 and Default in Safari \"beta\"");
    // This separator would stand between two manipulators, and there is only one.
    EXPECT_EQ(text->find(",\n                {"), std::string::npos);
}

// One combo that can be exported and two that fail for different reasons. The export goes on past
// the first failure, so that a single error can report both.
TEST(ComboRule, FailingComboIsMarkedAndSelected) {
    Desk desk;
    auto good = desk.combo({desk.a, desk.s, desk.d}, Layer::layer4, 1, SpecificCondition::condition2);
    auto bad = desk.combo({desk.j, desk.keypad}, Layer::layer4, 2, SpecificCondition::condition2);
    auto later = desk.combo({desk.j}, Layer::layer0, 3, SpecificCondition::condition2);
    for (const auto& combo : {good, bad, later}) setTap(*combo->toDetail(), TK(TK::ControlsAndSymbols::escape));
    // Remembered to show that selecting the failing combo leaves the selected key alone.
    const auto selectedKey = desk.selections().keyboardKey();
    try {
        desk.comboRuleText(SpecificCondition::condition2);
        FAIL() << "a combo key in a switched-off block must stop the export";
    } catch (const ExportError& error) {
        // The thrown error is that of the first failing combo in export order, the one in layer4.
        // Failures found later hang on it as others().
        EXPECT_EQ(error.errorCase(), Case::invalidIDinKeymap);
        // Every failing combo is named, by its keys, its slot and its layer.
        ASSERT_EQ(error.others().size(), 1u);
        EXPECT_EQ(error.others()[0].errorCase(), Case::shortageOfSimultaneous);
        const std::string slot = desk.slotDetail(SpecificCondition::condition2).name();
        // The lines start with the thrown error itself and go on with the others. Layer0 is called
        // Base here.
        EXPECT_EQ(error.failureLines(),
                  (std::vector<std::string>{
                      "Combo \u201CJ\u201D + \u201C1\u201D (condition \u201C" + slot +
                          "\u201D, Layer 4): A key assigned to the combo could not be found on the keyboard.",
                      "Combo \u201CJ\u201D (condition \u201C" + slot +
                          "\u201D, Base): A combo must include at least two simultaneous key presses."}));
    }
    EXPECT_TRUE(bad->toDetail()->error());
    EXPECT_FALSE(good->toDetail()->error());
    EXPECT_TRUE(later->toDetail()->error()) << "later combos are visited and marked too";
    // The first failure is selected.
    EXPECT_EQ(desk.selections().combo(), bad);
    // Layer and condition move along with the combo, so that the selection agrees with where the
    // combo is stored.
    EXPECT_EQ(desk.selections().layer(), Layer::layer4);
    EXPECT_EQ(desk.selections().condition(), SpecificCondition::condition2);
    EXPECT_EQ(desk.selections().keyboardKey(), selectedKey);
    EXPECT_EQ(desk.selections().tab(), SelectedTab::remap);
}

} // namespace
