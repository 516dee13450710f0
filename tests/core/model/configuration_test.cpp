/*
 * Checks a configuration document as a whole: its defaults, the JSON it writes and reads, and the
 * rule that a read selection points at the document's own objects or at shared placeholders. Tests
 * build a small configuration with the helpers below or read the golden file, then change it
 * through its setters, bindings and delete calls. Where an object is expected to be shared, shared
 * pointers are compared, so an equal copy fails the test. Round trips go through dumped text, not
 * just a Json tree. The deletion tests also undo what they did, to see that the document and its
 * selection come back together.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "NoticeRecorder.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/StoredMacros.h"
#include "model/document/Configuration.h"
#include "JsonKeys.h"

using namespace kq;
using kq::test::keysOf;
using kq::test::NoticeRecorder;
using kq::test::StepRecorder;
using Kind = DecodingError::Kind;

namespace {

// All three devices get default rows, but only main is listed as a valid section. The deletion
// test at the end relies on the default row1 holding a single key: it deletes that key and expects
// the row to be empty.
std::shared_ptr<Keymap> smallKeymap() {
    auto device = [](Devices section) {
        return std::make_shared<DeviceRows>(section, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                            KeyboardSize::builtinSize, false);
    };
    return std::make_shared<Keymap>(device(Devices::other), device(Devices::main), device(Devices::mouse),
                                    KeycodeRegion::ANSI, std::make_shared<DeviceSections>(DeviceSet{Devices::main}));
}

// A new object on each call, so two configurations made here can be told apart by pointer and by
// id although their name and layout are alike.
std::shared_ptr<Configuration> newConfiguration() { return std::make_shared<Configuration>("test", smallKeymap()); }

// Each call gives a separate combo with a target of its own, which the tests need because they
// tell combos apart by pointer.
std::shared_ptr<Combo> newBareCombo() { return std::make_shared<Combo>(std::make_shared<ToDetail>()); }

// Without a second argument the macro has no steps. Tests that select a step pass it in and keep
// their own pointer to compare with later.
std::shared_ptr<Macro> newMacro(std::string name, ToDetail_macroCollection::Steps steps = {}) {
    return std::make_shared<Macro>(std::move(name), std::nullopt, ToDetail_macroCollection::make(std::move(steps)));
}

// Returns a reference into the row's own key list, so it holds only while that list is unchanged.
// A caller that goes on to delete the key has to copy the shared pointer first. The row must not
// be empty, since front() is called without a check.
const std::shared_ptr<KeyboardKey>& firstMainKey(const Configuration& configuration) {
    return configuration.keymap()->main()->mainRows()->rowKeys(RowIndex::row1).front();
}

// KEYQUILT_TEST_DATA has to be defined by the build as the test data directory. The check is an
// EXPECT because gtest's fatal assertions cannot be used in a function that returns a value, so
// parsing is still attempted after a failed open.
Json goldenJson() {
    std::ifstream in(std::string(KEYQUILT_TEST_DATA) + "/configuration/golden_configuration.json");
    EXPECT_TRUE(in) << "golden configuration file";
    return Json::parse(in);
}

// Dumps to text and parses again instead of passing the Json tree on, so number formatting and
// string escaping are part of the round trip.
std::shared_ptr<Configuration> reread(const Configuration& configuration) {
    return Configuration::fromJson(Json::parse(configuration.toJson().dump()));
}

// Dereferences the parse result unchecked, so it is for well-formed literals only.
Uuid uuid(const char* text) { return *Uuid::parse(text); }

} // namespace

// --- a new configuration ------------------------------------------------------------------------

TEST(Configuration, NewConfigurationDefaults) {
    auto configuration = newConfiguration();
    EXPECT_EQ(configuration->name(), "test");
    EXPECT_EQ(configuration->displayKeySize(), 65.0);
    EXPECT_TRUE(configuration->macroCollection()->collection().empty());
    // Collects the address of each list to show that none is shared: 10 conditions times 9 layers
    // must give 90 different pointers. Two slots sharing one list would leave the set smaller, and
    // an edit in one layer would show up in another.
    std::set<const ComboArray*> lists;
    for (SpecificCondition condition : allConditions())
        for (Layer layer : allLayers()) {
            const auto& list = configuration->comboCollection()->comboArray(condition, layer);
            EXPECT_TRUE(list->array().empty());
            lists.insert(list.get());
        }
    EXPECT_EQ(lists.size(), 90u);
    // A new selection is not null but holds placeholders, and these count as nothing selected.
    EXPECT_FALSE(configuration->isKeyboardKeySelected());
    EXPECT_FALSE(configuration->isComboSelected());
    EXPECT_FALSE(configuration->isMacroSelected());
    EXPECT_FALSE(configuration->isToDetailMacroSelected());
    EXPECT_EQ(configuration->conditionDetailCollection()->conditionDetail(SpecificCondition::condition0)->name(),
              "Default");

    const Selections& selections = *configuration->selections();
    EXPECT_EQ(selections.layer(), Layer::layer0);
    EXPECT_EQ(selections.condition(), SpecificCondition::condition0);
    EXPECT_EQ(selections.tab(), SelectedTab::remap);
    EXPECT_EQ(selections.customOrMacroTab(), CustomOrMacroTab::customizeKey);
    EXPECT_EQ(selections.fromTab(), FromTab::qwertyKeyboard);
    EXPECT_EQ(selections.toTab(), ToTab::symbols);
    EXPECT_EQ(selections.macroTab(), MacroTab::userMacro);
    // Every selection shares the same placeholders.
    auto other = newConfiguration();
    EXPECT_EQ(other->selections()->keyboardKey(), selections.keyboardKey());
    EXPECT_EQ(other->selections()->combo(), selections.combo());
    // userMacro() plays the part of the placeholder for the macro selection.
    EXPECT_EQ(other->selections()->macro(), userMacro());
    EXPECT_EQ(other->selections()->toDetail_macro(), ToDetail_macro::placeholder());
    // The same name and the same kind of keymap still give a new id, so the id belongs to the
    // object and not to its content.
    EXPECT_NE(other->id(), configuration->id());
    EXPECT_NE(other, configuration);
}

TEST(Configuration, SelectionTests) {
    auto configuration = newConfiguration();
    auto& selections = *configuration->selections();
    // Selects a key that really is in the keymap, then goes back to the placeholder, which is how
    // a selection is cleared.
    selections.setKeyboardKey(firstMainKey(*configuration));
    EXPECT_TRUE(configuration->isKeyboardKeySelected());
    selections.setKeyboardKey(KeyboardKey::placeholder());
    EXPECT_FALSE(configuration->isKeyboardKeySelected());

    // The macro step is compared by id; the others need the very placeholder object.
    selections.setToDetail_macro(ToDetail_macro::fromJson(ToDetail_macro::placeholder()->toJson()));
    EXPECT_FALSE(configuration->isToDetailMacroSelected());
    // The copy made through JSON equals the placeholder in content but is another object, so it
    // counts as a selected combo.
    selections.setCombo(Combo::fromJson(Combo::placeholder()->toJson()));
    EXPECT_TRUE(configuration->isComboSelected());
    selections.setMacro(Macro::fromJson(userMacro()->toJson()));
    EXPECT_TRUE(configuration->isMacroSelected());

    // The binding reads and writes the selection itself: a placeholder set through it clears the
    // combo selected above, and get() returns that same object.
    auto binding = configuration->selectedComboBinding();
    binding.set(Combo::placeholder());
    EXPECT_FALSE(configuration->isComboSelected());
    EXPECT_EQ(binding.get(), Combo::placeholder());
}

TEST(Configuration, CurrentComboListFollowsTheSelection) {
    auto configuration = newConfiguration();
    auto combo = newBareCombo();
    // The binding stands for the list of the selected condition and layer, which in a new
    // configuration are condition0 and layer0.
    configuration->currentComboArrayBinding().set({combo});
    EXPECT_EQ(configuration->comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer0)->array(),
              ComboArray::Combos{combo});
    // After the layer changes, a newly taken binding leads to the list of layer3, which is still
    // empty. The test takes a new binding for each access and so says nothing about one kept
    // across the change.
    configuration->selections()->setLayer(Layer::layer3);
    EXPECT_TRUE(configuration->currentComboArrayBinding().get().empty());
    configuration->currentComboArrayBinding().set({newBareCombo(), newBareCombo()});
    EXPECT_EQ(
        configuration->comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer3)->array().size(), 2u);
}

TEST(Configuration, Placeholder) {
    const auto& placeholder = Configuration::placeholder();
    // Asking twice must give the same object, since placeholders are recognised by pointer.
    EXPECT_EQ(placeholder, Configuration::placeholder());
    EXPECT_EQ(placeholder->name(), "wtf");
    EXPECT_EQ(placeholder->keymap()->keycodeRegion(), KeycodeRegion::ANSI);
    EXPECT_EQ(placeholder->keymap()->validSections()->sections(), DeviceSet{Devices::main});
    for (Devices device : kAllDevices) {
        const auto& rows = placeholder->keymap()->deviceRows(device);
        EXPECT_TRUE(rows->isEnableMain());
        EXPECT_FALSE(rows->isEnableSub());
        EXPECT_FALSE(rows->isEnableTenkey());
        // The sub and tenkey blocks are checked although they are disabled above: their rows exist
        // and hold keys whether or not the device shows them.
        for (const auto& block : {rows->mainRows(), rows->subRows(), rows->tenkeyRows()}) {
            EXPECT_FALSE(block->enableArrowKeys());
            for (RowIndex row : kAllRowIndexes) {
                const auto keys = block->orderedKeys(row);
                // Fatal on a mismatch, because keys[0] is read next and an empty row would be read
                // out of range.
                ASSERT_EQ(keys.size(), 1u);
                EXPECT_EQ(keys[0]->fromDetail()->output(), FromKeycode(LetterKeys::a));
                EXPECT_EQ(keys[0]->unitSize(), 1.0);
                EXPECT_EQ(keys[0]->keyShape(), KeyShape::square);
            }
        }
    }
}

// Told by identity, not by name: a stored configuration named "wtf" is an ordinary one.
TEST(Configuration, IsPlaceholderByIdentity) {
    // Null is an allowed argument and the answer is no.
    EXPECT_FALSE(Configuration::isPlaceholder(nullptr));
    const auto& placeholder = Configuration::placeholder();
    EXPECT_TRUE(Configuration::isPlaceholder(placeholder.get()));
    // Shares the name and even the keymap object with the placeholder, so nothing but the address
    // of the configuration tells the two apart.
    const auto namesake = std::make_shared<Configuration>("wtf", placeholder->keymap());
    EXPECT_FALSE(Configuration::isPlaceholder(namesake.get()));
}

// Asking never builds the placeholder: a session's first edit asks before anything needs it, and
// building it (some hundred keys) would delay that edit's frame. Asked in a fresh process, where
// nothing has built it yet; the bytes malloc holds tell whether the question built anything.
TEST(Configuration, IsPlaceholderNeverBuildsIt) {
    // In this style gtest runs the test program anew for the statement instead of only forking, so
    // a placeholder built by an earlier test in this process is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, since a failed EXPECT inside it would not reach the
    // parent: 2 is a wrong answer, 3 a change in the allocated bytes, 4 a built placeholder that
    // is not recognised, 5 an older configuration taken for it. The configuration is made before
    // the first measurement so that its own memory is not counted, and the placeholder is built
    // only after the second. std::_Exit leaves without running destructors or exit handlers.
    EXPECT_EXIT(
        {
            const auto mine = newConfiguration();
            const std::size_t before = mallinfo2().uordblks;
            const bool mineIsIt = Configuration::isPlaceholder(mine.get());
            const bool nothingIsIt = Configuration::isPlaceholder(nullptr);
            const std::size_t after = mallinfo2().uordblks;
            if (mineIsIt || nothingIsIt) std::_Exit(2);
            if (after != before) std::_Exit(3);
            // Once built, it is told, and what was made before it is still not it.
            if (!Configuration::isPlaceholder(Configuration::placeholder().get())) std::_Exit(4);
            if (Configuration::isPlaceholder(mine.get())) std::_Exit(5);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Selections, CodingWritesElevenMembers) {
    auto selections = std::make_shared<Selections>();
    const Json json = selections->toJson();
    // The lists are compared as vectors, so the order of the members counts as well as their
    // names.
    EXPECT_EQ(keysOf(json),
              (std::vector<std::string>{"layer", "condition", "tab", "keyboardKey", "combo", "macro", "toDetail_macro",
                                        "customOrMacroTab", "fromTab", "toTab", "macroTab"}));
    // Enumerations are written in two ways: tab and customOrMacroTab as an object whose single key
    // is the case, toTab as a plain string. A reader or writer that treated them alike would break
    // stored files.
    EXPECT_EQ(json.at("tab"), Json::parse(R"({"remap":{}})"));
    EXPECT_EQ(json.at("toTab"), "symbols");
    EXPECT_EQ(json.at("customOrMacroTab"), Json::parse(R"({"customizeKey":{}})"));
    EXPECT_EQ(json.at("macro").at("name"), "user Macro");
    EXPECT_EQ(json.at("combo").at("id"), Combo::placeholder()->id().text());

    // A member the reader does not know must be passed over, not refused.
    Json extra = json;
    extra["somethingElse"] = 1;
    auto read = Selections::fromJson(extra);
    // On its own, the reader gives new objects; a configuration reader attaches them.
    EXPECT_EQ(read->keyboardKey()->id(), KeyboardKey::placeholder()->id());
    EXPECT_NE(read->keyboardKey(), KeyboardKey::placeholder());

    // Created after the coding checks, so the single notice recorded is that of the layer change.
    NoticeRecorder notices;
    selections->setLayer(Layer::layer3);
    EXPECT_EQ(notices.fields(), std::vector<std::string>{"layer"});
}

// --- coding -----------------------------------------------------------------------------------

TEST(Configuration, WritesSevenMembersInOrderAndNeverTheId) {
    auto configuration = newConfiguration();
    EXPECT_EQ(keysOf(configuration->toJson()),
              (std::vector<std::string>{"name", "conditionDetailCollection", "displayKeySize", "selections", "keymap",
                                        "comboCollection", "macroCollection"}));
    // Reads the same content twice: each read makes a new id, so neither the original's nor the
    // other reading's id comes back.
    auto first = reread(*configuration);
    auto second = reread(*configuration);
    EXPECT_NE(first->id(), configuration->id());
    EXPECT_NE(first->id(), second->id());
}

TEST(Configuration, EveryRequiredMemberIsRequired) {
    // A document just written by the code is complete, so taking out a single member leaves
    // exactly one reason for the read to fail.
    const Json json = newConfiguration()->toJson();
    struct Case {
        std::vector<std::string> path; // the member taken out
    };
    std::vector<Case> cases;
    // The names at the top and under selections come from the written document, so a member added
    // to the writer is tested here without being listed. The count asserted below then has to be
    // raised.
    for (const auto& [name, value] : json.items()) cases.push_back({{name}});
    for (const auto& [name, value] : json.at("selections").items()) cases.push_back({{"selections", name}});
    // Picks single samples from deeper levels: a condition, a layer, the macro order list, and
    // members inside the selected macro, step and combo.
    cases.push_back({{"comboCollection", "condition5"}});
    cases.push_back({{"comboCollection", "condition2", "layer7"}});
    cases.push_back({{"macroCollection", "idsInOrderCollection"}});
    cases.push_back({{"selections", "macro", "toDetailCollection"}});
    cases.push_back({{"selections", "toDetail_macro", "indicator"}});
    cases.push_back({{"selections", "combo", "toDetail"}});
    // 7 members at the top, 11 in the selections and the 6 picked by hand. Without this count a
    // loop that found nothing would pass unnoticed.
    ASSERT_EQ(cases.size(), 7u + 11u + 6u);
    for (const auto& c : cases) {
        Json broken = json;
        Json* parent = &broken;
        // Stops at the object that holds the last name in the path. For comboCollection,
        // condition2, layer7 it takes two steps and ends at condition2, from which layer7 is
        // erased; for a path of one name it takes none and the parent is the document itself.
        for (std::size_t i = 0; i + 1 < c.path.size(); ++i) parent = &parent->at(c.path[i]);
        // erase returns the number of members removed; anything but 1 means the path is misspelt
        // and the document would be read unbroken.
        ASSERT_EQ(parent->erase(c.path.back()), 1u);
        try {
            Configuration::fromJson(broken);
            // Not fatal, so the remaining cases still run.
            ADD_FAILURE() << "read without " << c.path.back();
        } catch (const DecodingError& e) {
            // The error has to carry the whole path from the top of the document, not just the
            // missing name, so that two members of the same name can be told apart.
            EXPECT_EQ(e.kind(), Kind::keyNotFound) << e.what();
            EXPECT_EQ(e.path(), c.path) << e.what();
        }
    }
    // A number written as a string is refused rather than converted, and so is a document that is
    // not an object.
    Json wrongType = json;
    wrongType["displayKeySize"] = "65";
    EXPECT_THROW(Configuration::fromJson(wrongType), DecodingError);
    EXPECT_THROW(Configuration::fromJson(Json::array()), DecodingError);
}

TEST(Configuration, GoldenFileReads) {
    auto configuration = Configuration::fromJson(goldenJson());
    EXPECT_EQ(configuration->name(), "Golden 日本語");
    EXPECT_EQ(configuration->displayKeySize(), 72.5);
    // The configuration must not take over this id, because a read always gives a new one.
    EXPECT_NE(configuration->id(), uuid("00000000-0000-4000-8000-00000000DEAD"));
    const auto& safari = configuration->conditionDetailCollection()->conditionDetail(SpecificCondition::condition3);
    EXPECT_EQ(safari->name(), "Safari");
    EXPECT_TRUE(safari->isEnabled());

    const Keymap& keymap = *configuration->keymap();
    EXPECT_EQ(keymap.keycodeRegion(), KeycodeRegion::JIS);
    EXPECT_EQ(keymap.validSections()->sections(), (DeviceSet{Devices::main, Devices::mouse}));
    const auto row2 = keymap.main()->mainRows()->orderedKeys(RowIndex::row2);
    ASSERT_EQ(row2.size(), 3u);
    EXPECT_EQ(row2[0]->fromDetail()->output(), FromKeycode(LetterKeys::s)); // the order list wins
    const auto& a = row2[1];
    EXPECT_EQ(a->id(), uuid("A0000000-0000-4000-8000-000000000004"));
    const auto& target = a->toDetail(SpecificCondition::condition0, Layer::layer1);
    EXPECT_TRUE(target->isCustomized_tap());
    EXPECT_TRUE(target->withModifier_tap()->isWithShift());
    EXPECT_EQ(target->macro_id_hold(), "か");
    // The hold action stores only the macro's id. The configuration's own collection holds two
    // other macros, yet its lookup leads to the built-in kana macro, the library's object and not
    // a copy.
    EXPECT_EQ(configuration->macroCollection()->macro(target->macro_id_hold()), storedKanaMacros().find("か"));

    const auto combos =
        configuration->comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer0)->array();
    ASSERT_EQ(combos.size(), 2u);
    EXPECT_EQ(combos[0]->id(), uuid("C0000000-0000-4000-8000-000000000002"));
    EXPECT_EQ(combos[1]->comboThreshold(), 120.0);
    EXPECT_EQ(combos[1]->key_down_order(), OrderType::strict);
    EXPECT_FALSE(combos[1]->indicator()); // written as recording, read as not
    // The list of the highest condition and layer, so a reader that stopped short of the end would
    // be caught.
    const auto last =
        configuration->comboCollection()->comboArray(SpecificCondition::condition9, Layer::layer8)->array();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0]->comboThreshold(), 50.5);

    const auto macros = configuration->macroCollection()->collection();
    ASSERT_EQ(macros.size(), 2u);
    EXPECT_EQ(macros[0]->name(), "empty one");
    EXPECT_EQ(macros[1]->toDetailCollection()->collection().front()->outputAndDisplay()->output(),
              ToKeycode(ToKeycode::LetterKeys::h));
    // The lookup takes the id as text and must return the collection's own object.
    EXPECT_EQ(configuration->macroCollection()->macro("e0000000-0000-4000-8000-000000000001"), macros[1]);

    // The values checked here all differ from those of a new configuration, for example layer1
    // against layer0 and the combo tab against remap, so a reader that left the defaults in place
    // would fail.
    const Selections& selections = *configuration->selections();
    EXPECT_EQ(selections.layer(), Layer::layer1);
    EXPECT_EQ(selections.tab(), SelectedTab::combo);
    EXPECT_EQ(selections.customOrMacroTab(), CustomOrMacroTab::macro);
    EXPECT_EQ(selections.fromTab(), FromTab::mouse);
    EXPECT_EQ(selections.toTab(), ToTab::all);
    EXPECT_EQ(selections.macroTab(), MacroTab::storedMacro);
}

TEST(Configuration, GoldenFileWritesStably) {
    auto first = Configuration::fromJson(goldenJson());
    // The first write settles the form of the document. Reading it and writing it again must then
    // change nothing, or a file would drift with each save.
    const Json written = first->toJson();
    EXPECT_EQ(keysOf(written).front(), "name");
    auto second = Configuration::fromJson(Json::parse(written.dump()));
    EXPECT_EQ(second->toJson(), written);
    // The lossless form is a second way to write the same document. Reading it back and writing
    // the ordinary form must give the same result as before.
    EXPECT_EQ(Configuration::fromJson(second->toJson(JsonForm::lossless))->toJson(), written);
    // What the file held is kept, the ignored members aside.
    EXPECT_EQ(written.at("keymap").at("main").at("mainRows").at("idsInOrderRow2"),
              goldenJson().at("keymap").at("main").at("mainRows").at("idsInOrderRow2"));
    EXPECT_FALSE(written.contains("id"));
    EXPECT_FALSE(written.contains("comment"));
}

// The selection is the document's own objects after a read, so the editors change the document.
TEST(Configuration, ReadSelectionIsTheDocumentsOwnObjects) {
    auto configuration = Configuration::fromJson(goldenJson());
    const Selections& selections = *configuration->selections();
    const auto row2 = configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row2);
    // Compares pointers: the selected key has to be the very object in the row, in its place after
    // the order list has been applied.
    EXPECT_EQ(selections.keyboardKey(), row2[1]);
    EXPECT_EQ(selections.keyboardKey()->fromDetail()->display(), "A"); // not the stale written copy
    const auto combos =
        configuration->comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer0)->array();
    EXPECT_EQ(selections.combo(), combos[1]);
    const auto greet = configuration->macroCollection()->collection()[1];
    EXPECT_EQ(selections.macro(), greet);
    // The step is resolved inside the selected macro, here the second step of the second macro.
    EXPECT_EQ(selections.toDetail_macro(), greet->toDetailCollection()->collection()[1]);
    EXPECT_FALSE(selections.toDetail_macro()->indicator());
    EXPECT_TRUE(configuration->isKeyboardKeySelected() && configuration->isComboSelected() &&
                configuration->isMacroSelected() && configuration->isToDetailMacroSelected());

    // Editing through the selection edits the document, and so the next file.
    configuration->selectedKeyboardKeyBinding().get()->setUnitSize(2.0);
    configuration->selectedComboBinding().get()->setComboThreshold(300);
    // The new size is looked for both in the keymap and in the selection. The two were one object
    // when edited, so after another round trip they must still agree.
    auto again = reread(*configuration);
    EXPECT_EQ(again->keymap()->main()->mainRows()->orderedKeys(RowIndex::row2)[1]->unitSize(), 2.0);
    EXPECT_EQ(again->selections()->combo()->comboThreshold(), 300.0);
    EXPECT_EQ(again->selections()->keyboardKey()->unitSize(), 2.0);
}

TEST(Configuration, UnmatchedSelectionsBecomePlaceholders) {
    // Selects four objects that were never put into the document. They are written out in full
    // under the selections, but the reader finds nothing in the document that matches them and
    // must not keep detached copies, since edits to those would be lost.
    auto configuration = newConfiguration();
    auto& selections = *configuration->selections();
    selections.setKeyboardKey(
        std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::z), 1.0, KeyShape::square, false, KeycodeRegion::ANSI));
    selections.setCombo(newBareCombo());
    selections.setMacro(newMacro("detached"));
    selections.setToDetail_macro(std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::b));
    auto read = reread(*configuration);
    EXPECT_EQ(read->selections()->keyboardKey(), KeyboardKey::placeholder());
    EXPECT_EQ(read->selections()->combo(), Combo::placeholder());
    EXPECT_EQ(read->selections()->macro(), userMacro());
    EXPECT_EQ(read->selections()->toDetail_macro(), ToDetail_macro::placeholder());
    EXPECT_FALSE(read->isKeyboardKeySelected() || read->isComboSelected() || read->isMacroSelected() ||
                 read->isToDetailMacroSelected());

    // Written placeholders come back as this run's placeholders.
    auto fresh = reread(*newConfiguration());
    EXPECT_FALSE(fresh->isKeyboardKeySelected() || fresh->isComboSelected() || fresh->isMacroSelected() ||
                 fresh->isToDetailMacroSelected());
}

TEST(Configuration, SelectedBuiltInMacroIsTheLibrarysMacro) {
    auto configuration = newConfiguration();
    // The macro collection of this configuration is empty, so the selected macro can only be found
    // among the built-in ones. Its third step is selected as well and must also come back as the
    // library's object.
    const auto& bracket = storedMacros().find("()");
    configuration->selections()->setMacro(bracket);
    configuration->selections()->setToDetail_macro(bracket->toDetailCollection()->collection()[2]);
    auto read = reread(*configuration);
    EXPECT_EQ(read->selections()->macro(), bracket);
    EXPECT_EQ(read->selections()->toDetail_macro(), bracket->toDetailCollection()->collection()[2]);
}

TEST(Configuration, TwoMacrosWithOneIdAreRead) {
    auto configuration = newConfiguration();
    auto first = newMacro("first", {std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::f)});
    auto second = newMacro("second");
    // From here on only the name, the steps and the position in the list tell the two macros
    // apart.
    second->setId(first->id());
    configuration->macroCollection()->setCollection({first, second});
    configuration->selections()->setMacro(second);
    auto read = reread(*configuration);
    const auto macros = read->macroCollection()->collection();
    ASSERT_EQ(macros.size(), 2u);
    // The first macro in list order wins the lookup. The selection is resolved the same way, so
    // although the second was selected before writing, the first is selected after reading.
    EXPECT_EQ(read->macroCollection()->macro(first->id().text()), macros[0]);
    EXPECT_EQ(macros[0]->name(), "first");
    EXPECT_EQ(read->selections()->macro(), macros[0]);
}

// --- deletion keeps the selection in the document -------------------------------------------------

TEST(Configuration, DeletingASelectedComboClearsTheSelectionFirst) {
    auto configuration = newConfiguration();
    auto keep = newBareCombo(), gone = newBareCombo();
    configuration->currentComboArrayBinding().set({keep, gone});
    configuration->selections()->setCombo(gone);
    // Created after the setup, so the count below covers the deletion alone.
    StepRecorder steps;
    configuration->deleteCombo(gone);
    EXPECT_EQ(configuration->selections()->combo(), Combo::placeholder());
    EXPECT_EQ(configuration->currentComboArrayBinding().get(), ComboArray::Combos{keep});
    // A removed combo must not keep its link to the list it has left.
    EXPECT_EQ(gone->array(), nullptr);
    // Removing the combo and clearing the selection form one undo step, so a single undo restores
    // both. With two steps an undo could stop halfway, with the combo back in the list but no
    // longer selected.
    ASSERT_EQ(steps.count(), 1u);
    steps.last().undo();
    EXPECT_EQ(configuration->selections()->combo(), gone);
    EXPECT_EQ(configuration->currentComboArrayBinding().get(), (ComboArray::Combos{keep, gone}));

    // Deleting an unselected combo leaves the selection alone.
    configuration->selections()->setCombo(keep);
    configuration->deleteCombo(gone);
    EXPECT_EQ(configuration->selections()->combo(), keep);

    // So does a reorder through the list's accessor; dropping the selected combo there clears it.
    auto binding = configuration->currentComboArrayBinding();
    // The undo above has put both combos back, so this only swaps their order and the selected one
    // stays in the list throughout.
    binding.set({gone, keep});
    binding.set({keep, gone});
    EXPECT_EQ(configuration->selections()->combo(), keep);
    binding.set({gone});
    EXPECT_EQ(configuration->selections()->combo(), Combo::placeholder());
}

TEST(Configuration, DeletingAMacroClearsItAndItsSelectedStep) {
    auto configuration = newConfiguration();
    auto step = std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::x);
    auto macro = newMacro("m", {step});
    auto other = newMacro("other");
    configuration->macroCollection()->setCollection({macro, other});
    configuration->selections()->setMacro(macro);
    // The selected step belongs to the selected macro, so deleting the macro would otherwise leave
    // two selections pointing outside the document.
    configuration->selections()->setToDetail_macro(step);
    StepRecorder steps;
    configuration->deleteMacro(macro);
    EXPECT_FALSE(configuration->isMacroSelected());
    EXPECT_FALSE(configuration->isToDetailMacroSelected());
    EXPECT_EQ(configuration->macroCollection()->collection(), MacroCollection::Macros{other});
    // One step covers the macro, its place in the list and both selections, as the single undo
    // below shows.
    ASSERT_EQ(steps.count(), 1u);
    steps.last().undo();
    EXPECT_EQ(configuration->selections()->macro(), macro);
    EXPECT_EQ(configuration->selections()->toDetail_macro(), step);
    EXPECT_EQ(configuration->macroCollection()->collection(), (MacroCollection::Macros{macro, other}));

    // A macro of no collection of this configuration is not deleted, nor is the selection moved.
    configuration->deleteMacro(newMacro("stranger"));
    EXPECT_EQ(configuration->selections()->macro(), macro);
}

TEST(Configuration, DeletingASelectedStepClearsTheSelectionFirst) {
    auto configuration = newConfiguration();
    auto a = std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::a);
    auto b = std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::b);
    auto macro = newMacro("m", {a, b});
    configuration->macroCollection()->setCollection({macro});
    configuration->selections()->setMacro(macro);
    configuration->selections()->setToDetail_macro(b);
    // Only the step goes: its selection is cleared while the macro that held it stays selected.
    configuration->deleteMacroStep(b);
    EXPECT_FALSE(configuration->isToDetailMacroSelected());
    EXPECT_TRUE(configuration->isMacroSelected());
    EXPECT_EQ(macro->toDetailCollection()->collection(), ToDetail_macroCollection::Steps{a});
    EXPECT_EQ(b->array(), nullptr);
}

TEST(Configuration, DeletingASelectedKeyClearsTheSelectionFirst) {
    auto configuration = newConfiguration();
    // A copy of the shared pointer, not a reference into the row, so the key stays alive and
    // comparable while it is out of the keymap.
    auto key = firstMainKey(*configuration);
    const auto block = configuration->keymap()->main()->mainRows();
    configuration->selections()->setKeyboardKey(key);
    StepRecorder steps;
    configuration->deleteKey(key);
    EXPECT_FALSE(configuration->isKeyboardKeySelected());
    EXPECT_TRUE(block->orderedKeys(RowIndex::row1).empty());
    EXPECT_EQ(key->row1(), nullptr);
    ASSERT_EQ(steps.count(), 1u);
    steps.last().undo();
    EXPECT_EQ(configuration->selections()->keyboardKey(), key);
    EXPECT_EQ(block->orderedKeys(RowIndex::row1), Rows::Keys{key});

    // After a read the selected key is the keymap's, so deleting it clears the selection too.
    auto read = reread(*configuration);
    // Copied before the deletion, because deleting the key replaces the selected key with the
    // placeholder.
    auto readKey = read->selections()->keyboardKey();
    read->deleteKey(readKey);
    EXPECT_FALSE(read->isKeyboardKeySelected());
}
