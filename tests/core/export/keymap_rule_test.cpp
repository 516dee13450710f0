/*
 * Checks the text of a keymap rule for one slot and the preview text for a key that carries its
 * own JSON. The tests build a Board, customise keys through map and then call rule, which renders
 * the board as it stands, so a change made between two calls shows in the second. Most results are
 * parsed back and compared as JSON; the raw text is compared where indentation and separators
 * matter. The failure tests also read the selections and the error marks on the targets, since a
 * failed export has to leave its trace there.
 */
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "KarabinerLint.h"
#include "export/JSONExporter.h"
#include "model/document/Configuration.h"

using namespace kq;
using namespace kq::test;

namespace {

using TK = ToKeycode;
using FK = FromKeycode;
using Case = ExportError::Case;

// A layout of three devices: main (keys a, a spacer, b; sub block with c; ten-key block off),
// other (key o, with identifiers) and mouse (button); in use: other and main.
struct Board {
    std::shared_ptr<KeyboardKey> a = makeKey(FK(FK::LetterKeys::a));
    std::shared_ptr<KeyboardKey> spacer = makeKey(FK(FK::LetterKeys::s), true);
    std::shared_ptr<KeyboardKey> b = makeKey(FK(FK::LetterKeys::b));
    std::shared_ptr<KeyboardKey> c = makeKey(FK(FK::LetterKeys::c));
    std::shared_ptr<KeyboardKey> tenkey = makeKey(FK(FK::KeypadKeys::keypad_1));
    std::shared_ptr<KeyboardKey> o = makeKey(FK(FK::LetterKeys::o));
    std::shared_ptr<KeyboardKey> button = makeKey(FK(FK::MouseButtons::button4));

    // The keys are numbered before the layout is built around them.
    std::shared_ptr<Configuration> config = (numberKeys({a, spacer, b, c, tenkey, o, button}, 1000),
                                             threeDevices("Work", {a, spacer, b}, {c}, {tenkey}, {o}, {button}));

    // Sends `output` from `key` in a slot and layer, with a fixed target id.
    void map(const std::shared_ptr<KeyboardKey>& key, Layer layer, ToKeycode output, int id,
             SpecificCondition condition = SpecificCondition::condition0) {
        // Customising the tap output is what makes the key count for the rule; targets never
        // passed through here stay uncustomised and add no manipulator.
        auto& t = key->toDetail(condition, layer);
        t->setId(fixedId(id));
        setTap(*t, output);
    }

    const ConditionDetail& slot(SpecificCondition condition) const {
        return *config->conditionDetailCollection()->conditionDetail(condition);
    }

    // Renders from the live configuration and passes its selections along, because a failing key
    // is written into them before the exception leaves. The result is empty when the slot has
    // nothing to export.
    std::optional<std::string> rule(SpecificCondition condition = SpecificCondition::condition0) {
        const auto& keymap = config->keymap();
        return appAndItsLayers_keyboardKey(slot(condition), condition, *keymap, *config->macroCollection(),
                                           keymap->keycodeRegion(), *keymap->validSections(), *config->selections());
    }
};

// Takes the first member of "from". nlohmann::json sorts object members by name, so "key_code"
// comes ahead of "modifiers" and its value is the one read; a "from" whose first member is not a
// string would throw here.
std::vector<std::string> sourceKeys(const nlohmann::json& rule) {
    std::vector<std::string> keys;
    for (const auto& m : rule["manipulators"]) keys.push_back(m["from"].begin().value());
    return keys;
}

// Layers are the outer loop and run 1 to 8 before 0; inside a layer the devices follow, other
// before main, and then the keys of the device. Layer 2 therefore gives o, a, b and layer 0 gives
// a, c, although the calls below set a's layer 0 first.
TEST(KeymapRule, LayersDevicesAndKeysInOrder) {
    Board board;
    board.map(board.a, Layer::layer0, TK(TK::LetterKeys::x), 1);
    board.map(board.a, Layer::layer2, TK(TK::LetterKeys::y), 2);
    board.map(board.o, Layer::layer2, TK(TK::LetterKeys::z), 3);
    board.map(board.b, Layer::layer2, TK(TK::NumberKeys::two), 4);
    board.map(board.c, Layer::layer0, TK(TK::NumberKeys::three), 5);
    // Never rendered: a spacer, a key of a switched-off block, a device not in use.
    board.map(board.spacer, Layer::layer0, TK(TK::LetterKeys::q), 6);
    board.map(board.tenkey, Layer::layer0, TK(TK::LetterKeys::q), 7);
    board.map(board.button, Layer::layer0, TK(TK::LetterKeys::q), 8);

    const auto text = board.rule();
    ASSERT_TRUE(text);
    const std::string path = KEYQUILT_TEST_DATA "/export/keymap_rule.txt";
    // The golden file pins the exact text, whitespace included, which the parsed comparisons below
    // cannot see.
    EXPECT_TRUE(matchesGoldenFile(*text, path));

    const auto rule = nlohmann::json::parse(*text);
    EXPECT_EQ(rule["description"], "Keymap Layer1...8 and Default");
    EXPECT_EQ(sourceKeys(rule), (std::vector<std::string>{"o", "a", "b", "a", "c"}));
    KarabinerLint lint;
    for (const auto& m : rule["manipulators"]) EXPECT_EQ(lint.manipulator(m), std::vector<std::string>{});

    // Only main in use.
    board.config->keymap()->validSections()->setSections({Devices::main});
    // With the other device out of use its o drops out, and the remaining four keep their relative
    // order.
    EXPECT_EQ(sourceKeys(nlohmann::json::parse(*board.rule())), (std::vector<std::string>{"a", "b", "a", "c"}));
}

TEST(KeymapRule, OneManipulatorHasNoSeparator) {
    Board board;
    board.map(board.b, Layer::layer0, TK(TK::LetterKeys::x), 1);
    const auto text = board.rule();
    ASSERT_TRUE(text);
    // Searching backwards from position 0 can match at position 0 alone, so this is a test that
    // the text starts with the given prefix.
    EXPECT_EQ(text->rfind("    {\n        \"description\": \"Keymap Layer1...8 and Default\",\n"
                          "        \"manipulators\": [\n            {\n                \"type\"",
                          0),
              0u);
    EXPECT_EQ(text->find(",\n                {"), std::string::npos);
    // The tail is 17 characters long: the manipulator's closing brace, the bracket on its line
    // with 8 spaces, and the rule's brace with 4. Nothing may follow that brace, neither a comma
    // nor a line break.
    EXPECT_EQ(text->substr(text->size() - 17), "}\n        ]\n    }");
}

// The descriptions are compared after parsing, so quotes and backslashes in a name must have been
// escaped in the text; otherwise the parse would throw. An empty name still leaves "in " with its
// trailing space.
TEST(KeymapRule, DescriptionNamesTheSlot) {
    struct Row {
        const char* name;
        const char* description;
    };
    for (const auto& row :
         std::vector<Row>{{"Safari", "Keymap Layer1...8 and Default in Safari"},
                          {"", "Keymap Layer1...8 and Default in "},
                          {"My \"work\" \\ apps", "Keymap Layer1...8 and Default in My \"work\" \\ apps"}}) {
        Board board;
        auto& detail = *board.config->conditionDetailCollection()->conditionDetail(SpecificCondition::condition2);
        // A switched-off slot yields no rule at all, so the slot has to be on before its
        // description can be read.
        detail.setIsEnabled(true);
        detail.setName(row.name);
        detail.setValue("com.apple.Safari");
        board.map(board.a, Layer::layer0, TK(TK::LetterKeys::x), 1, SpecificCondition::condition2);
        const auto text = board.rule(SpecificCondition::condition2);
        ASSERT_TRUE(text);
        EXPECT_EQ(nlohmann::json::parse(*text)["description"], row.description);
    }
    Board board;
    // The default slot's description is fixed: a new name for condition0 must not show up in it.
    board.config->conditionDetailCollection()->conditionDetail(SpecificCondition::condition0)->setName("Renamed");
    board.map(board.a, Layer::layer0, TK(TK::LetterKeys::x), 1);
    EXPECT_EQ(nlohmann::json::parse(*board.rule())["description"], "Keymap Layer1...8 and Default");
}

// Two separate reasons for an empty result: first an enabled slot without any customised key, then
// a customised key in a slot that is off.
TEST(KeymapRule, NothingForASwitchedOffOrUncustomizedSlot) {
    Board board;
    EXPECT_EQ(board.rule(), std::nullopt);
    board.map(board.a, Layer::layer0, TK(TK::LetterKeys::x), 1, SpecificCondition::condition4);
    EXPECT_EQ(board.rule(SpecificCondition::condition4), std::nullopt) << "condition4 starts switched off";
}

// The walk in layer 4 is o, a, b, c. The first two render, b throws, and c is never reached, which
// is why c must carry no error mark. The selections must then point at b with its layer and slot.
TEST(KeymapRule, AFailureSelectsTheKey) {
    Board board;
    // Set beforehand to a known value, so that the check below shows that the failure moves the
    // selected key, layer and condition but leaves the tab alone.
    board.config->selections()->setTab(SelectedTab::combo);
    board.map(board.o, Layer::layer4, TK(TK::LetterKeys::x), 1);
    board.map(board.a, Layer::layer4, TK(TK::LetterKeys::y), 2);
    auto& failing = board.b->toDetail(SpecificCondition::condition0, Layer::layer4);
    failing->setIsCustomized_tap(true); // its output has no event
    board.map(board.c, Layer::layer4, TK(TK::LetterKeys::z), 3);

    try {
        board.rule();
        // Reached when nothing was thrown; FAIL ends the test at once, so the checks after the
        // catch block never run on a successful export.
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(e.errorCase(), Case::invalidKeycodeList_tap);
    }
    const auto& selections = *board.config->selections();
    EXPECT_EQ(selections.keyboardKey(), board.b);
    EXPECT_EQ(selections.layer(), Layer::layer4);
    EXPECT_EQ(selections.condition(), SpecificCondition::condition0);
    EXPECT_EQ(selections.tab(), SelectedTab::combo);
    EXPECT_TRUE(failing->error()) << "the key that stopped the export is marked";
    EXPECT_FALSE(board.c->toDetail(SpecificCondition::condition0, Layer::layer4)->error());

    // User JSON that is not a list of objects fails the same way.
    Board json;
    json.map(json.c, Layer::layer1, TK(TK::LetterKeys::z), 3);
    auto& custom = json.c->toDetail(SpecificCondition::condition0, Layer::layer1);
    // The tap set above is valid, but with this switch on the stored JSON is used in its place,
    // and no such text has been given.
    custom->setIsUserCustomJSONEnabled(true);
    try {
        json.rule();
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(e.errorCase(), Case::invalidUserJSON);
    }
    EXPECT_EQ(json.config->selections()->keyboardKey(), json.c);
    EXPECT_EQ(json.config->selections()->layer(), Layer::layer1);

    // A device identifier that is not a number is the device's failure, not its key's: the key is
    // neither selected nor marked.
    Board device;
    device.map(device.o, Layer::layer0, TK(TK::LetterKeys::z), 3);
    // Another key than the failing one is selected first, so that an unwanted change of selection
    // to o would be noticed.
    device.config->selections()->setKeyboardKey(device.a);
    device.config->keymap()->other()->sectionDetail()->deviceDetail()->setVendor_id("Apple");
    try {
        device.rule();
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(e.message(),
                  "Device \u201CotherDevice\u201D: Its vendor_id \u201CApple\u201D is not a whole number from 0 to "
                  "18446744073709551615, written in decimal or in hexadecimal after 0x.");
        ASSERT_TRUE(e.place());
        EXPECT_EQ(e.place()->kind, ExportPlace::Kind::device);
    }
    EXPECT_EQ(device.config->selections()->keyboardKey(), device.a);
    EXPECT_FALSE(device.o->toDetail(SpecificCondition::condition0, Layer::layer0)->error());
}

// The preview reports through its return value instead of throwing: a sentence when the target has
// no customisation, the manipulator's JSON when it renders, an error sentence when it fails, and
// no value for a key outside the layout. The steps build on one target, so their order matters.
TEST(UserJSONPreview, WhatTheRemapInspectorStores) {
    Board board;
    auto& target = board.a->toDetail(SpecificCondition::condition0, Layer::layer1);
    EXPECT_EQ(userJSONPreview(*board.config, *board.a, *target, Layer::layer1, SpecificCondition::condition0),
              "there is no Valid Customization");

    setTap(*target, TK(TK::LetterKeys::x));
    target->setIsUserCustomJSONEnabled(true); // switched on just now: the stored text is ignored
    const auto preview =
        userJSONPreview(*board.config, *board.a, *target, Layer::layer1, SpecificCondition::condition0);
    ASSERT_TRUE(preview);
    EXPECT_EQ(nlohmann::json::parse(*preview)["to"][0]["key_code"], "x");
    // The layer appears as a condition on the variable layer1, placed first in the list.
    EXPECT_EQ(nlohmann::json::parse(*preview)["conditions"][0]["name"], "layer1");

    // A chord without its hold half: the plain manipulator of its tap.
    target->setIsTapHoldEnabled(true);
    const auto chord = userJSONPreview(*board.config, *board.a, *target, Layer::layer1, SpecificCondition::condition0);
    // Compared as whole text, so turning tap/hold on without a hold output may not change a single
    // character.
    EXPECT_EQ(chord, preview);

    target->setIsMacro_tap(true);
    // No macro of the board has this identifier, so the lookup fails and the case name ends up at
    // the end of the returned sentence.
    target->setMacro_id_tap("deleted");
    EXPECT_EQ(userJSONPreview(*board.config, *board.a, *target, Layer::layer1, SpecificCondition::condition0),
              "Error: Unable to generate JSON. When Export setting to Karabiner-Elements, please toggle off this "
              "section or Fail to Import settings. Error: invalidMacroInMacroCollection");
    // The failure is also marked on the target, as it is after a failed export.
    EXPECT_TRUE(target->error());

    // A key of no device: nothing to store.
    auto stray = makeKey(FK(FK::LetterKeys::z));
    // The stray key has no customisation either, yet the result is empty rather than the sentence
    // about a missing customisation: belonging to no device takes precedence.
    EXPECT_EQ(userJSONPreview(*board.config, *stray, *stray->toDetail(SpecificCondition::condition0, Layer::layer0),
                              Layer::layer0, SpecificCondition::condition0),
              std::nullopt);
}

} // namespace
