// The key manipulator in every form, against golden files in tests/data/export/keys/. Set
// KEYQUILT_REGENERATE_GOLDEN=1 to rewrite the files after a deliberate change, then review the diff.

#include <gtest/gtest.h>

#include <functional>

#include "ExportFixtures.h"
#include "KarabinerEngine.h"
#include "KarabinerLint.h"
#include "export/JSONExporter.h"

using namespace kq;
using namespace kq::test;

namespace {

using TK = ToKeycode;
using FK = FromKeycode;
using Case = ExportError::Case;

// Everything keyManipulators takes.
struct Inputs {
    // Left as they are, these defaults render to nullopt because the target has neither half
    // customized, so a case has to set something on it first. The members are shared pointers:
    // copying an Inputs copies the pointers, and both copies then change the same target, slot and
    // device.
    std::shared_ptr<FromDetail> from = fromKey(FK(FK::LetterKeys::q));
    std::shared_ptr<ToDetail> to = target();
    Layer layer = Layer::layer0;
    SpecificCondition condition = SpecificCondition::condition0;
    std::shared_ptr<ConditionDetail> slot = defaultSlot();
    std::shared_ptr<DeviceDetail> device = bareDevice();
    KeycodeRegion region = KeycodeRegion::ANSI;
    std::shared_ptr<MacroCollection> macros = kq::test::macros();

    // The result is the bare text of one or more manipulators separated by commas, without array
    // brackets. It is nullopt when there is nothing to write, and an ExportError is thrown when
    // the target cannot be written.
    std::optional<std::string> render(bool ignoreUserJSON = false) const {
        return keyManipulators(*from, *to, layer, condition, *slot, *device, region, *macros, ignoreUserJSON);
    }
};

// Conditions on every side: layer, a device with two identifiers and an application.
void withConditions(Inputs& in) {
    // The slot and the device are replaced by new objects, not edited. A case that wants another
    // slot therefore has to assign it after this call, or its own choice is lost.
    in.layer = Layer::layer2;
    in.condition = SpecificCondition::condition3;
    in.slot = slot(ConditionType::appllication, "Safari", "com.apple.Safari");
    in.device = std::make_shared<DeviceDetail>(Devices::main, true, std::string("834"), std::string("1452"));
}

// Which reference manipulator of shapes-all-kinds.json a generated one must match in shape.
enum class Kind { plain, duration, chord, multiTapLast, multiTapFirst, other };

// The name is both the trace label and the stem of the golden file, so renaming a case means
// renaming its file. The kinds follow the order of the written manipulators, one entry for each,
// so their number is also the expected number of manipulators.
struct KeyGolden {
    const char* name;
    std::vector<Kind> kinds;
    std::function<void(Inputs&)> build;
};

// The steps counted here are those that get written. They come out from the last to the first,
// followed by the first press, so n steps give n + 1 manipulators: 1 gives last, first, and 3
// gives last, other, other, first.
std::vector<Kind> multiTapKinds(int steps) {
    std::vector<Kind> kinds{Kind::multiTapLast};
    for (int i = 1; i < steps; ++i) kinds.push_back(Kind::other);
    kinds.push_back(Kind::multiTapFirst);
    return kinds;
}

// The macro sends h with left shift, then i without modifiers. Targets refer to it by the text of
// fixed id 90, so a case that uses that id also has to put this macro into its collection, or
// rendering throws.
std::shared_ptr<Macro> userMacro() {
    return macro("user", {{TK(TK::LetterKeys::h), {true, true}}, {TK(TK::LetterKeys::i), {false}}}, 90);
}

const std::vector<KeyGolden>& keyGoldens() {
    // The table is built once and kept for the whole run. Each build function edits an Inputs
    // handed to it and keeps no state of its own, so the order of the cases does not matter.
    static const std::vector<KeyGolden> cases{
        {"plain", {Kind::plain}, [](Inputs& in) { setTap(*in.to, TK(TK::LetterKeys::a)); }},
        {"plain_conditions_modifiers",
         {Kind::plain},
         [](Inputs& in) {
             withConditions(in);
             setTap(*in.to, TK(TK::ShiftSymbols::exclamation), {true, false, false, true});
         }},
        {"plain_layer_key",
         {Kind::plain},
         [](Inputs& in) {
             in.from = fromKey(FK(FK::ModifierKeys::caps_lock));
             setTap(*in.to, TK(TK::LayerKeys::layer1), {true, true, true});
         }},
        {"plain_consumer_source",
         {Kind::plain},
         [](Inputs& in) {
             in.from = fromKey(FK(FK::MediaControls::play_or_pause));
             setTap(*in.to, TK(TK::SoftwareFunction::CGEvent_double_click_left));
         }},
        {"duration",
         {Kind::duration},
         [](Inputs& in) {
             in.from = fromKey(FK(FK::ControlsAndSymbols::spacebar));
             in.to->setIsTapHoldEnabled(true);
             in.to->setTapHoldType(TapHoldType::duration);
             setTap(*in.to, TK(TK::ControlsAndSymbols::spacebar));
             setHold(*in.to, TK(TK::ModifierKeys::left_shift));
         }},
        {"duration_conditions_parameters",
         {Kind::duration},
         [](Inputs& in) {
             withConditions(in);
             // This has to follow withConditions, whose application slot it replaces. The layer,
             // the condition number and the device with two identifiers stay in force.
             in.slot = slot(ConditionType::input_source, "Japanese", "ja");
             in.to->setIsTapHoldEnabled(true);
             in.to->setTapHoldType(TapHoldType::duration);
             in.to->setIs_lazy(true);
             in.to->setIs_held_down_threshold_enabled(true);
             in.to->setIsMultiTapThresholdEnabled(true);
             setTap(*in.to, TK(TK::LetterKeys::f));
             setHold(*in.to, TK(TK::ModifierKeys::left_command), {true, true});
         }},
        {"chord",
         {Kind::chord},
         [](Inputs& in) {
             in.from = fromKey(FK(FK::ControlsAndSymbols::tab));
             // No style is chosen here: a new target is in the chord style, and the expected kind
             // depends on that default. The duration cases set their style explicitly.
             in.to->setIsTapHoldEnabled(true);
             setTap(*in.to, TK(TK::ControlsAndSymbols::tab));
             setHold(*in.to, TK(TK::LayerKeys::layer1));
         }},
        {"chord_conditions_parameters",
         {Kind::chord},
         [](Inputs& in) {
             in.layer = Layer::layer1;
             in.condition = SpecificCondition::condition7;
             in.slot = slot(ConditionType::finger_count, "Two fingers", "2");
             in.to->setIsTapHoldEnabled(true);
             in.to->setIs_alone_timeout_enabled(true);
             in.to->setTo_if_alone_timeout_milliseconds(300.0);
             in.to->setIs_lazy(true);
             setTap(*in.to, TK(TK::ControlsAndSymbols::escape));
             setHold(*in.to, TK(TK::ModifierKeys::left_control));
         }},
        // Without its tap half a key taps as itself: j holding b types "j" on a tap.
        {"chord_without_tap",
         {Kind::chord},
         [](Inputs& in) {
             in.from = fromKey(FK(FK::LetterKeys::j));
             in.to->setIsTapHoldEnabled(true);
             setHold(*in.to, TK(TK::LetterKeys::b));
         }},
        // The same with a modifier held, with lazy and the timeout of the chord form.
        {"chord_without_tap_modifier",
         {Kind::chord},
         [](Inputs& in) {
             in.layer = Layer::layer1;
             in.condition = SpecificCondition::condition7;
             in.slot = slot(ConditionType::finger_count, "Two fingers", "2");
             in.to->setIsTapHoldEnabled(true);
             in.to->setIs_alone_timeout_enabled(true);
             in.to->setTo_if_alone_timeout_milliseconds(300.0);
             in.to->setIs_lazy(true);
             setHold(*in.to, TK(TK::ModifierKeys::left_control));
         }},
        // Without its hold half a chord would send the tap twice: the plain manipulator instead,
        // whatever its lazy flag, timeout and steps.
        {"chord_without_hold",
         {Kind::plain},
         [](Inputs& in) {
             in.layer = Layer::layer1;
             in.to->setIsTapHoldEnabled(true);
             in.to->setIs_lazy(true);
             in.to->setIs_alone_timeout_enabled(true);
             setTap(*in.to, TK(TK::LetterKeys::b), {true, true});
             addSteps(*in.to, {step(TK(TK::LetterKeys::w))});
         }},
        // The duration style alike: a tap sends the key itself (with the halt flag), a hold the
        // hold half.
        {"duration_without_tap",
         {Kind::duration},
         [](Inputs& in) {
             in.from = fromKey(FK(FK::ControlsAndSymbols::spacebar));
             in.to->setIsTapHoldEnabled(true);
             in.to->setTapHoldType(TapHoldType::duration);
             in.to->setIs_lazy(true);
             setHold(*in.to, TK(TK::ModifierKeys::left_shift));
         }},
        // Without its hold half a duration target is the plain manipulator of its tap.
        {"duration_without_hold",
         {Kind::plain},
         [](Inputs& in) {
             in.to->setIsTapHoldEnabled(true);
             in.to->setTapHoldType(TapHoldType::duration);
             in.to->setIs_held_down_threshold_enabled(true);
             setTap(*in.to, TK(TK::LetterKeys::b), {true, true});
         }},
        {"repeat",
         {Kind::other, Kind::other, Kind::other},
         [](Inputs& in) {
             // The repeat flag turns one chord into three manipulators. The reference document has
             // no counterpart for them, so they are marked as other and checked by the linter and
             // by their member names, not by their exact shape.
             in.to->setIsTapHoldEnabled(true);
             in.to->setIs_repeat(true);
             setTap(*in.to, TK(TK::ArrowKeys::down_arrow));
             setHold(*in.to, TK(TK::ModifierKeys::left_option));
         }},
        {"repeat_conditions_parameters",
         {Kind::other, Kind::other, Kind::other},
         [](Inputs& in) {
             withConditions(in);
             in.to->setIsTapHoldEnabled(true);
             in.to->setIs_repeat(true);
             in.to->setIs_alone_timeout_enabled(true);
             in.to->setIsMultiTapThresholdEnabled(true);
             in.to->setMultiTapThreshold(150.0);
             setTap(*in.to, TK(TK::ArrowKeys::down_arrow));
             setHold(*in.to, TK(TK::ModifierKeys::left_option));
         }},
        {"multitap_1", multiTapKinds(1),
         [](Inputs& in) {
             setTap(*in.to, TK(TK::LetterKeys::q));
             addSteps(*in.to, {step(TK(TK::NumberKeys::one), std::nullopt, {true, true, false, true})});
         }},
        {"multitap_2_conditions_parameters", multiTapKinds(2),
         [](Inputs& in) {
             withConditions(in);
             setTap(*in.to, TK(TK::LetterKeys::q), {true, true});
             in.to->setIsMultiTapThresholdEnabled(true);
             in.to->setMultiTapThreshold(250.0);
             addSteps(*in.to, {step(TK(TK::LetterKeys::w)), step(TK(TK::LetterKeys::e))});
         }},
        {"multitap_3_skipping_a_hold_only_step", multiTapKinds(3),
         [](Inputs& in) {
             setTap(*in.to, TK(TK::LetterKeys::q));
             // With tap/hold off, a step needs a tap half to be written. The second step has only
             // a hold half and is passed over, so these four steps count as three and give four
             // manipulators.
             addSteps(*in.to, {step(TK(TK::LetterKeys::w)), step(std::nullopt, TK(TK::LetterKeys::x)),
                               step(TK(TK::LetterKeys::e)), step(TK(TK::LetterKeys::r))});
         }},
        {"multitap_hold_1",
         {Kind::other, Kind::other},
         [](Inputs& in) {
             // Steps of a target with tap/hold on in the duration style may have hold halves too.
             // The count rule stays the same, one manipulator for each written step plus the first
             // press, but no reference shape exists for this form.
             in.to->setIsTapHoldEnabled(true);
             in.to->setTapHoldType(TapHoldType::duration);
             setTap(*in.to, TK(TK::LetterKeys::q));
             setHold(*in.to, TK(TK::ModifierKeys::left_control));
             addSteps(*in.to, {step(TK(TK::LetterKeys::w), TK(TK::ModifierKeys::left_command))});
         }},
        {"multitap_hold_2_conditions_parameters",
         {Kind::other, Kind::other, Kind::other},
         [](Inputs& in) {
             withConditions(in);
             in.to->setIsTapHoldEnabled(true);
             in.to->setTapHoldType(TapHoldType::duration);
             in.to->setIs_lazy(true);
             in.to->setIs_held_down_threshold_enabled(true);
             in.to->setIsMultiTapThresholdEnabled(true);
             in.to->setMultiTapThreshold(300.0);
             setTap(*in.to, TK(TK::LetterKeys::q));
             setHold(*in.to, TK(TK::ModifierKeys::left_control));
             // The second step has only a hold half and still counts here, unlike in the form
             // without holds: two steps give three manipulators.
             addSteps(*in.to, {step(TK(TK::LetterKeys::w)), step(std::nullopt, TK(TK::ModifierKeys::left_shift))});
         }},
        {"multitap_hold_3_macro_step",
         {Kind::other, Kind::other, Kind::other, Kind::other},
         [](Inputs& in) {
             in.macros = macros({userMacro()});
             in.to->setIsTapHoldEnabled(true);
             in.to->setTapHoldType(TapHoldType::duration);
             setTap(*in.to, TK(TK::LetterKeys::q));
             // The step starts with neither half set and gets only a macro as its hold half. It is
             // written like its neighbours, so three steps give four manipulators.
             auto macroStep = std::make_shared<ToDetail_multi>();
             setHoldMacro(*macroStep, fixedId(90).text());
             addSteps(*in.to, {step(TK(TK::LetterKeys::w)), macroStep, step(TK(TK::LetterKeys::e))});
         }},
        {"multitap_first_press_macro", multiTapKinds(1),
         [](Inputs& in) {
             in.macros = macros({userMacro()});
             setTapMacro(*in.to, fixedId(90).text());
             addSteps(*in.to, {step(TK(TK::LetterKeys::w))});
         }},
        {"macro_tap_plain",
         {Kind::plain},
         [](Inputs& in) {
             in.macros = macros({userMacro()});
             setTapMacro(*in.to, fixedId(90).text());
         }},
        {"macro_hold_duration",
         {Kind::duration},
         [](Inputs& in) {
             in.to->setIsTapHoldEnabled(true);
             in.to->setTapHoldType(TapHoldType::duration);
             setTap(*in.to, TK(TK::LetterKeys::q));
             // The macro collection stays at its default here, so this id has to resolve without a
             // macro being added, in contrast to the id of userMacro().
             setHoldMacro(*in.to, "か");
         }},
        {"macro_tap_chord",
         {Kind::chord},
         [](Inputs& in) {
             in.macros = macros({userMacro()});
             in.to->setIsTapHoldEnabled(true);
             setTapMacro(*in.to, fixedId(90).text());
             setHold(*in.to, TK(TK::ModifierKeys::left_shift));
         }},
    };
    return cases;
}

const nlohmann::json& referenceShapes() {
    // Parsed on the first call and then reused, since the shape checks come back to it for each
    // generated manipulator. The returned reference stays valid because the document is static.
    static const nlohmann::json doc =
        nlohmann::json::parse(readFile(KEYQUILT_TEST_DATA "/karabiner/keyquilt-shapes/shapes-all-kinds.json"));
    return doc;
}

std::optional<nlohmann::json> reference(Kind kind) {
    // The kinds are tied to positions in the second rule of the reference document. Inserting or
    // reordering manipulators there changes what each kind is compared with, without any error
    // from this lookup as long as five remain.
    const auto& keymapRule = referenceShapes().at("rules").at(1).at("manipulators");
    switch (kind) {
    case Kind::plain: return keymapRule.at(0);
    case Kind::duration: return keymapRule.at(1);
    case Kind::chord: return keymapRule.at(2);
    case Kind::multiTapLast: return keymapRule.at(3);
    case Kind::multiTapFirst: return keymapRule.at(4);
    case Kind::other: return std::nullopt;
    }
    return std::nullopt;
}

// Member names and JSON types of an object, and of its "from" object.
std::map<std::string, std::string> shape(const nlohmann::json& m) {
    // Two manipulators have equal shapes when they have the same members with the same JSON types;
    // values and member order play no part. A manipulator with a string "type", a "from" of
    // {"key_code": "q"} and a "to" array gives type: string, from: object, to: array and
    // from.<event>: string.
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : m.items()) out[key] = value.type_name();
    for (const auto& [key, value] : m.at("from").items()) {
        // The member that names the source event is folded into one label, so that a media key can
        // match a reference written for an ordinary key, whose event member has another name.
        const bool named = key != "modifiers" && key != "simultaneous" && key != "simultaneous_options";
        out["from." + (named ? std::string("<event>") : key)] = value.type_name();
    }
    return out;
}

void checkShapes(const std::string& name, const nlohmann::json& manipulators, const std::vector<Kind>& kinds) {
    // The kinds index the manipulators below, so a different count has to stop here. A fatal
    // assertion leaves just this helper, and the caller goes on with its next golden case.
    ASSERT_EQ(manipulators.size(), kinds.size()) << name;
    std::set<std::string> referenceKeys;
    // The member names found across the whole reference rule serve as the vocabulary for
    // manipulators without a reference of their own.
    for (const auto& m : referenceShapes().at("rules").at(1).at("manipulators"))
        for (const auto& [key, value] : m.items()) referenceKeys.insert(key);
    KarabinerLint lint;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const auto& m = manipulators[i];
        EXPECT_EQ(lint.manipulator(m), std::vector<std::string>{}) << name << " #" << i;
        if (m.contains("parameters")) {
            EXPECT_TRUE(KarabinerLint::ownParameters(m.at("parameters"))) << name;
        }
        // With a reference the match is exact, so a missing member fails just as an extra one
        // does. Without one, a generated manipulator may leave out members but may not introduce a
        // name the reference rule does not use.
        if (auto ref = reference(kinds[i])) {
            EXPECT_EQ(shape(m), shape(*ref)) << name << " #" << i;
        } else {
            for (const auto& [key, value] : m.items()) EXPECT_TRUE(referenceKeys.contains(key)) << name << " " << key;
        }
    }
}

TEST(KeyManipulatorGolden, EveryForm) {
    for (const auto& golden : keyGoldens()) {
        SCOPED_TRACE(golden.name);
        // Each case starts from fresh inputs, as the build functions change the shared objects in
        // place and settings would otherwise carry over to the next case.
        Inputs in;
        golden.build(in);
        const auto text = in.render();
        ASSERT_TRUE(text.has_value());
        const std::string path = std::string(KEYQUILT_TEST_DATA "/export/keys/") + golden.name + ".txt";
        EXPECT_TRUE(matchesGoldenFile(*text, path));
        EXPECT_EQ(text->find("this message"), std::string::npos);
        // Declared outside the assertion so that the parsed value is still there afterwards. The
        // golden comparison covers the exact text, while this parse allows the structure to be
        // checked even when the text differs from its file.
        nlohmann::json parsed;
        ASSERT_NO_THROW(parsed = asArray(*text));
        checkShapes(golden.name, parsed, golden.kinds);
    }
}

// Two manipulators of the reference document come straight out of these templates.
TEST(KeyManipulatorGolden, MatchesTheReferenceDocument) {
    // The document is kept as raw text because the generated manipulators are searched for as
    // substrings. Indentation, member order and number format therefore have to agree too, which
    // the shape comparison would not notice.
    const std::string doc = readFile(KEYQUILT_TEST_DATA "/karabiner/keyquilt-shapes/shapes-all-kinds.json");

    Inputs plain;
    plain.from = fromKey(FK(FK::ModifierKeys::caps_lock));
    plain.condition = SpecificCondition::condition1;
    plain.slot = slot(ConditionType::input_source, "Japanese", "ja");
    // Just one of the two device identifiers is given, so this also covers the condition text for
    // a device with the other one absent.
    plain.device = std::make_shared<DeviceDetail>(Devices::main, true, std::string("834"), std::nullopt);
    setTap(*plain.to, TK(TK::ModifierKeys::left_control));
    EXPECT_NE(doc.find(*plain.render()), std::string::npos) << *plain.render();

    Inputs duration;
    duration.from = fromKey(FK(FK::ControlsAndSymbols::spacebar));
    duration.layer = Layer::layer2;
    duration.to->setIsTapHoldEnabled(true);
    duration.to->setTapHoldType(TapHoldType::duration);
    duration.to->setIs_lazy(true);
    // The thresholds are switched on but keep their default values, so the numbers in the
    // reference document have to equal those defaults.
    duration.to->setIs_held_down_threshold_enabled(true);
    duration.to->setIsMultiTapThresholdEnabled(true);
    setTap(*duration.to, TK(TK::ControlsAndSymbols::spacebar));
    setHold(*duration.to, TK(TK::ModifierKeys::left_shift));
    EXPECT_NE(doc.find(*duration.render()), std::string::npos) << *duration.render();
}

TEST(KeyManipulator, UserJSON) {
    Inputs in;
    in.to->setIsUserCustomJSONEnabled(true);
    // Valid text is one object or several separated by commas. The second sample has outer spaces
    // and an inner line break, which have to come back untouched: the text is checked by parsing
    // but not written anew.
    for (const char* valid : {R"({"type": "basic", "from": {"key_code": "a"}})", " {}, {\n} ", "{\"a\": [1, {}]}"}) {
        in.to->setUserJSONEContent(valid);
        EXPECT_EQ(in.render(), valid) << "returned as stored, even with neither half customized";
    }
    in.slot->setIsEnabled(false);
    in.to->setUserJSONEContent("{}");
    EXPECT_EQ(in.render(), "{}") << "also in a switched-off slot";

    // The text has to fit between the brackets of a manipulators array and add nothing but
    // objects. Thus "{}], [{}" is refused although it would balance inside a larger array, and so
    // are an array, a bare value, a trailing comma and a comment.
    for (const char* invalid : {"none", "", "  ", "{", "{},", "[]", "1", "\"text\"", "{} {}", "{}], [{}", "null",
                                "{\"a\": 1,}", "{} // note", "[{}]"}) {
        in.to->setUserJSONEContent(invalid);
        try {
            in.render();
            // A nonfatal failure lets the loop go on to the remaining texts when one of them is
            // wrongly accepted.
            ADD_FAILURE() << invalid;
        } catch (const ExportError& e) {
            EXPECT_EQ(e.errorCase(), Case::invalidUserJSON) << invalid;
            // Shared pointers are compared, so the error has to carry this very target and not an
            // equal copy.
            EXPECT_EQ(e.toDetail(), in.to);
        }
        EXPECT_EQ(in.to->userJSONEContent(), invalid);
    }

    // The inspector's call renders the target instead.
    in.slot->setIsEnabled(true);
    // The target still holds the last invalid text from the loop. A successful render with
    // ignoreUserJSON therefore shows that the stored text is not even checked in that mode.
    setTap(*in.to, TK(TK::LetterKeys::a));
    Inputs plain;
    // Both inputs now share one target, so the flag changed through in.to also governs plain. It
    // is off while the expected text is generated and on again when the ignoring call has to
    // produce the same text.
    plain.to = in.to;
    in.to->setIsUserCustomJSONEnabled(false);
    const auto generated = plain.render();
    in.to->setIsUserCustomJSONEnabled(true);
    EXPECT_EQ(in.render(true), generated);
}

TEST(KeyManipulator, NothingToExport) {
    // In these cases there is nothing to write, which is reported as nullopt and not as an
    // ExportError. The multi-tap flag alone does not count as content, and neither does a step
    // with both halves unset.
    Inputs in;
    EXPECT_EQ(in.render(), std::nullopt) << "neither half customized";
    in.to->setIsMultiTapHoldEnabled(true);
    EXPECT_EQ(in.render(), std::nullopt) << "multi-tap on without steps";
    addSteps(*in.to, {std::make_shared<ToDetail_multi>()});
    EXPECT_EQ(in.render(), std::nullopt) << "multi-tap on with only unset steps";
    // A new target drops the steps and flags gathered above. Its tap half is set, so the
    // switched-off slot is what suppresses the output.
    in.to = target();
    setTap(*in.to, TK(TK::LetterKeys::a));
    in.slot->setIsEnabled(false);
    EXPECT_EQ(in.render(), std::nullopt) << "switched-off slot";
}

TEST(KeyManipulator, MultiTapFallsBackOrIsIgnored) {
    Inputs plain;
    setTap(*plain.to, TK(TK::LetterKeys::a));
    const auto expected = plain.render();

    Inputs noUsable;
    // With equal ids the two targets differ just in their steps, so an id that reaches the text
    // cannot cause a mismatch.
    noUsable.to->setId(plain.to->id());
    setTap(*noUsable.to, TK(TK::LetterKeys::a));
    addSteps(*noUsable.to, {step(std::nullopt, TK(TK::LetterKeys::b)), std::make_shared<ToDetail_multi>()});
    EXPECT_EQ(noUsable.render(), expected) << "no step with a tap half: the plain manipulator";

    Inputs chord;
    chord.to->setIsTapHoldEnabled(true);
    setTap(*chord.to, TK(TK::LetterKeys::a));
    setHold(*chord.to, TK(TK::ModifierKeys::left_shift));
    // The text is taken before the step is added to the same target, so the comparison isolates
    // the effect of the step.
    const auto withoutSteps = chord.render();
    addSteps(*chord.to, {step(TK(TK::LetterKeys::w))});
    EXPECT_EQ(chord.render(), withoutSteps) << "chord style does not export steps";
}

// A target with only its tap half customized is written exactly as the same target with tap/hold
// off and no steps, in either style; the remap inspector stores the same text.
TEST(KeyManipulator, OnlyTheTapHalfIsThatHalfsPlainManipulator) {
    // Each build function is applied to two targets, one with tap/hold on and one with it off, so
    // whatever it sets is the same on both sides. The settings under test are added outside it.
    struct Row {
        const char* name;
        std::function<void(ToDetail&)> build;
        bool chordOnly = false; // steps of the duration style are written as its multi-tap form
    };
    const auto userMacroID = fixedId(90).text();
    const std::vector<Row> rows{
        {"key", [&](ToDetail& t) { setTap(t, TK(TK::LetterKeys::b)); }},
        {"key with modifiers, lazy",
         [&](ToDetail& t) {
             setTap(t, TK(TK::ShiftSymbols::exclamation), {true, false, true});
             t.setIs_lazy(true);
         }},
        {"modifier, lazy",
         [&](ToDetail& t) {
             setTap(t, TK(TK::ModifierKeys::left_shift));
             t.setIs_lazy(true);
         }},
        {"layer key", [&](ToDetail& t) { setTap(t, TK(TK::LayerKeys::layer1)); }},
        {"repeat",
         [&](ToDetail& t) {
             setTap(t, TK(TK::ArrowKeys::down_arrow));
             t.setIs_repeat(true);
             t.setIsMultiTapThresholdEnabled(true);
         }},
        {"macro", [&](ToDetail& t) { setTapMacro(t, userMacroID); }},
        {"steps",
         [&](ToDetail& t) {
             setTap(t, TK(TK::LetterKeys::q));
             addSteps(t, {step(TK(TK::LetterKeys::w))});
         },
         true},
    };
    for (const TapHoldType style : {TapHoldType::chord, TapHoldType::duration})
        for (const auto& row : rows) {
            // Duration-style steps are written as several manipulators, so the equality below does
            // not hold for them. Seven rows in two styles minus this pair leave 13 combinations.
            if (row.chordOnly && style == TapHoldType::duration) continue;
            SCOPED_TRACE(std::string(rawValue(style)) + ", " + row.name);
            Inputs tapOnly;
            withConditions(tapOnly);
            tapOnly.macros = macros({userMacro()});
            row.build(*tapOnly.to);
            tapOnly.to->setIsTapHoldEnabled(true);
            tapOnly.to->setTapHoldType(style);
            // Both timeouts are switched on although no hold half exists. They have to leave no
            // trace, which the later check for absent parameters confirms.
            tapOnly.to->setIs_alone_timeout_enabled(true);
            tapOnly.to->setIs_held_down_threshold_enabled(true);

            // The copy takes over the pointers, including the one to the target. A new target has
            // to replace it before anything is changed, or the edits below would alter tapOnly as
            // well.
            Inputs plain = tapOnly;
            plain.to = target();
            plain.to->setId(tapOnly.to->id());
            row.build(*plain.to);
            // The steps row leaves multi-tap steps on this target too. Turning the feature off
            // afterwards makes them dormant and gives the plain form to compare with.
            plain.to->setIsMultiTapHoldEnabled(false);

            const auto text = tapOnly.render();
            ASSERT_TRUE(text);
            // The whole text is compared, not the parsed JSON, so even a difference in spacing or
            // member order would fail.
            EXPECT_EQ(text, plain.render());
            const auto manipulators = asArray(*text);
            ASSERT_EQ(manipulators.size(), 1u);
            EXPECT_FALSE(manipulators.at(0).contains("to_if_alone"));
            EXPECT_FALSE(manipulators.at(0).contains("description"));
            EXPECT_FALSE(manipulators.at(0).contains("parameters"));
            EXPECT_EQ(KarabinerLint().manipulator(manipulators.at(0)), std::vector<std::string>{});
            EXPECT_EQ(text->find("this message"), std::string::npos);
            EXPECT_EQ(text->find("halt"), std::string::npos);

            // The same target with both halves keeps its form.
            setHold(*tapOnly.to, TK(TK::ModifierKeys::left_shift));
            // This counter-check shows that the missing hold half caused the plain form. The last
            // manipulator is examined because the repeat and steps rows can write several, with
            // the one for the tap and hold at the end.
            EXPECT_TRUE(asArray(*tapOnly.render())
                            .back()
                            .contains(style == TapHoldType::chord ? "to_if_alone" : "to_if_held_down"));
        }
}

// A key whose only customized half is its hold half, with tap/hold on, taps as itself: its own
// source key, without modifiers, where a tap fires, and the hold half where a hold fires, in either
// style and whatever the hold half sends. With tap/hold off the hold half is dormant and nothing is
// written at all. Every output passes the rule linter.
TEST(KeyManipulator, OnlyTheHoldHalfTapsAsTheKeyItself) {
    // The expected events are the bare ones. Flags that depend on the style are stripped from the
    // output before the comparison, so one list serves both styles.
    struct Hold {
        const char* name;
        std::function<void(ToDetail&)> set;
        nlohmann::json events; // what the hold half sends, without halt or lazy
    };
    const auto userMacroID = fixedId(90).text();
    const std::vector<Hold> holds{
        {"key",
         [](ToDetail& t) {
             setHold(t, TK(TK::LetterKeys::b), {true, false, true});
         },
         nlohmann::json::array({{{"key_code", "b"}, {"modifiers", {"left_control"}}}})},
        {"modifier", [](ToDetail& t) { setHold(t, TK(TK::ModifierKeys::left_shift)); },
         nlohmann::json::array({{{"key_code", "left_shift"}}})},
        {"layer", [](ToDetail& t) { setHold(t, TK(TK::LayerKeys::layer2)); },
         nlohmann::json::array({{{"set_variable", {{"name", "layer2"}, {"value", true}, {"key_up_value", false}}}}})},
        {"macro", [&](ToDetail& t) { setHoldMacro(t, userMacroID); },
         nlohmann::json::array({{{"key_code", "h"}, {"modifiers", {"left_shift"}}}, {{"key_code", "i"}}})},
    };
    // Strips the flags a style adds to every event.
    auto bare = [](nlohmann::json events) {
        // The events arrive by value, so the manipulator under test keeps its flags for the later
        // check of halt. Erasing a member that is absent does nothing.
        for (auto& e : events) {
            e.erase("halt");
            e.erase("lazy");
        }
        return events;
    };
    // The key's own event as it has to appear on a tap: the key code alone, with no modifiers
    // member.
    const nlohmann::json r = nlohmann::json::array({{{"key_code", "r"}}});
    KarabinerLint lint;
    for (const auto& hold : holds) {
        for (const TapHoldType style : {TapHoldType::chord, TapHoldType::duration}) {
            SCOPED_TRACE(std::string(hold.name) + ", " + std::string(rawValue(style)));
            Inputs in;
            in.from = fromKey(FK(FK::LetterKeys::r));
            in.macros = macros({userMacro()});
            hold.set(*in.to);
            in.to->setIsTapHoldEnabled(true);
            in.to->setTapHoldType(style);
            in.to->withModifier_tap()->setIsWithModifier(true); // the unset tap half's flags are not sent
            in.to->withModifier_tap()->setIsWithCommand(true);
            const auto text = in.render();
            ASSERT_TRUE(text);
            EXPECT_EQ(text->find("this message"), std::string::npos);
            const auto manipulators = asArray(*text);
            ASSERT_EQ(manipulators.size(), 1u);
            const auto& m = manipulators.at(0);
            EXPECT_EQ(lint.manipulator(m), std::vector<std::string>{});
            // A macro is sent once the key is held down in either style, not on the press.
            if (style == TapHoldType::chord && std::string_view(hold.name) != "macro") {
                // In this form the hold half goes out on the press, and the key itself follows if
                // it is released without another key. The tap events are compared unstripped, so
                // they may carry no halt or lazy flag here.
                EXPECT_EQ(m.at("to_if_alone"), r);
                EXPECT_EQ(bare(m.at("to")), hold.events);
                EXPECT_FALSE(m.contains("to_if_held_down"));
            } else {
                // Here the press itself does not send the hold half. A tap alone types r, another
                // key arriving before the delay ends types r through the canceled action, and
                // holding sends the hold half.
                EXPECT_EQ(bare(m.at("to_if_alone")), r);
                EXPECT_EQ(bare(m.at("to_delayed_action").at("to_if_canceled")), r);
                EXPECT_EQ(bare(m.at("to_if_held_down")), hold.events);
                // In Karabiner-Elements halt cancels the delayed action once the event is sent.
                // Without it, a key pressed soon after the tap could trigger the canceled action
                // and type r a second time.
                EXPECT_EQ(m.at("to_if_alone").at(0).at("halt"), true);
            }
        }
        // Tap/hold off: dormant.
        Inputs off;
        // The same hold half is applied to a target whose tap/hold is left off. Its macro is
        // available too, so a missing macro is not what keeps the output empty.
        hold.set(*off.to);
        off.macros = macros({userMacro()});
        EXPECT_EQ(off.render(), std::nullopt) << hold.name;
    }

    // The repeat variant of the chord, and the first press of the duration style's multi-tap steps,
    // tap as the key itself too.
    Inputs repeat;
    repeat.from = fromKey(FK(FK::LetterKeys::r));
    repeat.to->setIsTapHoldEnabled(true);
    repeat.to->setIs_repeat(true);
    setHold(*repeat.to, TK(TK::ModifierKeys::left_option));
    const auto repeated = asArray(*repeat.render());
    ASSERT_EQ(repeated.size(), 3u);
    // The third of the repeat manipulators is the ordinary chord, which types the key when tapped
    // alone. The first one is for the repeated press and sends the key as the second event of its
    // "to" list, after another event.
    EXPECT_EQ(repeated.at(2).at("to_if_alone"), r);
    EXPECT_EQ(repeated.at(0).at("to").at(1), r.at(0));
    for (const auto& m : repeated) EXPECT_EQ(lint.manipulator(m), std::vector<std::string>{});

    Inputs steps;
    steps.from = fromKey(FK(FK::LetterKeys::r));
    steps.to->setIsTapHoldEnabled(true);
    steps.to->setTapHoldType(TapHoldType::duration);
    setHold(*steps.to, TK(TK::ModifierKeys::left_control));
    addSteps(*steps.to, {step(TK(TK::LetterKeys::w))});
    const auto multi = asArray(*steps.render());
    // The first press is the last manipulator written. Its held-down list has another event in
    // front of the hold half, hence index 1 below.
    const auto& firstPress = multi.back();
    const auto canceled = firstPress.at("to_delayed_action").at("to_if_canceled");
    EXPECT_EQ(canceled.at(0).at("key_code"), "r");
    EXPECT_FALSE(canceled.at(0).contains("modifiers"));
    EXPECT_EQ(firstPress.at("to_if_held_down").at(1).at("key_code"), "left_control");
    for (const auto& m : multi) EXPECT_EQ(lint.manipulator(m), std::vector<std::string>{});
}

// Multi-tap steps on a key whose tap half is not set are written, the first press typing the key
// itself, in every style and for keys of every region (";" on ANSI, W on ISO): a tap types the key,
// two taps the first step.
TEST(KeyManipulator, MultiTapStepsWithoutATapHalf) {
    struct Row {
        const char* name;
        std::function<void(Inputs&)> build;
    };
    // None of these rows customizes the tap half, so the first press has no output of its own.
    // Together with the two sources they give eight combinations, which have to behave alike.
    const std::vector<Row> rows{
        {"tap/hold off, no half set", [](Inputs&) {}},
        {"tap/hold off, a dormant hold half", [](Inputs& in) { setHold(*in.to, TK(TK::LetterKeys::b)); }},
        {"tap/hold on in the chord style, no half set", [](Inputs& in) { in.to->setIsTapHoldEnabled(true); }},
        {"tap/hold on in the duration style, no half set",
         [](Inputs& in) {
             in.to->setIsTapHoldEnabled(true);
             in.to->setTapHoldType(TapHoldType::duration);
         }},
    };
    // The key and the region determine the source event. The typed name is what the simulated
    // keyboard takes as input and what it reports for a single tap.
    struct Source {
        FK key;
        KeycodeRegion region;
        const char* typed;
    };
    const std::vector<Source> sources{{FK(FK::ControlsAndSymbols::semicolon), KeycodeRegion::ANSI, "semicolon"},
                                      {FK(FK::LetterKeys::w), KeycodeRegion::ISO, "w"}};
    KarabinerLint lint;
    for (const Row& row : rows)
        for (const Source& source : sources) {
            SCOPED_TRACE(std::string(row.name) + ", " + source.typed);
            Inputs in;
            in.from = fromKey(source.key);
            in.region = source.region;
            row.build(in);
            addSteps(*in.to, {step(TK(TK::LetterKeys::x)), step(TK(TK::LetterKeys::e))});
            std::optional<std::string> rendered;
            try {
                // The error is caught so that a refusal fails with its message and the current
                // combination. FAIL leaves the whole test, so later combinations are not run.
                rendered = in.render();
            } catch (const ExportError& e) {
                FAIL() << "refused: " << e.message();
            }
            ASSERT_TRUE(rendered) << "left out";
            EXPECT_EQ(rendered->find("this message"), std::string::npos);
            const auto manipulators = asArray(*rendered);
            // Two steps and the first press make three manipulators, even in the chord style: it
            // ignores steps when a half is set, but here there is no half to write.
            ASSERT_EQ(manipulators.size(), 3u);
            for (const auto& m : manipulators) EXPECT_EQ(lint.manipulator(m), std::vector<std::string>{});
            // The first press is written last: it types the source key, without modifiers.
            const KarabinerEvent own = in.from->output().karabinerKey(in.region);
            // The member name is derived from the source event and not fixed as key_code, so the
            // check holds for a source of another event type as well.
            const std::string type(kq::text(own.type));
            nlohmann::json invoked;
            // The list may hold events other than the key, so the one with the right member is
            // searched for. If none is found, invoked stays null and the value comparison below
            // fails.
            for (const auto& event : manipulators.back().at("to_delayed_action").at("to_if_invoked"))
                if (event.contains(type)) invoked = event;
            EXPECT_EQ(invoked[type], own.value);
            EXPECT_FALSE(invoked.contains("modifiers"));

            // The engine takes a whole rules document, so the manipulators are wrapped in a single
            // rule. Their order is kept, which matters because Karabiner-Elements uses the first
            // manipulator that matches.
            const nlohmann::json document{{"rules", {{{"manipulators", manipulators}}}}};
            auto typed = [&](const std::vector<KarabinerEngine::Input>& inputs) {
                // Each sequence gets a new engine, so a tap counted in one run cannot turn the
                // next run's first press into a second tap. A key still held at the end is a
                // failure even if the typed text is right.
                KarabinerEngine engine(document);
                engine.run(inputs);
                EXPECT_TRUE(engine.allReleased());
                return engine.typed();
            };
            using E = KarabinerEngine;
            const std::string key = source.typed;
            EXPECT_EQ(typed(E::press(key, 100, 150)), key) << "tap";
            // The second press comes 50 after the first release, soon enough to count as a double
            // tap. The result has to be x alone: the source key must not be typed as well, and the
            // second step, e, must not be reached.
            EXPECT_EQ(typed({E::down(key, 100), E::up(key, 150), E::down(key, 200), E::up(key, 250)}), "x")
                << "two taps";
        }
}

// Every source key can be sent as itself: its own event is one Karabiner-Elements takes in "to".
TEST(KeyManipulator, EverySourceKeyHasAToForm) {
    const auto& names = KeEventNames::load();
    for (const FromKeycode& key : FromKeycode::allKeys())
        for (KeycodeRegion region : kAllKeycodeRegions) {
            // The event depends on the keyboard region as well as the key, so each key is tried in
            // each region. The own event may have another type or value than the source event,
            // hence the check against the names accepted in "to".
            const KarabinerEvent from = key.karabinerKey(region);
            const auto own = ownKeyEvent(from.type, from.value);
            ASSERT_TRUE(own) << key.rawValue();
            EXPECT_TRUE(names.accepts(KeEventNames::Direction::to, text(own->eventType), own->value)) << key.rawValue();
            EXPECT_EQ(own->impliedModifiers, ImpliedModifiers{});
        }
    // A variable change is not a key that can be pressed, and an empty key code names no key. Both
    // have to give no event, so that callers can tell there is nothing to type.
    EXPECT_FALSE(ownKeyEvent(KarabinerEventType::set_variable, R"({"name": "x", "value": 1})"));
    EXPECT_FALSE(ownKeyEvent(KarabinerEventType::key_code, ""));
}

TEST(KeyManipulator, Failures) {
    // The target's own tap half fails before its steps are looked at.
    Inputs badTap;
    // The flag marks the tap half as customized without an output being chosen for it. The step is
    // valid, so the tap half is the sole cause of failure.
    badTap.to->setIsCustomized_tap(true);
    addSteps(*badTap.to, {step(TK(TK::LetterKeys::w))});
    try {
        badTap.render();
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(e.errorCase(), Case::invalidKeycodeList_tap);
    }

    // Of two failing steps the later one is reported.
    Inputs steps;
    setTap(*steps.to, TK(TK::LetterKeys::a));
    auto first = step(TK(TK::LetterKeys::w));
    // The step is built valid and then loses its output, so it still counts as having a tap half
    // and fails while being written, where an unset step would be passed over.
    first->outputAndDisplay_tap()->setOutput(TK::notCustomized());
    auto second = step(TK(TK::LetterKeys::e));
    second->outputAndDisplay_tap()->setOutput(TK::notCustomized());
    addSteps(*steps.to, {first, second});
    try {
        steps.render();
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(e.errorCase(), Case::invalidKeycodeList_multiAction);
        // Pointer identity tells the two failing steps apart, since both raise the same error
        // case. The later step comes first because steps are written from the last to the first.
        EXPECT_EQ(e.outputAndDisplay(), second->outputAndDisplay_tap());
    }

    // A timing error names the setting in the inspector's words.
    Inputs timing;
    timing.from =
        std::make_shared<FromDetail>(FK(FK::ControlsAndSymbols::spacebar), "space", false, KeycodeRegion::ANSI);
    timing.to->setIsTapHoldEnabled(true);
    timing.to->setIs_alone_timeout_enabled(true);
    // A negative value lies outside the accepted range from 0 to 2147483647. The timeout has to be
    // switched on and both halves set, since a target with just its tap half writes no timeout.
    timing.to->setTo_if_alone_timeout_milliseconds(-10.0);
    setTap(*timing.to, TK(TK::LetterKeys::a));
    setHold(*timing.to, TK(TK::ModifierKeys::left_shift));
    try {
        timing.render();
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(e.errorCase(), Case::invalidTimingValue);
        // The error keeps the name of the stored setting for the program, while its message uses
        // the wording shown to the user. Both are checked, so changing either one fails here.
        EXPECT_EQ(e.field(), "to_if_alone_timeout_milliseconds");
        EXPECT_EQ(e.message(), "Its Tap Hold threshold must be a whole number of milliseconds from 0 to 2147483647.");
    }

    // A deleted macro in the first press of a multi-tap target, after its steps.
    Inputs firstPress;
    firstPress.macros = macros({userMacro()});
    setTapMacro(*firstPress.to, fixedId(90).text());
    addSteps(*firstPress.to, {step(TK(TK::LetterKeys::w))});
    // Rendering succeeds while the macro exists. Emptying the collection is then the one change,
    // so the exception below can be put down to the missing macro.
    ASSERT_TRUE(firstPress.render());
    firstPress.macros = macros();
    EXPECT_THROW(firstPress.render(), ExportError);
}

TEST(KeyManipulator, EmptyMacrosLeaveNoStrayComma) {
    // A macro without actions is valid and contributes no events. Where its events are joined with
    // others, a separator must not be left behind: [a, ] would not parse.
    auto empty = macro("empty", {}, 91);
    const std::string id = empty->id().text();

    Inputs repeat;
    repeat.macros = macros({empty});
    repeat.to->setIsTapHoldEnabled(true);
    repeat.to->setIs_repeat(true);
    // Both halves use the empty macro, so each place in the repeat form that inserts tap or hold
    // events receives nothing.
    setTapMacro(*repeat.to, id);
    setHoldMacro(*repeat.to, id);

    Inputs multi;
    multi.macros = macros({empty});
    setTap(*multi.to, TK(TK::LetterKeys::q));
    // The step has a tap half, so it is not passed over, but that half sends nothing. The first
    // press still types q.
    auto macroStep = std::make_shared<ToDetail_multi>();
    setTapMacro(*macroStep, id);
    addSteps(*multi.to, {macroStep});

    Inputs plain;
    plain.macros = macros({empty});
    setTapMacro(*plain.to, id);

    // The three forms place macro events differently. An output is still expected for each, since
    // an empty macro counts as a customized half, and parsing it exposes a stray comma.
    for (Inputs* in : {&repeat, &multi, &plain}) {
        const auto text = in->render();
        ASSERT_TRUE(text);
        EXPECT_NO_THROW(asArray(*text)) << *text;
    }
}

} // namespace
