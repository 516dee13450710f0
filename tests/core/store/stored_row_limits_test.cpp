// Rows that earlier builds wrote before the editor kept to the count and text limits still open:
// their over-long texts shortened (said once, and saved so), their counts as they were. What
// protects memory (size, nesting, keys) refuses a row as it refuses a file.

#include <gtest/gtest.h>

#include <string>

#include "LibraryFixtures.h"
#include "MemoryCap.h"
#include "StoreTestSupport.h"
#include "store/ConfigurationFileCoding.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationReader.h"
#include "store/ConfigurationStore.h"

using namespace kq;
using kq::test::TempDir;

namespace {

std::string stored(const Configuration& configuration) { return configuration.toJson(JsonForm::lossless).dump(); }

// `count` copies of `element` as a JSON array.
Json copies(const Json& element, std::size_t count) {
    Json list = Json::array();
    for (std::size_t i = 0; i < count; ++i) list.push_back(element);
    return list;
}

} // namespace

TEST(StoredRowLimits, RowsFromBeforeTheLimitsOpenShortenedAndAreSavedSo) {
    const auto rich = kq::test::richConfiguration("Before");
    Json row = rich->toJson(JsonForm::lossless);
    // Every kind of shown text, over the limit by one character or by many, in characters of one
    // and of three bytes.
    const std::string longest(maxShownTextLength, 'n');
    std::string kana;
    for (std::size_t i = 0; i < maxShownTextLength; ++i) kana += "な";
    row["name"] = longest + "n";
    row["keymap"]["main"]["mainRows"]["row1"][0]["fromDetail"]["display"] = kana + "な";
    row["keymap"]["other"]["sectionDetail"]["deviceDetail"]["device_name"] = longest + std::string(5000, 'd');
    row["conditionDetailCollection"]["condition4"]["name"] = longest + "c";
    row["macroCollection"]["_collection"][1]["name"] = longest + "m";
    row["macroCollection"]["_collection"][1]["toDetailCollection"]["_collection"][0]["outputAndDisplay"]["display"] =
        longest + "s";
    // Condition values and device identifiers are limited texts too; a custom JSON text is kept
    // whole, however long (JSON is never cut).
    row["conditionDetailCollection"]["condition6"]["value"] = longest + "v";
    row["keymap"]["main"]["sectionDetail"]["deviceDetail"]["vendor_id"] = longest + "1";
    const std::string longJSON = "[" + std::string(maxUserJSONLength, ' ') + "]";
    row["keymap"]["main"]["mainRows"]["row1"][0]["toDetailCollection"]["condition0"]["layer0"]["userJSONContent"] =
        longJSON;
    // More combos and macro steps than the editor now makes.
    const Json combo = row["comboCollection"]["condition2"]["layer3"]["_collection"][0];
    row["comboCollection"]["condition7"]["layer1"]["_collection"] = copies(combo, maxConfigurationCombos + 1);
    const Json step = row["macroCollection"]["_collection"][1]["toDetailCollection"]["_collection"][1];
    auto& steps = row["macroCollection"]["_collection"][1]["toDetailCollection"]["_collection"];
    for (std::size_t i = 0; i < maxConfigurationMacroSteps; ++i) steps.push_back(step);
    const std::string bytes = row.dump();

    // As a file it is refused; as a row it opens.
    EXPECT_FALSE(decodeConfigurationFile(bytes));
    TempDir dir;
    ConfigurationStore store(dir / "configurations.sqlite");
    ASSERT_TRUE(store.insert(rich->id(), "Before", bytes));
    {
        ConfigurationLibrary library(store);
        library.reload();
        const auto opened = library.load(rich->id());
        ASSERT_TRUE(opened.configuration) << opened.error;
        const Configuration& c = *opened.configuration;
        EXPECT_EQ(c.name(), longest);
        EXPECT_EQ(c.keymap()->main()->mainRows()->rowKeys(RowIndex::row1)[0]->fromDetail()->display(), kana);
        EXPECT_EQ(c.keymap()->other()->sectionDetail()->deviceDetail()->device_name(), longest);
        EXPECT_EQ(c.conditionDetailCollection()->conditionDetail(SpecificCondition::condition4)->name(), longest);
        const auto& macro = c.macroCollection()->_collection()[1];
        EXPECT_EQ(macro->name(), longest);
        EXPECT_EQ(macro->toDetailCollection()->_collection()[0]->outputAndDisplay()->display(), longest);
        EXPECT_EQ(c.conditionDetailCollection()->conditionDetail(SpecificCondition::condition6)->value(), longest);
        EXPECT_EQ(c.keymap()->main()->sectionDetail()->deviceDetail()->vendor_id(), longest);
        EXPECT_EQ(c.keymap()
                      ->main()
                      ->mainRows()
                      ->rowKeys(RowIndex::row1)[0]
                      ->toDetail(SpecificCondition::condition0, Layer::layer0)
                      ->userJSONEContent(),
                  longJSON);
        EXPECT_EQ(c.comboCount(), maxConfigurationCombos + 2);
        EXPECT_EQ(c.macroStepCount(), maxConfigurationMacroSteps + 2);
        EXPECT_FALSE(c.canAddCombos());
        EXPECT_FALSE(c.canAddMacroSteps());
        // Said once, on the load that read it.
        EXPECT_EQ(opened.notice,
                  "8 texts of this configuration (names, legends or identifiers) were longer than the 1000 characters "
                  "they may hold: they were shortened to 1000, and the configuration is saved with them shortened.");
        EXPECT_TRUE(library.load(rich->id()).notice.empty());
        // The next save writes what the window shows.
        EXPECT_TRUE(library.save(rich->id()));
        EXPECT_EQ(*store.loadCoding(rich->id()), stored(c));
    }
    ConfigurationLibrary again(store);
    again.reload();
    const auto reopened = again.load(rich->id());
    ASSERT_TRUE(reopened.configuration) << reopened.error;
    EXPECT_TRUE(reopened.notice.empty());
    EXPECT_EQ(stored(*reopened.configuration), *store.loadCoding(rich->id()));
}

// A bulky member that no decoder reads costs no memory wherever it stands: 24 MiB of empty
// objects under an unknown member of the selection, of a combo or of a macro step read within an
// address space of three times the text (they took a gigabyte when they were built).
// Run in a child whose address space is capped.
TEST(StoredRowLimits, UnusedMembersCostNoMemoryAtAnyLevel) {
#ifdef KQ_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the cap";
#else
    const Json rich = kq::test::richConfiguration("Bulky")->toJson(JsonForm::lossless);
    const std::vector<std::vector<std::string>> places{
        {"selections"},
        {"comboCollection", "condition2", "layer3", "_collection", "0"},
        {"macroCollection", "_collection", "1", "toDetailCollection", "_collection", "0"},
    };
    constexpr std::size_t kBytes = 24u * 1024u * 1024u;
    for (const auto& place : places) {
        SCOPED_TRACE(place.back());
        Json json = rich;
        Json* object = &json;
        for (const std::string& step : place)
            object = object->is_array() ? &(*object)[std::stoul(step)] : &(*object)[step];
        (*object)["unused"] = "@";
        std::string text = json.dump();
        std::string bulk = "[";
        bulk.reserve(kBytes + 2);
        while (bulk.size() < kBytes) bulk += "{},";
        bulk.back() = ']';
        text.replace(text.find("\"@\""), 3, bulk);
        bulk = {};

        const auto said = kq::test::saidUnderMemoryCap(3 * text.size(), [&] {
            const ConfigurationRead read = readConfiguration(text, ConfigurationSource::storedRow);
            return read ? std::string("read") : read.reason + " " + std::to_string(int(read.problem));
        });
        EXPECT_EQ(said, "read");
    }
#endif
}
