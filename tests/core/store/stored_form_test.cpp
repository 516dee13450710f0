// A configuration written to the store and read back by a new library, as after a restart: the
// same document, settings the file form drops included, with the editor selection pointing at
// the document's own objects.

#include <gtest/gtest.h>

#include <string>

#include "LibraryFixtures.h"
#include "StoreTestSupport.h"
#include "model/ChangeHub.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/StoredMacros.h"
#include "store/CodingCache.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"
#include "store/ConfigurationFileCoding.h"
#include "export/RuleDocument.h"

using namespace kq;
using kq::test::richConfiguration;
using kq::test::smallConfiguration;
using kq::test::TempDir;

namespace {

class StoredConfigurationTest : public ::testing::Test {
protected:
    // Stores `configuration` through one library and reads it back through another.
    std::shared_ptr<Configuration> roundTrip(const std::shared_ptr<Configuration>& configuration) {
        {
            ConfigurationLibrary writer(store);
            writer.insert(configuration);
        }
        ConfigurationLibrary reader(store);
        reader.reload();
        auto loaded = reader.load(configuration->id());
        EXPECT_TRUE(loaded.configuration) << loaded.error;
        return loaded.configuration;
    }

    TempDir dir;
    ConfigurationStore store{dir / "configurations.sqlite"};
};

const ToDetail& targetOf(const Configuration& configuration, SpecificCondition condition, Layer layer) {
    const auto key = configuration.keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).back();
    return *key->toDetail(condition, layer);
}

} // namespace

TEST_F(StoredConfigurationTest, ComesBackIdenticalWithWhatTheFileLeavesOut) {
    auto original = richConfiguration("Rich");
    auto read = roundTrip(original);
    ASSERT_TRUE(read);
    EXPECT_EQ(ConfigurationLibrary::encode(*read), ConfigurationLibrary::encode(*original));

    // Equal codings would not notice a value that both leave out, so the hidden ones are checked
    // one by one.
    const ToDetail& hidden = targetOf(*read, SpecificCondition::condition2, Layer::layer3);
    EXPECT_FALSE(hidden.isTapHoldEnabled());
    EXPECT_EQ(hidden.tapHoldType(), TapHoldType::duration);
    EXPECT_TRUE(hidden.is_lazy());
    EXPECT_TRUE(hidden.is_repeat());
    EXPECT_EQ(hidden.to_if_held_down_threshold_milliseconds(), 333);
    EXPECT_EQ(hidden.to_if_alone_timeout_milliseconds(), 1500);
    EXPECT_FALSE(hidden.isCustomized_hold());
    EXPECT_EQ(hidden.outputAndDisplay_hold()->display(), "layer3");
    EXPECT_TRUE(hidden.withModifier_hold()->isWithShift());
    EXPECT_EQ(hidden.macro_id_tap(), "か");
    EXPECT_EQ(hidden.macro_id_hold(), defaultMacroIdentifier());

    const ToDetail& lazy = targetOf(*read, SpecificCondition::condition0, Layer::layer1);
    EXPECT_EQ(lazy.tapHoldType(), TapHoldType::chord);
    EXPECT_TRUE(lazy.is_lazy());

    const ToDetail& multi = targetOf(*read, SpecificCondition::condition9, Layer::layer8);
    EXPECT_FALSE(multi.isMultiTapHoldEnabled());
    ASSERT_EQ(multi.multiTapHoldCollection()->collection().size(), 2u);
    EXPECT_EQ(multi.multiTapHoldCollection()->collection()[0]->outputAndDisplay_tap()->display(), "Q");
    EXPECT_EQ(multi.multiTapHoldCollection()->collection()[0]->macro_id_hold(), "AE000000-0000-4000-8000-000000000001");
    EXPECT_TRUE(multi.isMultiTapThresholdEnabled());
    EXPECT_EQ(multi.multiTapThreshold(), 420);

    const ToDetail& json = targetOf(*read, SpecificCondition::condition5, Layer::layer0);
    EXPECT_FALSE(json.isUserCustomJSONEnabled());
    EXPECT_EQ(json.userJSONEContent(), R"({"to":[{"key_code":"a"}]})");
    EXPECT_FALSE(json.error()) << "an export's mark belongs to the session of that export";

    // The selection holds the read document's own objects, not copies.
    const Selections& selections = *read->selections();
    EXPECT_EQ(selections.layer(), Layer::layer3);
    EXPECT_EQ(selections.condition(), SpecificCondition::condition2);
    EXPECT_EQ(selections.tab(), SelectedTab::combo);
    EXPECT_EQ(selections.toTab(), ToTab::all);
    const auto key = read->keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).back();
    EXPECT_EQ(selections.keyboardKey(), key);
    EXPECT_EQ(selections.combo(),
              read->comboCollection()->comboArray(SpecificCondition::condition2, Layer::layer3)->array().front());
    const auto macro = read->macroCollection()->collection()[1];
    EXPECT_EQ(selections.macro(), macro);
    EXPECT_EQ(selections.toDetail_macro(), macro->toDetailCollection()->collection()[1]);
    EXPECT_EQ(selections.keyboardKey()->id(), original->selections()->keyboardKey()->id());
}

TEST_F(StoredConfigurationTest, SelectionsComeBackAsThisRunsPlaceholdersOrLibraryMacros) {
    // Nothing selected: stored as null, read as the placeholders (whatever their ids).
    auto empty = smallConfiguration("Empty");
    const Json coding = Json::parse(ConfigurationLibrary::encode(*empty));
    for (const char* member : {"keyboardKey", "combo", "macro", "toDetail_macro"})
        EXPECT_TRUE(coding.at("selections").at(member).is_null()) << member;
    auto read = roundTrip(empty);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->selections()->keyboardKey(), KeyboardKey::placeholder());
    EXPECT_EQ(read->selections()->combo(), Combo::placeholder());
    EXPECT_EQ(read->selections()->macro(), userMacro());
    EXPECT_EQ(read->selections()->toDetail_macro(), ToDetail_macro::placeholder());

    // A built-in macro is named by its library key (its id is new in every run), and its step is
    // found among its own steps.
    auto builtIn = smallConfiguration("Built-in");
    const auto kana = storedKanaMacros().find("か");
    ASSERT_TRUE(kana);
    builtIn->selections()->setMacro(kana);
    builtIn->selections()->setToDetail_macro(kana->toDetailCollection()->collection().front());
    EXPECT_EQ(Json::parse(ConfigurationLibrary::encode(*builtIn)).at("selections").at("macro"), "か");
    read = roundTrip(builtIn);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->selections()->macro(), kana);
    EXPECT_EQ(read->selections()->toDetail_macro(), kana->toDetailCollection()->collection().front());

    // Names that match nothing in the document (a key deleted behind the row's back) fall back
    // to the placeholders rather than failing the read.
    Json stale = Json::parse(ConfigurationLibrary::encode(*richConfiguration("Stale")));
    for (const char* member : {"keyboardKey", "combo", "macro", "toDetail_macro"})
        stale["selections"][member] = Uuid::random().text();
    const auto decoded = ConfigurationLibrary::decode(stale.dump(), Uuid::random());
    EXPECT_EQ(decoded->selections()->keyboardKey(), KeyboardKey::placeholder());
    EXPECT_EQ(decoded->selections()->combo(), Combo::placeholder());
    EXPECT_EQ(decoded->selections()->macro(), userMacro());
    EXPECT_EQ(decoded->selections()->toDetail_macro(), ToDetail_macro::placeholder());
    stale["selections"]["keyboardKey"] = "not an id";
    EXPECT_THROW(ConfigurationLibrary::decode(stale.dump(), Uuid::random()), DecodingError);
}

// The stored form leaves out what a new object holds, like the file form: a configuration whose
// targets hide nothing is no larger than its file.
TEST_F(StoredConfigurationTest, StoredFormStaysAboutAsSmallAsTheFile) {
    auto configuration = richConfiguration("Sizes");
    const auto key = configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row3).front();
    const OutputAndDisplay tab(ToKeycode::LetterKeys::q, "Q", false, Layer::layer2);
    for (SpecificCondition condition : allConditions())
        for (Layer layer : allLayers()) {
            ToDetail& target = *key->toDetail(condition, layer);
            target.applyTap(tab, WithModifier());
            target.setIsTapHoldEnabled(true);
            target.setIs_held_down_threshold_enabled(true);
        }
    const auto stored = key->toJson(JsonForm::lossless).dump();
    const auto file = key->toJson(JsonForm::file).dump();
    EXPECT_LE(stored.size(), file.size());
    EXPECT_EQ(
        std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::a), 1.0, KeyShape::square, false, KeycodeRegion::ANSI)
            ->toJson(JsonForm::lossless)
            .at("toDetailCollection"),
        Json::object());
}

// One user action is one step, and undoing it gives back the document's coding exactly.
TEST_F(StoredConfigurationTest, RenameAndTargetResetAreOneStepEachAndUndoExactly) {
    auto configuration = richConfiguration("Before");
    std::vector<UndoStep> steps;
    ChangeHub& hub = ChangeHub::instance();
    auto previous = hub.setStepSink([&](UndoStep&& step) { steps.push_back(std::move(step)); });

    struct Case {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"rename", [&] { configuration->setName(R"(After "quoted"; name)"); }},
        {"reset target",
         [&] {
             const_cast<ToDetail&>(targetOf(*configuration, SpecificCondition::condition2, Layer::layer3)).reset();
         }},
        {"reset key",
         [&] { configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).back()->resetAllToDetails(); }},
    };
    for (const auto& c : cases) {
        const std::string before = ConfigurationLibrary::encode(*configuration);
        steps.clear();
        c.act();
        const std::string after = ConfigurationLibrary::encode(*configuration);
        EXPECT_NE(after, before) << c.name;
        ASSERT_EQ(steps.size(), 1u) << c.name;
        steps.front().undo();
        EXPECT_EQ(ConfigurationLibrary::encode(*configuration), before) << c.name;
        steps.front().redo();
        EXPECT_EQ(ConfigurationLibrary::encode(*configuration), after) << c.name;
    }
    hub.setStepSink(std::move(previous));
}

// A row that cannot be read is reported and stays listed; the other rows open as usual.
TEST_F(StoredConfigurationTest, ABrokenRowDoesNotStopTheOthers) {
    auto good = richConfiguration("Good");
    auto spoiled = richConfiguration("Spoiled");
    {
        ConfigurationLibrary writer(store);
        writer.insert(good);
        writer.insert(spoiled);
    }
    Json broken = Json::parse(*store.loadCoding(spoiled->id()));
    broken["keymap"]["main"]["mainRows"]["row2"][0]["toDetailCollection"]["condition0"] =
        Json::parse(R"({"layer0": {"tapHoldType": "Duration"}})");
    ASSERT_TRUE(store.save(spoiled->id(), "Spoiled", broken.dump()));

    ConfigurationLibrary library(store);
    library.reload();
    ASSERT_EQ(library.size(), 2u);
    const auto failed = library.load(spoiled->id());
    EXPECT_FALSE(failed.configuration);
    EXPECT_NE(failed.error.find("tapHoldType"), std::string::npos) << failed.error;
    const auto opened = library.load(good->id());
    ASSERT_TRUE(opened.configuration) << opened.error;
    EXPECT_EQ(ConfigurationLibrary::encode(*opened.configuration), ConfigurationLibrary::encode(*good));
}

// A save writes the row only when the coding changed, and what it writes is the document now.
TEST_F(StoredConfigurationTest, SavesOnlyWhatChanged) {
    ConfigurationLibrary library(store);
    auto configuration = richConfiguration("Saved");
    library.insert(configuration);
    const Uuid id = configuration->id();
    EXPECT_FALSE(library.save(id)); // as inserted

    const auto savedAt = store.list().front().savedAt;
    configuration->selections()->setLayer(Layer::layer5); // a change of the selection alone counts
    EXPECT_TRUE(library.save(id));
    EXPECT_EQ(*store.loadCoding(id), ConfigurationLibrary::encode(*configuration));
    EXPECT_GE(store.list().front().savedAt, savedAt);
    EXPECT_FALSE(library.save(id));

    // A write that puts back the stored value leaves nothing to save.
    configuration->setDisplayKeySize(70);
    configuration->setDisplayKeySize(65);
    EXPECT_FALSE(library.save(id));
}

namespace {

// Marks every key and combo target and every macro step of a coding, as an earlier version
// wrote the marks of an export.
void markEverything(Json& value) {
    if (value.is_array()) {
        for (Json& element : value) markEverything(element);
        return;
    }
    if (!value.is_object()) return;
    if (value.contains("indicator")) value["error"] = true; // a macro step
    for (auto& [member, inner] : value.items()) {
        if (member == "toDetail" && inner.is_object()) inner["error"] = true; // a combo's
        if (member == "toDetailCollection" && inner.is_object())
            for (auto& [slot, layers] : inner.items())
                if (layers.is_object())
                    for (auto& [layer, target] : layers.items())
                        if (target.is_object()) target["error"] = true;
        markEverything(inner);
    }
}

} // namespace

// A row or a file an earlier version wrote with the marks of an export opens with none: what they
// named may have been mended since, and the next export marks what still fails.
TEST_F(StoredConfigurationTest, MarksAnEarlierVersionStoredAreNotReadBack) {
    auto original = richConfiguration("Marked");
    const Uuid id = original->id();
    Json coding = Json::parse(ConfigurationLibrary::encode(*original));
    markEverything(coding);
    const std::string marked = coding.dump();
    ASSERT_NE(marked.find("\"error\":true"), std::string::npos);
    ASSERT_TRUE(store.insert(id, "Marked", marked));
    ConfigurationLibrary library(store);
    library.reload();
    const auto loaded = library.load(id);
    ASSERT_TRUE(loaded.configuration) << loaded.error;
    EXPECT_FALSE(hasExportMarks(*loaded.configuration));
    EXPECT_EQ(ConfigurationLibrary::encode(*loaded.configuration), ConfigurationLibrary::encode(*original));

    const auto file = readConfigurationFileBytes(marked);
    ASSERT_TRUE(file) << file.error;
    EXPECT_FALSE(hasExportMarks(*file.configuration));
}
