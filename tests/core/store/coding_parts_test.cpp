// A configuration's coding is kept in parts: a save writes the parts an edit changed, the coding
// reads back byte for byte, and a store that kept each coding whole converts without loss.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FailingWrites.h"
#include "LibraryFixtures.h"
#include "StoreTestSupport.h"
#include "model/ChangeHub.h"
#include "model/Limits.h"
#include "store/CodingCache.h"
#include "store/CodingParts.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

using namespace kq;
using kq::test::RawDb;
using kq::test::TempDir;

namespace {

std::string partsLossless(const Configuration& configuration) {
    return configuration.toJson(JsonForm::lossless).dump();
}

const OutputAndDisplay kPartQ(ToKeycode::LetterKeys::q, "Q", false, Layer::layer0);
const OutputAndDisplay kPartLayer3(ToKeycode::LayerKeys::layer3, "layer3", true, Layer::layer3);

// Every target of every key set, as the largest configurations have them: a coding of some
// megabytes, nearly all of it in the keys.
std::shared_ptr<Configuration> fullConfiguration(const std::string& name) {
    auto configuration = kq::test::richConfiguration(name);
    WithModifier shift;
    shift.setIsWithModifier(true);
    shift.setIsWithShift(true);
    std::vector<std::shared_ptr<KeyboardKey>> keys;
    const Keymap& keymap = *configuration->keymap();
    for (const auto& device : {keymap.other(), keymap.main(), keymap.mouse()})
        for (const auto& block : {device->mainRows(), device->subRows(), device->tenkeyRows()})
            for (const auto& key : block->orderedRows()) keys.push_back(key);
    for (const auto& key : keys)
        for (SpecificCondition condition : allConditions())
            for (Layer layer : allLayers()) {
                ToDetail& target = *key->toDetail(condition, layer);
                target.applyTap(kPartQ, shift);
                target.applyHold(kPartLayer3, WithModifier());
                target.setIsTapHoldEnabled(true);
                target.setTapHoldType(TapHoldType::duration);
                target.setIs_held_down_threshold_enabled(true);
                target.setTo_if_held_down_threshold_milliseconds(180);
            }
    return configuration;
}

std::shared_ptr<KeyboardKey> mainKey(const Configuration& configuration, std::size_t at) {
    return configuration.keymap()->main()->mainRows()->orderedRows().at(at);
}

std::string wholeCodingsStore() { return std::string(KEYQUILT_TEST_DATA) + "/store/whole-codings-71f6a4a.sqlite"; }

} // namespace

// The parts are the texts of the keys and of the combo lists, each where the coding has it; the
// rest with the parts put back is the coding, byte for byte. A text that is not a configuration's
// compact coding is all rest.
TEST(CodingParts, AreTheTextsOfTheKeysAndComboListsWhereTheCodingHasThem) {
    const auto configuration = kq::test::richConfiguration("Parts \"of\" ⌘");
    const std::string coding = partsLossless(*configuration);
    const SplitCoding split = splitCoding(coding);
    const std::size_t keys = configuration->keyCount();
    std::vector<std::string> texts;
    for (const auto& device :
         {configuration->keymap()->other(), configuration->keymap()->main(), configuration->keymap()->mouse()})
        for (const auto& block : {device->mainRows(), device->subRows(), device->tenkeyRows()}) {
            for (RowIndex row : kAllRowIndexes)
                for (const auto& key : block->rowKeys(row)) texts.push_back(key->toJson(JsonForm::lossless).dump());
            for (const auto& arrow :
                 {block->arrow_left(), block->arrow_up(), block->arrow_down(), block->arrow_right()})
                texts.push_back(arrow->toJson(JsonForm::lossless).dump());
        }
    for (SpecificCondition condition : allConditions())
        for (Layer layer : allLayers())
            texts.push_back(
                configuration->comboCollection()->comboArray(condition, layer)->toJson(JsonForm::lossless).dump());
    ASSERT_EQ(split.parts.size(), texts.size());
    EXPECT_GE(split.parts.size(), keys);

    std::vector<std::string> found;
    std::string whole;
    std::size_t from = 0;
    for (std::size_t i = 0; i < split.parts.size(); ++i) {
        const auto& [first, last] = split.parts[i].range;
        found.push_back(coding.substr(first, last - first));
        EXPECT_EQ(split.places[i].number, split.parts[i].number);
        EXPECT_EQ(split.places[i].number, i + 1);
        whole.append(split.rest, from, split.places[i].at - from);
        whole += found.back();
        from = split.places[i].at;
    }
    whole.append(split.rest, from);
    EXPECT_TRUE(whole == coding);
    std::sort(found.begin(), found.end());
    std::sort(texts.begin(), texts.end());
    EXPECT_TRUE(found == texts);
    EXPECT_EQ(readPlaces(placesText(split.places), split.rest.size()), split.places);

    for (const std::string& other :
         {std::string("{}"), std::string(R"({"counter": 1})"), coding + " ", std::string("not JSON"),
          std::string(R"({"keymap":{"main":{"mainRows":{"row1":[{"id":1}, {"id":2}]}}}})")}) {
        const SplitCoding all = splitCoding(other);
        EXPECT_TRUE(all.parts.empty()) << other.substr(0, 80);
        EXPECT_EQ(all.rest, other);
    }
}

// The places kept beside a rest read back only as they were written: in order, within the rest,
// each number once and none zero.
TEST(CodingParts, PlacesReadBackOnlyAsWritten) {
    EXPECT_EQ(readPlaces("", 0), std::vector<PartPlace>{});
    EXPECT_EQ(readPlaces("0:1,5:7,5:2,9:3", 9), (std::vector<PartPlace>{{0, 1}, {5, 7}, {5, 2}, {9, 3}}));
    for (const char* bad : {"1", "1:", ":1", "1:0", "10:1", "5:1,4:2", "1:1,2:1", "1:1,", "1:1;2:2", "+1:1", "1:-1",
                            "1:4294967296", "99999999999999999999:1", " 1:1"})
        EXPECT_EQ(readPlaces(bad, 9), std::nullopt) << bad;
}

// An edit writes the parts it changed, the rest and its time: through SQLite's file layer, about
// the size of the key or list it touched, never the configuration. An edit undone writes nothing.
TEST(CodingParts, ASaveWritesWhatTheEditChanged) {
    kq::test::FailingWrites counting;
    TempDir dir;
    ConfigurationStore store(dir / "configurations.sqlite");
    ConfigurationLibrary library(store);
    library.reload();
    const auto configuration = fullConfiguration("Full");
    const Uuid id = configuration->id();
    library.insert(configuration);
    const std::size_t codingSize = partsLossless(*configuration).size();
    const std::size_t keySize = mainKey(*configuration, 0)->toJson(JsonForm::lossless).dump().size();
    const std::size_t restSize =
        std::size_t(RawDb(dir / "configurations.sqlite").integer("SELECT length(rest) FROM configurations"));
    ASSERT_GT(codingSize, 40 * keySize);
    ASSERT_GT(codingSize, 20 * restSize) << "the keys hold nearly all of it";

    const OutputAndDisplay longer(ToKeycode::ModifierKeys::left_shift, "⇧", true, Layer::layer0);
    const struct Edit {
        const char* what;
        std::function<void()> edit;
        std::size_t keysTouched; // at most, pages of theirs written
    } edits[] = {
        {"a target of another length",
         [&] {
             mainKey(*configuration, 3)->toDetail(SpecificCondition::condition4, Layer::layer6)->applyTap(longer, {});
         },
         1},
        {"a threshold of the same length",
         [&] {
             mainKey(*configuration, 2)
                 ->toDetail(SpecificCondition::condition1, Layer::layer1)
                 ->setTo_if_held_down_threshold_milliseconds(190);
         },
         1},
        {"a combo",
         [&] {
             auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
             combo->toDetail()->applyTap(kPartQ, {});
             combo->setSimultaneouses({CustomUUID{mainKey(*configuration, 0)->id()}});
             configuration->comboCollection()
                 ->comboArray(SpecificCondition::condition5, Layer::layer2)
                 ->setArray({combo});
         },
         0},
        {"a macro step",
         [&] {
             configuration->macroCollection()
                 ->collection()
                 .back()
                 ->toDetailCollection()
                 ->collection()
                 .front()
                 ->outputAndDisplay()
                 ->setDisplay("Step");
         },
         0},
        {"a rename", [&] { configuration->setName("Full, renamed"); }, 0},
        {"five keys at once",
         [&] {
             for (std::size_t k = 0; k < 5; ++k)
                 mainKey(*configuration, k)
                     ->toDetail(SpecificCondition::condition0, Layer::layer0)
                     ->applyTap(longer, {});
         },
         5},
        {"a key added",
         [&] {
             configuration->keymap()->main()->mainRows()->append(
                 std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::z), 1.0, KeyShape::square, false,
                                               KeycodeRegion::ANSI),
                 RowIndex::row3);
         },
         0},
    };
    for (const Edit& each : edits) {
        SCOPED_TRACE(each.what);
        each.edit();
        const std::uint64_t before = counting.bytesWritten();
        ASSERT_TRUE(library.save(id));
        const std::uint64_t written = counting.bytesWritten() - before;
        // The pages of what changed, each written once to the log and once more into the file when
        // the log is folded in, with SQLite's own pages (headers, the tables' and indexes' pages).
        EXPECT_LT(written, 2 * (each.keysTouched * keySize + restSize) + 64 * 1024);
        EXPECT_LT(written, codingSize / 8);
        EXPECT_TRUE(*store.loadCoding(id) == partsLossless(*configuration)); // texts too long to print
    }

    // An edit undone: the key is coded again, found as its row holds it, and nothing is written.
    ToDetail& undone = *mainKey(*configuration, 6)->toDetail(SpecificCondition::condition2, Layer::layer2);
    undone.setIs_repeat(true);
    undone.setIs_repeat(false);
    const std::uint64_t before = counting.bytesWritten();
    EXPECT_FALSE(library.save(id));
    EXPECT_EQ(counting.bytesWritten(), before);

    ConfigurationLibrary again(store);
    again.reload();
    const auto reopened = again.load(id).configuration;
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(partsLossless(*reopened) == partsLossless(*configuration));
}

// A store as Keyquilt wrote it before codings were kept in parts (made by that version: see
// tests/data/README.md) opens once converted with every configuration as it was, byte for byte:
// names, times of save, what each showed, and the codings. Its schema version tells versions
// before that it is newer than theirs (they read up to 1 and refuse a higher one).
TEST(CodingParts, AStoreOfWholeCodingsConvertsByteForByte) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    std::filesystem::copy_file(wholeCodingsStore(), path);
    struct Stored {
        std::string id, name, savedAt, coding, viewState;
    };
    std::vector<Stored> before;
    {
        RawDb raw(path);
        ASSERT_EQ(raw.integer("PRAGMA user_version"), 1);
        const long long rows = raw.integer("SELECT count(*) FROM configurations");
        ASSERT_EQ(rows, 3);
        for (long long i = 0; i < rows; ++i) {
            const std::string row = " FROM configurations ORDER BY id LIMIT 1 OFFSET " + std::to_string(i);
            Stored stored{raw.text("SELECT id" + row),
                          raw.text("SELECT name" + row),
                          raw.text("SELECT saved_at" + row),
                          raw.text("SELECT coding" + row),
                          {}};
            stored.viewState = raw.text("SELECT state FROM view_states WHERE id = '" + stored.id + "'");
            before.push_back(stored);
        }
    }

    {
        ConfigurationStore store(path);
        for (const Stored& stored : before) {
            SCOPED_TRACE(stored.name);
            const Uuid id = *Uuid::parse(stored.id);
            EXPECT_TRUE(store.loadCoding(id) == stored.coding); // texts too long to print
            const auto view = store.loadViewState(id);
            EXPECT_EQ(view.value_or(""), stored.viewState);
        }
        std::vector<std::string> listed;
        for (const auto& row : store.list()) {
            const auto stored =
                std::find_if(before.begin(), before.end(), [&](const Stored& s) { return s.id == row.id.text(); });
            ASSERT_NE(stored, before.end());
            EXPECT_EQ(row.name, stored->name);
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(row.savedAt.time_since_epoch()).count(),
                      std::stoll(stored->savedAt));
            listed.push_back(row.name);
        }
        EXPECT_EQ(listed.size(), before.size());
    }
    RawDb raw(path);
    EXPECT_EQ(raw.integer("PRAGMA user_version"), 2);
    EXPECT_GT(ConfigurationStore::schemaVersion, 1);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM sqlite_schema WHERE name = 'configurations_whole'"), 0);
    // Each sample's keys and combo lists in parts of their own.
    EXPECT_GT(raw.integer("SELECT count(*) FROM coding_parts"), 100);
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");

    // Opened again it needs no converting, and opens in the editor as it was; an edit saves.
    ConfigurationStore store(path);
    EXPECT_EQ(store.openCheck(), ConfigurationStore::OpenCheck::structure);
    ConfigurationLibrary library(store);
    library.reload();
    for (const Stored& stored : before) {
        SCOPED_TRACE(stored.name);
        const Uuid id = *Uuid::parse(stored.id);
        const auto opened = library.load(id);
        ASSERT_TRUE(opened.configuration) << opened.error;
        opened.configuration->setName(stored.name + " again");
        EXPECT_TRUE(library.save(id));
        EXPECT_TRUE(*store.loadCoding(id) == partsLossless(*opened.configuration));
    }
}

// A configuration whose coding takes the whole size budget saves and opens again; a byte more is
// not written.
TEST(CodingParts, AConfigurationAtTheSizeLimitSavesAndReads) {
    TempDir dir;
    ConfigurationStore store(dir / "configurations.sqlite");
    ConfigurationLibrary library(store);
    library.reload();
    auto configuration = kq::test::smallConfiguration("At the limit");
    library.insert(configuration);
    const Uuid id = configuration->id();
    // Custom JSON texts of some megabytes in as many keys, one of them made to fill the budget.
    const auto keys = configuration->keymap()->main()->mainRows()->orderedRows();
    ASSERT_GE(keys.size(), 6u);
    const auto pad = [](std::size_t bytes) { return R"({"pad":")" + std::string(bytes, 'a') + "\"}"; };
    for (const auto& key : keys)
        key->toDetail(SpecificCondition::condition0, Layer::layer0)->setUserJSONEContent(pad(8'000'000));
    ToDetail& last = *keys.back()->toDetail(SpecificCondition::condition0, Layer::layer0);
    const std::size_t size = partsLossless(*configuration).size();
    ASSERT_LT(size, maxConfigurationFileSize);
    last.setUserJSONEContent(pad(8'000'000 + (maxConfigurationFileSize - size)));
    ASSERT_EQ(partsLossless(*configuration).size(), maxConfigurationFileSize);

    EXPECT_TRUE(library.save(id));
    {
        ConfigurationLibrary again(store);
        again.reload();
        const auto reopened = again.load(id);
        ASSERT_TRUE(reopened.configuration) << reopened.error;
        EXPECT_FALSE(reopened.overBudget);
        EXPECT_TRUE(partsLossless(*reopened.configuration) == partsLossless(*configuration));
    }
    const std::string saved = *store.loadCoding(id);
    last.setUserJSONEContent(pad(8'000'001 + (maxConfigurationFileSize - size)));
    EXPECT_THROW(library.save(id), ConfigurationTooLarge);
    EXPECT_TRUE(*store.loadCoding(id) == saved);
}

// A save that fails within its transaction, by a refusal of the store's own as much as by SQLite,
// leaves no transaction open: the next save is written.
TEST(CodingParts, ASaveRefusedWithinItsTransactionLeavesTheNextOneFree) {
    TempDir dir;
    ConfigurationStore store(dir / "configurations.sqlite");
    const Uuid id = Uuid::random();
    const std::string coding = partsLossless(*kq::test::richConfiguration("Refused"));
    ASSERT_TRUE(store.insert(id, "Refused", coding));

    // It places a part the row does not hold and does not write.
    CodingChange stray = CodingChange::whole(coding, splitCoding(coding));
    stray.places.push_back({stray.rest.size(), 9999});
    stray.parts.pop_back();
    EXPECT_THROW(store.save(id, "Refused", stray), CodingOutOfStep);
    // Made against a row saved at another time than this one.
    EXPECT_THROW(store.save(id, "Refused", CodingChange::whole(coding, splitCoding(coding)), StoreClock::now(),
                            StoreClock::time_point()),
                 CodingOutOfStep);
    EXPECT_TRUE(store.loadCoding(id) == coding);

    const std::string renamed = partsLossless(*kq::test::richConfiguration("Saved"));
    EXPECT_TRUE(store.save(id, "Saved", CodingChange::whole(renamed, splitCoding(renamed))));
    EXPECT_TRUE(store.loadCoding(id) == renamed);
    EXPECT_TRUE(store.insert(Uuid::random(), "Added", coding));
}
