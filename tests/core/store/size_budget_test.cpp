// Nothing the editor makes is too large to open again: a save whose coding would pass the size
// budget (what the reader takes as a file) is not written, the row keeps its last save, and a
// save below the budget writes again; a configuration file is refused the same way. Rows stored
// before the budget was kept open, larger ones too, within the memory a file of their size takes.

#include <gtest/gtest.h>

#include <string>

#include "LibraryFixtures.h"
#include "MemoryCap.h"
#include "StoreTestSupport.h"
#include "model/ChangeHub.h"
#include "model/Limits.h"
#include "model/actions/Combo.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/actions/WithModifier.h"
#include "store/ConfigurationFileCoding.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationReader.h"
#include "store/ConfigurationStore.h"

using namespace kq;
using kq::test::TempDir;

namespace {

std::string losslessCoding(const Configuration& configuration) {
    return configuration.toJson(JsonForm::lossless).dump();
}

// `count` characters of `piece` (one character each).
std::string repeatedText(std::string_view piece, std::size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

const std::string kEmoji = "\xF0\x9F\x98\x80"; // one character, four bytes

// A custom JSON text of about `bytes` bytes: rules as a person writes them, one after another.
std::string userJSONOf(std::size_t bytes) {
    const std::string rule = R"({"type":"basic","from":{"key_code":"a"},"to":[{"key_code":"b"}]},)";
    std::string text = "[";
    text.reserve(bytes + rule.size() + 1);
    while (text.size() < bytes) text += rule;
    text.back() = ']';
    return text;
}

// The target of the first key of the main block's first row, in the default slot and layer.
ToDetail& firstTarget(const Configuration& configuration) {
    return *configuration.keymap()
                ->main()
                ->mainRows()
                ->rowKeys(RowIndex::row1)
                .front()
                ->toDetail(SpecificCondition::condition0, Layer::layer0);
}

// A store with one configuration in it, and a library over it.
struct StoredOne {
    TempDir dir;
    ConfigurationStore store{dir / "configurations.sqlite"};
    ConfigurationLibrary library{store};
    std::shared_ptr<Configuration> configuration;
    Uuid id;

    explicit StoredOne(std::shared_ptr<Configuration> stored) : configuration(std::move(stored)) {
        library.reload();
        library.insert(configuration);
        id = configuration->id();
    }
    std::string row() const { return store.loadCoding(id).value_or(std::string()); }
    // The configuration as a library that starts afresh opens it.
    ConfigurationLibrary::LoadResult reopened() {
        fresh = std::make_unique<ConfigurationLibrary>(store);
        fresh->reload();
        return fresh->load(id);
    }
    std::unique_ptr<ConfigurationLibrary> fresh;
};

// The save of `id` is refused as too large: the message says how large against the budget.
void expectRefused(ConfigurationLibrary& library, const Uuid& id) {
    try {
        library.save(id);
        ADD_FAILURE() << "saved";
    } catch (const ConfigurationTooLarge& refused) {
        EXPECT_GT(refused.size(), library.sizeBudget());
        EXPECT_EQ(std::string(refused.what()), overBudgetText(refused.size()));
        EXPECT_NE(std::string(refused.what()).find("more than the 64 MiB a configuration may take"), std::string::npos);
    }
}

} // namespace

// Every combo the editor allows, each with tap and hold legends of a thousand emoji (the longest
// a legend may be): each part is within its limit, the whole is not. The save is refused and the
// row keeps what it held; so is the file. With a fifth of them, and every macro step the editor
// allows with such legends, and names at their length, it saves, and opens again as it was.
TEST(SizeBudget, EveryCountAndTextAtItsLimitOpensAgainOrIsNotWritten) {
    StoredOne stored(kq::test::smallConfiguration("Emoji"));
    const std::string lastSaved = stored.row();
    Configuration& c = *stored.configuration;
    const std::string legend = repeatedText(kEmoji, maxShownTextLength);
    {
        const OutputAndDisplay tap(ToKeycode::LetterKeys::a, legend, false, Layer::layer0);
        const OutputAndDisplay hold(ToKeycode::LetterKeys::b, legend, false, Layer::layer0);
        const WithModifier none;
        ComboArray::Combos combos;
        combos.reserve(maxConfigurationCombos);
        for (std::size_t i = 0; i < maxConfigurationCombos; ++i) {
            auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
            combo->toDetail()->applyTap(tap, none);
            combo->toDetail()->applyHold(hold, none);
            combos.push_back(std::move(combo));
        }
        c.comboCollection()->comboArray(SpecificCondition::condition1, Layer::layer2)->setArray(combos);
        c.setName(legend);
    }
    ASSERT_EQ(c.comboCount(), maxConfigurationCombos);
    EXPECT_FALSE(c.canAddCombos());

    expectRefused(stored.library, stored.id);
    EXPECT_EQ(stored.row(), lastSaved);
    const EncodedConfigurationFile file = encodeConfigurationFile(c);
    EXPECT_FALSE(file);
    EXPECT_EQ(file.error, "The file would take more than the 64 MiB a configuration file may take, so it was not "
                          "written. Shorten or delete something (a custom JSON text, combos, macros) first.");

    // A fifth of them, and every macro step the editor allows with such legends.
    {
        auto list = c.comboCollection()->comboArray(SpecificCondition::condition1, Layer::layer2);
        auto fifth = list->array();
        fifth.resize(maxConfigurationCombos / 5);
        list->setArray(fifth);
        ToDetail_macroCollection::Steps steps;
        for (std::size_t i = 0; i < maxConfigurationMacroSteps; ++i)
            steps.push_back(std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::c));
        for (const auto& step : steps) step->outputAndDisplay()->setDisplay(legend);
        c.macroCollection()->setCollection({kq::test::macroNamed(legend, steps)});
    }
    EXPECT_TRUE(stored.library.save(stored.id));
    const std::string saved = stored.row();
    EXPECT_LE(saved.size(), maxConfigurationFileSize);
    const auto again = stored.reopened();
    ASSERT_TRUE(again.configuration) << again.error;
    EXPECT_FALSE(again.overBudget);
    EXPECT_TRUE(again.notice.empty());
    const Configuration& reopened = *again.configuration;
    EXPECT_EQ(reopened.name(), legend);
    EXPECT_EQ(reopened.comboCount(), maxConfigurationCombos / 5);
    EXPECT_EQ(reopened.macroStepCount(), maxConfigurationMacroSteps);
    EXPECT_EQ(reopened.comboCollection()
                  ->comboArray(SpecificCondition::condition1, Layer::layer2)
                  ->_array()
                  .back()
                  ->toDetail()
                  ->outputAndDisplay_hold()
                  ->display(),
              legend);
    EXPECT_EQ(reopened.macroCollection()
                  ->_collection()
                  .front()
                  ->toDetailCollection()
                  ->_collection()
                  .back()
                  ->outputAndDisplay()
                  ->display(),
              legend);
}

// A custom JSON text of 69 MB, set through the model (the box takes no such text): not saved, not
// written as a file; set back, it saves again. One of 2 MB, past the box's limit but within the
// budget (a row may hold one from before the limit): the row saves and opens with it whole, and
// a file, which may not hold it, is refused naming it, as the reader refuses such a file.
TEST(SizeBudget, AHugeCustomJSONIsNotWritten) {
    StoredOne stored(kq::test::smallConfiguration("JSON"));
    const std::string lastSaved = stored.row();
    ToDetail& target = firstTarget(*stored.configuration);

    target.setIsUserCustomJSONEnabled(true); // so the file holds it too
    target.setUserJSONEContent(userJSONOf(69'000'000));
    EXPECT_EQ(target.userJSONEContent().size(), userJSONOf(69'000'000).size()) << "the setter keeps JSON whole";
    expectRefused(stored.library, stored.id);
    EXPECT_EQ(stored.row(), lastSaved);
    EXPECT_FALSE(encodeConfigurationFile(*stored.configuration));

    target.setUserJSONEContent("none");
    target.setIsUserCustomJSONEnabled(false);
    EXPECT_FALSE(stored.library.save(stored.id)) << "back as it was stored: nothing to write";
    EXPECT_EQ(stored.row(), lastSaved);

    const std::string twoMB = userJSONOf(2'000'000);
    target.setUserJSONEContent(twoMB);
    target.setIsUserCustomJSONEnabled(true);
    EXPECT_TRUE(stored.library.save(stored.id));
    const auto reopened = stored.reopened();
    ASSERT_TRUE(reopened.configuration) << reopened.error;
    EXPECT_EQ(firstTarget(*reopened.configuration).userJSONEContent(), twoMB);
    EXPECT_TRUE(reopened.notice.empty());

    const EncodedConfigurationFile file = encodeConfigurationFile(*stored.configuration);
    EXPECT_FALSE(file);
    const std::string tooLong = "is too long: " + std::to_string(twoMB.size()) + " characters, at most 1000000";
    EXPECT_NE(file.error.find("The custom JSON at keymap.main.mainRows.row1[0].toDetailCollection.condition0.layer0"),
              std::string::npos)
        << file.error;
    EXPECT_NE(file.error.find(tooLong), std::string::npos) << file.error;
    // The reader refuses such a file for the same reason; at the limit, it reads.
    Json document = Json::parse(stored.row());
    const auto refused = decodeConfigurationFile(document.dump());
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find(tooLong), std::string::npos) << refused.error;
    document["keymap"]["main"]["mainRows"]["row1"][0]["toDetailCollection"]["condition0"]["layer0"]["userJSONContent"] =
        repeatedText("\xC3\xA9", maxUserJSONLength); // two bytes each: counted in characters
    const auto atLimit = decodeConfigurationFile(document.dump());
    EXPECT_TRUE(atLimit) << atLimit.error;
}

// An 85 MB row, as earlier versions stored after a large paste: it opens, within the memory a
// file of its size may take, and says it is over the budget; an edit is not saved (the row stays)
// until the configuration is smaller again.
TEST(SizeBudget, AnOversizedRowAlreadyStoredOpens) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    const auto seed = kq::test::smallConfiguration("Pasted");
    firstTarget(*seed).setUserJSONEContent("@");
    std::string row = losslessCoding(*seed);
    const std::string json = userJSONOf(85'000'000);
    const std::string quoted = Json(json).dump();
    row.replace(row.find("\"@\""), 3, quoted);
    {
        ConfigurationStore store(path);
        ASSERT_TRUE(store.insert(seed->id(), "Pasted", row));
    }
    ASSERT_GT(row.size(), maxConfigurationFileSize);

#ifndef KQ_ADDRESS_SANITIZER
    // Opened as the window opens it, in an address space of three times the row.
    const auto said = kq::test::saidUnderMemoryCap(3 * row.size(), [&] {
        ConfigurationStore store(path);
        ConfigurationLibrary library(store);
        library.reload();
        const auto opened = library.load(seed->id());
        return opened.configuration ? std::string("opened") : opened.error;
    });
    EXPECT_EQ(said, "opened");
#endif

    ConfigurationStore store(path);
    ConfigurationLibrary library(store);
    library.reload();
    const auto opened = library.load(seed->id());
    ASSERT_TRUE(opened.configuration) << opened.error;
    ASSERT_TRUE(opened.overBudget);
    EXPECT_EQ(*opened.overBudget, row.size());
    EXPECT_EQ(firstTarget(*opened.configuration).userJSONEContent(), json);
    EXPECT_FALSE(library.save(seed->id())) << "nothing changed: nothing to write";

    opened.configuration->setDisplayKeySize(40);
    expectRefused(library, seed->id());
    EXPECT_TRUE(store.loadCoding(seed->id()) == row);

    firstTarget(*opened.configuration).setUserJSONEContent("[]");
    EXPECT_TRUE(library.save(seed->id()));
    ConfigurationLibrary again(store);
    again.reload();
    const auto trimmed = again.load(seed->id());
    ASSERT_TRUE(trimmed.configuration) << trimmed.error;
    EXPECT_FALSE(trimmed.overBudget);
    EXPECT_EQ(trimmed.configuration->displayKeySize(), 40);
    EXPECT_EQ(firstTarget(*trimmed.configuration).userJSONEContent(), "[]");
}

// Within a small budget and a small row ceiling: a new configuration over the budget is not
// stored; one over it, deleted and brought back by undo, comes back as its last save with its edits
// in the document, which are not saved until it is smaller; a row over the ceiling is refused and
// left as it was.
TEST(SizeBudget, AddsAndRestoresKeepToTheBudgetAndRowsToTheCeiling) {
    TempDir dir;
    ConfigurationStore store(dir / "configurations.sqlite");
    ReadLimits rowLimits = ReadLimits::of(ConfigurationSource::storedRow);
    rowLimits.size = 1024 * 1024;
    ConfigurationLibrary library(store, {}, rowLimits);
    library.reload();
    const auto small = kq::test::smallConfiguration("Small");
    const std::size_t smallSize = losslessCoding(*small).size();
    library.setSizeBudget(smallSize + 50'000);

    auto large = kq::test::smallConfiguration("Large");
    firstTarget(*large).setUserJSONEContent(userJSONOf(60'000));
    EXPECT_THROW(library.insert(large), ConfigurationTooLarge);
    EXPECT_EQ(library.size(), 0u);
    EXPECT_TRUE(store.list().empty());

    library.insert(small);
    const std::string lastSaved = *store.loadCoding(small->id());
    firstTarget(*small).setUserJSONEContent(userJSONOf(60'000));
    auto taken = library.take(small->id());
    ASSERT_TRUE(taken);
    EXPECT_TRUE(*taken->storedCoding == lastSaved);
    library.restore(std::move(*taken));
    EXPECT_EQ(*store.loadCoding(small->id()), lastSaved);
    EXPECT_EQ(library.load(small->id()).configuration, small);
    EXPECT_THROW(library.save(small->id()), ConfigurationTooLarge);
    firstTarget(*small).setUserJSONEContent(userJSONOf(30'000));
    EXPECT_TRUE(library.save(small->id()));
    EXPECT_EQ(*store.loadCoding(small->id()), losslessCoding(*small));

    // Past the ceiling (a row no editor wrote): refused before it is read (in an address space
    // that cannot hold it), and left as it was.
    const Uuid id = Uuid::random();
    firstTarget(*small).setUserJSONEContent(userJSONOf(20'000'000));
    const std::string over = losslessCoding(*small);
    ASSERT_TRUE(store.insert(id, "Over", over));
    EXPECT_EQ(store.codingSize(id), over.size());
    EXPECT_EQ(store.codingSize(Uuid::random()), std::nullopt);
    const std::string refusal = "The stored configuration could not be read: it is larger than 1 MiB.";
#ifndef KQ_ADDRESS_SANITIZER
    const auto said = kq::test::saidUnderMemoryCap(over.size() / 2, [&] {
        ConfigurationStore again(dir / "configurations.sqlite");
        ConfigurationLibrary limited(again, {}, rowLimits);
        limited.reload();
        return limited.load(id).error;
    });
    EXPECT_EQ(said, refusal);
#endif
    library.reload();
    const auto refused = library.load(id);
    EXPECT_FALSE(refused.configuration);
    EXPECT_EQ(refused.error, refusal);
    EXPECT_TRUE(*store.loadCoding(id) == over); // texts too long to print
}
