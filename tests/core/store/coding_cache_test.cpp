// The coding cache must always give the text a fresh coding of the whole document gives, whatever
// was written since its last use; it may only save work on keys that no write has reached.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LibraryFixtures.h"
#include "FailingWrites.h"
#include "StoreTestSupport.h"
#include "StoredAndReopened.h"
#include "model/ChangeHub.h"
#include "model/document/KeymapTemplates.h"
#include "store/CodingCache.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

using namespace kq;
using kq::test::richConfiguration;

namespace {

std::string fresh(const Configuration& configuration) { return configuration.toJson(JsonForm::lossless).dump(); }

std::shared_ptr<KeyboardKey> richKey(const Configuration& configuration) {
    return configuration.keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).back();
}

ToDetail& target(const Configuration& configuration, SpecificCondition condition, Layer layer) {
    return *richKey(configuration)->toDetail(condition, layer);
}


} // namespace

TEST(CodingCache, GivesTheSameTextAsAFreshCoding) {
    auto configuration = richConfiguration("Cached");
    CodingCache cache;
    EXPECT_EQ(cache.encode(*configuration), fresh(*configuration));
    // Every key (row keys and arrow keys of all nine blocks) and every combo list coded once, then
    // kept.
    EXPECT_EQ(cache.keysCodedLastTime(), cache.size());
    EXPECT_EQ(cache.size(), 9u * (6u + 4u) + 1u);
    EXPECT_EQ(cache.comboListsCodedLastTime(), std::size_t(kConditionCount * kLayerCount));
    EXPECT_EQ(cache.encode(*configuration), fresh(*configuration));
    EXPECT_EQ(cache.keysCodedLastTime(), 0u);
    EXPECT_EQ(cache.comboListsCodedLastTime(), 0u);
}

// Every kind of object in a key's tree, written in place or replaced, and writes outside the keys:
// after each, the cached text equals a fresh coding, and only the keys written were coded again.
TEST(CodingCache, EveryWriteReachesTheText) {
    auto configuration = richConfiguration("Edited");
    CodingCache cache;
    cache.encode(*configuration);
    const Configuration& c = *configuration;
    const OutputAndDisplay r(ToKeycode::LetterKeys::r, "R", false, Layer::layer0);

    struct Case {
        const char* what;
        std::function<void()> write;
        std::size_t keysCoded;
        std::size_t comboListsCoded = 0;
    } cases[] = {
        {"key width", [&] { richKey(c)->setUnitSize(2.0); }, 1},
        {"key source", [&] { richKey(c)->fromDetail()->setDisplay("QQ"); }, 1},
        {"target flag", [&] { target(c, SpecificCondition::condition3, Layer::layer4).setIs_repeat(true); }, 1},
        {"output record",
         [&] { target(c, SpecificCondition::condition0, Layer::layer1).outputAndDisplay_tap()->setDisplay("q"); }, 1},
        {"modifier flag",
         [&] { target(c, SpecificCondition::condition2, Layer::layer3).withModifier_hold()->setIsWithOption(true); },
         1},
        {"replaced record",
         [&] {
             target(c, SpecificCondition::condition0, Layer::layer1)
                 .setOutputAndDisplay_hold(
                     std::make_shared<OutputAndDisplay>(ToKeycode::LetterKeys::r, "R", true, Layer::layer2));
         },
         1},
        {"multi-tap step",
         [&] {
             target(c, SpecificCondition::condition9, Layer::layer8)
                 .multiTapHoldCollection()
                 ->collection()[1]
                 ->withModifier_tap()
                 ->setIsWithCommand(true);
         },
         1},
        {"step added",
         [&] {
             target(c, SpecificCondition::condition9, Layer::layer8)
                 .multiTapHoldCollection()
                 ->add(std::make_shared<ToDetail_multi>());
         },
         1},
        {"target row replaced",
         [&] {
             richKey(c)->toDetailCollection()->setCondition(SpecificCondition::condition7,
                                                            ToDetailForEachLayer::makeDefault());
         },
         1},
        {"target reset", [&] { target(c, SpecificCondition::condition2, Layer::layer3).reset(); }, 1},
        {"two keys",
         [&] {
             for (const auto& key : c.keymap()->other()->subRows()->orderedKeys(RowIndex::row1))
                 key->toDetail(SpecificCondition::condition1, Layer::layer1)->applyTap(r, WithModifier());
             c.keymap()->mouse()->tenkeyRows()->arrow_up()->setIsSpacer(true);
         },
         2},
        {"key added",
         [&] {
             richKey(c)->row2()->append(std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::z), 1.0, KeyShape::square,
                                                                      false, KeycodeRegion::JIS),
                                        RowIndex::row2);
         },
         1},
        {"key deleted", [&] { configuration->deleteKey(richKey(c)); }, 0},
        {"keys reordered",
         [&] {
             auto keys = c.keymap()->main()->mainRows()->orderedKeys(RowIndex::row2);
             std::swap(keys.front(), keys.back());
             c.keymap()->main()->mainRows()->setOrderedKeys(RowIndex::row2, keys);
         },
         0},
        {"arrow cluster", [&] { c.keymap()->main()->mainRows()->setRowIndex_arrow(RowIndex::row1); }, 0},
        {"device switch", [&] { c.keymap()->mouse()->setIsEnableTenkey(true); }, 0},
        {"region", [&] { c.keymap()->setKeycodeRegion(KeycodeRegion::JIS); }, 0},
        {"name", [&] { configuration->setName("Renamed \"x\""); }, 0},
        {"selection", [&] { c.selections()->setKeyboardKey(KeyboardKey::placeholder()); }, 0},
        {"combo",
         [&] {
             c.comboCollection()
                 ->comboArray(SpecificCondition::condition2, Layer::layer3)
                 ->array()
                 .front()
                 ->toDetail()
                 ->setError(true);
         },
         0, 1},
        {"combo added",
         [&] {
             auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
             c.comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer0)->setArray({combo});
         },
         0, 1},
        {"combo moved to another list",
         [&] {
             const auto from = c.comboCollection()->comboArray(SpecificCondition::condition2, Layer::layer3);
             const auto moved = from->array().front();
             from->setArray({});
             c.comboCollection()->comboArray(SpecificCondition::condition9, Layer::layer8)->setArray({moved});
         },
         0, 2},
        {"macro", [&] { c.macroCollection()->collection().front()->setName("renamed"); }, 0},
        {"block replaced", [&] { c.keymap()->other()->setSubRows(Rows::make({}, false, RowIndex::row6)); }, 4},
    };
    for (const auto& each : cases) {
        each.write();
        EXPECT_EQ(cache.encode(c), fresh(c)) << each.what;
        EXPECT_EQ(cache.keysCodedLastTime(), each.keysCoded) << each.what;
        EXPECT_EQ(cache.comboListsCodedLastTime(), each.comboListsCoded) << each.what;
    }
}

// Undo and redo put old objects and values back; the text follows them both ways.
TEST(CodingCache, FollowsUndoAndRedo) {
    auto configuration = richConfiguration("Undone");
    std::vector<UndoStep> steps;
    ChangeHub& hub = ChangeHub::instance();
    auto previous = hub.setStepSink([&](UndoStep&& step) { steps.push_back(std::move(step)); });

    CodingCache cache;
    const std::string before = cache.encode(*configuration);
    richKey(*configuration)->resetAllToDetails();
    configuration->deleteKey(richKey(*configuration));
    const std::string after = cache.encode(*configuration);
    EXPECT_EQ(after, fresh(*configuration));
    ASSERT_EQ(steps.size(), 2u);
    steps[1].undo();
    steps[0].undo();
    EXPECT_EQ(cache.encode(*configuration), before);
    steps[0].redo();
    steps[1].redo();
    EXPECT_EQ(cache.encode(*configuration), after);
    hub.setStepSink(std::move(previous));
}

// The texts of keys no longer in the document are not kept.
TEST(CodingCache, ForgetsKeysThatLeftTheDocument) {
    auto configuration = richConfiguration("Shrinking");
    CodingCache cache;
    cache.encode(*configuration);
    const std::size_t before = cache.size();
    configuration->deleteKey(richKey(*configuration));
    cache.encode(*configuration);
    EXPECT_EQ(cache.size(), before - 1);

    // Another configuration through the same cache: nothing of the first one is reused.
    auto other = richConfiguration("Other");
    EXPECT_EQ(cache.encode(*other), fresh(*other));
    EXPECT_EQ(cache.keysCodedLastTime(), cache.size());
}

// A configuration read from its stored coding keeps the texts of its keys as read: coding it
// again codes no key and gives exactly the text a full coding gives, before and after an edit.
TEST(CodingCache, SeededFromWhatWasReadGivesTheFullCodingsText) {
    auto rich = richConfiguration("Seeded \"quoted\" \\ ]} name");
    // Legends with everything a scanner of the text could trip on.
    richKey(*rich)->fromDetail()->setDisplay("\"]}\\\",{[");
    target(*rich, SpecificCondition::condition0, Layer::layer1).outputAndDisplay_tap()->setDisplay("\\\\\"");
    auto jis =
        makeTemplateConfiguration(KeyboardProduct::builtin_keyboard, KeycodeRegion::JIS, KeyboardSize::fullSize, true);
    for (const auto& original : {rich, jis}) {
        const std::string stored = fresh(*original);
        const auto read = ConfigurationLibrary::decode(stored, original->id());
        CodingCache cache;
        ASSERT_TRUE(cache.seed(*read, stored));
        const std::size_t keys = cache.size();
        EXPECT_GT(keys, 36u);
        EXPECT_EQ(cache.encode(*read), stored);
        EXPECT_EQ(cache.keysCodedLastTime(), 0u);

        read->keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).front()->setUnitSize(1.75);
        EXPECT_EQ(cache.encode(*read), fresh(*read));
        EXPECT_EQ(cache.keysCodedLastTime(), 1u);
        EXPECT_EQ(cache.size(), keys);
    }
}

// A coding that is not compact or does not list the keys where the configuration has them keeps
// nothing; coding then codes every key, and the text is still the full coding's.
TEST(CodingCache, SeedingRefusesCodingsOfAnotherShape) {
    const auto configuration = richConfiguration("Shapes");
    const std::string stored = fresh(*configuration);
    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = stored;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const Json parsed = Json::parse(stored);
    Json fewerKeys = parsed;
    fewerKeys["keymap"]["other"]["mainRows"]["row1"] = Json::array();
    Json noArrow = parsed;
    noArrow["keymap"]["mouse"]["tenkeyRows"].erase("arrow_up");

    for (const std::string& other : {parsed.dump(1), fewerKeys.dump(), noArrow.dump(), replaced("\"row1\"", "\"rowA\""),
                                     stored.substr(0, stored.size() / 2), std::string()}) {
        CodingCache cache;
        EXPECT_FALSE(cache.seed(*configuration, other)) << other.substr(0, 60);
        EXPECT_EQ(cache.size(), 0u);
        EXPECT_EQ(cache.encode(*configuration), stored);
        EXPECT_EQ(cache.keysCodedLastTime(), cache.size());
    }
}

// The cache reads member names as the reader does, unescaped and the last of a duplicate winning:
// a row that names a member twice, the second time escaped, opens with the keys of the second, and
// a save that only renamed the configuration keeps them (it kept the first's before).
TEST(CodingCache, NamesAreReadAsTheReaderReadsThem) {
    const auto original = richConfiguration("Escaped");
    const std::string stored = fresh(*original);
    const Json parsed = Json::parse(stored);
    // The first block in the text.
    const Json& block = parsed["keymap"]["other"]["mainRows"];
    // A first occurrence of each member with other keys of the same count, so that only the
    // names tell the two apart.
    auto otherKeys = [](const Json& keys) {
        Json other = keys;
        for (Json& key : other) key["unitSize"] = 3.5;
        return other;
    };
    auto twice = [&](std::string_view member, std::string_view escaped, const Json& first) {
        std::string text = stored;
        const std::string name = "\"" + std::string(member) + "\":";
        const auto at = text.find(name);
        EXPECT_NE(at, std::string::npos) << member;
        text.insert(at, name + first.dump() + ",");
        const auto second = text.find(name, at + name.size());
        return text.replace(second, name.size(), "\"" + std::string(escaped) + "\":");
    };
    const std::vector<std::string> rows{
        twice("row2", "\\u0072ow2", otherKeys(block["row2"])),
        twice("arrow_left", "arrow\\u005fleft", otherKeys(Json::array({block["arrow_left"]}))[0]),
        twice("keymap", "k\\u0065ymap", [&] {
            Json keymap = parsed["keymap"];
            keymap["other"]["mainRows"]["row2"] = otherKeys(block["row2"]);
            return keymap;
        }())};
    for (const std::string& row : rows) {
        SCOPED_TRACE(row.substr(0, 80));
        kq::test::TempDir dir;
        ConfigurationStore store(dir / "configurations.sqlite");
        ASSERT_TRUE(store.insert(original->id(), "Escaped", row));
        ConfigurationLibrary library(store);
        library.reload();
        const auto opened = library.load(original->id()).configuration;
        ASSERT_TRUE(opened);
        EXPECT_EQ(fresh(*opened), stored);
        opened->setName("Renamed");
        EXPECT_TRUE(library.save(original->id()));
        const auto reopened = ConfigurationLibrary::decode(*store.loadCoding(original->id()), original->id());
        EXPECT_EQ(reopened->keymap()->toJson(JsonForm::lossless), original->keymap()->toJson(JsonForm::lossless));
    }
}

// Opening a stored configuration seeds its cache: the first save after one edit codes one key.
TEST(CodingCache, TheFirstSaveAfterOpeningCodesOnlyWhatChanged) {
    kq::test::StoredAndReopened opened(richConfiguration("Opened"));
    auto& [dir, store, library, id, configuration] = opened;
    ASSERT_TRUE(configuration);
    const auto& entry = opened.entry();
    EXPECT_FALSE(library.save(id)); // nothing changed, nothing written
    EXPECT_EQ(entry.coding->keysCodedLastTime(), 0u);
    richKey(*configuration)->setIsSpacer(true);
    EXPECT_TRUE(library.save(id));
    EXPECT_EQ(entry.coding->keysCodedLastTime(), 1u);
    EXPECT_EQ(*store.loadCoding(id), fresh(*configuration));
}

// The row's text is not kept in memory while the row holds it: opening, saving and inserting leave
// it in the row, and a save reads it back only when something changed.
TEST(CodingCache, TheRowsTextStaysInTheRow) {
    kq::test::StoredAndReopened opened(richConfiguration("Row"));
    auto& [dir, store, library, id, configuration] = opened;
    ASSERT_TRUE(configuration);
    const Uuid inserted = library.entries()[library.insert(richConfiguration("Inserted"))].id;
    EXPECT_FALSE(library.entries()[*library.indexOf(inserted)].coding->holdsText());
    const auto& entry = opened.entry();
    EXPECT_FALSE(entry.coding->holdsText());
    EXPECT_FALSE(entry.storedCoding);
    EXPECT_TRUE(entry.coding->unchanged(*configuration));

    EXPECT_FALSE(library.save(id));
    EXPECT_TRUE(entry.coding->changedNothing());
    ToDetail& edited = target(*configuration, SpecificCondition::condition3, Layer::layer2);
    edited.setIs_repeat(true);
    EXPECT_FALSE(entry.coding->unchanged(*configuration));
    EXPECT_TRUE(library.save(id));
    EXPECT_FALSE(entry.coding->changedNothing());
    EXPECT_EQ(entry.coding->keysCodedLastTime(), 1u);
    EXPECT_FALSE(entry.coding->holdsText());
    EXPECT_TRUE(*store.loadCoding(id) == fresh(*configuration)); // texts too long to print

    // An edit and its reverse code the key again, find the row's text and write nothing.
    edited.setIs_repeat(false);
    edited.setIs_repeat(true);
    EXPECT_FALSE(entry.coding->unchanged(*configuration));
    EXPECT_FALSE(library.save(id));
    EXPECT_TRUE(entry.coding->unchanged(*configuration));
    // A change outside the keys is seen too.
    configuration->setName("Row renamed");
    EXPECT_FALSE(entry.coding->unchanged(*configuration));
    EXPECT_TRUE(library.save(id));
    EXPECT_EQ(entry.coding->keysCodedLastTime(), 0u);
    EXPECT_TRUE(*store.loadCoding(id) == fresh(*configuration)); // texts too long to print
}

// Once the cache let its text go, the kept key texts are copied only from that same text given
// back; any other text makes it code every key, and the coding is still the full one.
TEST(CodingCache, KeyTextsComeOnlyFromTheLastText) {
    const auto original = richConfiguration("Given \"back\"");
    const std::string stored = fresh(*original);
    const auto read = ConfigurationLibrary::decode(stored, original->id());
    auto changed = [&](std::string_view from, std::string_view to) {
        std::string text = stored;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const std::string sameSizeOutsideKeys = changed("\"displayKeySize\":", "\"displayKeySizf\":");
    ASSERT_EQ(sameSizeOutsideKeys.size(), stored.size());
    const struct {
        const char* what;
        std::string previous;
        bool used;
    } cases[] = {
        {"the same text", stored, true},
        {"nothing", "", false},
        {"a shorter text", stored.substr(0, stored.size() - 1), false},
        {"a byte outside the keys", sameSizeOutsideKeys, false},
        {"a text in another shape", Json::parse(stored).dump(1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CodingCache cache;
        ASSERT_TRUE(cache.seed(*read, stored));
        cache.release();
        read->keymap()->main()->mainRows()->orderedKeys(RowIndex::row1).front()->setUnitSize(1.5);
        EXPECT_TRUE(cache.encode(*read, c.previous) == fresh(*read));
        EXPECT_EQ(cache.keysCodedLastTime(), c.used ? 1u : cache.size());
        read->keymap()->main()->mainRows()->orderedKeys(RowIndex::row1).front()->setUnitSize(1.0);
    }
}

// A save that could not be written leaves the edit to the next one: the cache keeps the text it
// coded until the row holds it, so the row is never taken for what it does not hold.
TEST(CodingCache, AFailedSaveIsWrittenByTheNext) {
    kq::test::FailingWrites failing;
    kq::test::StoredAndReopened opened(richConfiguration("Failing"));
    auto& [dir, store, library, id, configuration] = opened;
    ASSERT_TRUE(configuration);
    richKey(*configuration)->setUnitSize(2.25);
    failing.setFailing(true);
    EXPECT_THROW(library.save(id), StoreError);
    failing.setFailing(false);
    EXPECT_TRUE(library.save(id));
    EXPECT_TRUE(*store.loadCoding(id) == fresh(*configuration)); // texts too long to print
    EXPECT_FALSE(library.save(id));
}

// A coding past its size limit is measured, not made, and leaves the cache as it was: the next
// coding within the limit copies the kept texts from the row as before, and the refused edit and
// those after it all reach the text.
TEST(CodingCache, ACodingPastItsLimitIsMeasuredNotMade) {
    kq::test::StoredAndReopened opened(richConfiguration("Limited"));
    auto& [dir, store, library, id, configuration] = opened;
    ASSERT_TRUE(configuration);
    CodingCache& cache = *opened.entry().coding;
    const std::string row = *store.loadCoding(id);

    ToDetail& edited = target(*configuration, SpecificCondition::condition3, Layer::layer2);
    edited.setUserJSONEContent(std::string(10'000, 'j'));
    const std::size_t size = fresh(*configuration).size();
    EXPECT_EQ(cache.encodeShared(*configuration, row, size - 1), nullptr);
    EXPECT_EQ(cache.lastSize(), size);
    EXPECT_FALSE(cache.holdsText());
    EXPECT_FALSE(cache.unchanged(*configuration));

    richKey(*configuration)->setUnitSize(1.75);
    const auto coded = cache.encodeShared(*configuration, row, fresh(*configuration).size());
    ASSERT_TRUE(coded);
    EXPECT_TRUE(*coded == fresh(*configuration)); // texts too long to print
    EXPECT_EQ(cache.lastSize(), coded->size());
    EXPECT_EQ(cache.keysCodedLastTime(), 1u) << "the other keys' texts came from the row";
}
