/*
 * Checks that a library keeps its list of entries and the rows of its store in step through
 * listing, decoding, renaming, saving, removing, taking and restoring. Each test changes the list
 * through one library, then looks at the same database from another side: the store itself, a raw
 * connection, or a second library that starts with no decoded objects. A library sees rows written
 * behind its back once it is reloaded. Edits to a decoded configuration stay in memory until its
 * row is saved or taken and restored, so several tests compare stored text with the live object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LibraryFixtures.h"
#include "StoreTestSupport.h"
#include "model/ChangeHub.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

using namespace kq;
using kq::test::smallConfiguration;
using kq::test::TempDir;

namespace {

std::vector<std::string> namesOf(const ConfigurationLibrary& library) {
    std::vector<std::string> names;
    for (const auto& entry : library.entries()) names.push_back(entry.name);
    return names;
}

// GoogleTest builds a new fixture for each test, so no rows carry over. The directory must be
// declared before the store: members are built in order and destroyed in reverse, so the directory
// exists before the database opens in it and outlasts the store.
class LibraryTest : public ::testing::Test {
protected:
    TempDir dir;
    ConfigurationStore store{dir / "configurations.sqlite"};
};

} // namespace

TEST_F(LibraryTest, ListsWithoutDecodingAndDecodesEachOnceWhenAsked) {
    std::vector<Uuid> ids;
    {
        // The writer lives in its own scope, so what the second library knows can only have come
        // from the store.
        ConfigurationLibrary writer(store);
        for (const char* name : {"layout 10", "Layout 9", "alpha"}) {
            auto configuration = smallConfiguration(name);
            configuration->selections()->setTab(SelectedTab::combo);
            writer.insert(configuration);
            // The id is read after the insert because inserting may give the object a new one. The
            // ids follow insertion order, not list order: ids[1] is "Layout 9".
            ids.push_back(configuration->id());
        }
    }

    ConfigurationLibrary library(store);
    library.reload();
    // Order ignores case and compares digits as numbers: 9 comes before 10, although as plain text
    // "10" would sort before "9".
    EXPECT_EQ(namesOf(library), (std::vector<std::string>{"alpha", "Layout 9", "layout 10"}));
    EXPECT_EQ(library.decodeCount(), 0u);
    for (const auto& entry : library.entries()) EXPECT_EQ(entry.configuration, nullptr) << entry.name;

    const auto loaded = library.load(ids[1]);
    ASSERT_TRUE(loaded.configuration) << loaded.error;
    EXPECT_EQ(loaded.configuration->id(), ids[1]); // the row's id, not a fresh one
    EXPECT_EQ(loaded.configuration->name(), "Layout 9");
    EXPECT_EQ(loaded.configuration->selections()->tab(), SelectedTab::combo);
    // The second load hands back the same object, so the decode count below stays at 1.
    EXPECT_EQ(library.load(ids[1]).configuration, loaded.configuration);
    EXPECT_EQ(library.decodeCount(), 1u);
    EXPECT_EQ(library.indexOf(loaded.configuration.get()), library.indexOf(ids[1]));
    // Opening "Layout 9" must not decode its neighbours; "layout 10" is still only a listed name.
    EXPECT_EQ(library.entries()[*library.indexOf(ids[0])].configuration, nullptr);
}

TEST_F(LibraryTest, RenamedRowMovesToItsPlaceAndTheNameIsStored) {
    ConfigurationLibrary library(store);
    std::vector<std::shared_ptr<Configuration>> made;
    for (const char* name : {"b", "d", "f"}) {
        made.push_back(smallConfiguration(name));
        library.insert(made.back());
    }
    // An insert lands at its place in name order.
    EXPECT_EQ(library.insert(smallConfiguration("C")), 1u);
    EXPECT_EQ(namesOf(library), (std::vector<std::string>{"b", "C", "d", "f"}));

    // The from index is the row's old place and the to index its place in the finished list, after
    // it has been lifted out. Renaming "a" to "e" lifts it from 0, leaving b, C, d, so it lands at
    // 3. The cases build on one another, so their order matters.
    struct Case {
        std::size_t configuration;
        std::string name;
        std::optional<std::size_t> from, to;
        std::vector<std::string> names;
    } cases[] = {
        {2, "a", 3, 0, {"a", "b", "C", "d"}},
        {2, "e", 0, 3, {"b", "C", "d", "e"}},
        {2, "e2", std::nullopt, std::nullopt, {"b", "C", "d", "e2"}}, // stays last
        {0, "cc", 0, 1, {"C", "cc", "d", "e2"}},
    };
    for (const auto& c : cases) {
        made[c.configuration]->setName(c.name);
        const auto move = library.refreshName(made[c.configuration]->id());
        // The move is split into two optionals so that a rename without a move compares equal to
        // nullopt on both sides.
        EXPECT_EQ(move ? std::optional(move->from) : std::nullopt, c.from) << c.name;
        EXPECT_EQ(move ? std::optional(move->to) : std::nullopt, c.to) << c.name;
        EXPECT_EQ(namesOf(library), c.names) << c.name;
    }

    // While its name is typed a row keeps its place, its name taken; it moves once let go.
    made[1]->setName("z");
    // The third argument holds the row in place. "z" therefore stands at index 2 before "e2",
    // leaving the list out of order until the next call without it moves the row to 3.
    EXPECT_EQ(library.refreshName(made[1]->id(), {}, true), std::nullopt);
    EXPECT_EQ(namesOf(library), (std::vector<std::string>{"C", "cc", "z", "e2"}));
    const auto move = library.refreshName(made[1]->id());
    ASSERT_TRUE(move);
    EXPECT_EQ(std::pair(move->from, move->to), std::pair(std::size_t(2), std::size_t(3)));
    made[1]->setName("d");
    library.refreshName(made[1]->id());
    EXPECT_EQ(namesOf(library), (std::vector<std::string>{"C", "cc", "d", "e2"}));

    // Only the row now called "e2" is saved. Refreshing a name changes the list alone, so the
    // reread library still finds "b" where this one shows "cc".
    library.save(made[2]->id());
    ConfigurationLibrary reread(store);
    reread.reload();
    EXPECT_EQ(namesOf(reread), (std::vector<std::string>{"b", "C", "d", "e2"})); // "cc" was not saved
}

// A new configuration named as one in the list gets the first number after it that is free.
TEST_F(LibraryTest, UnusedNamesNumberTheNextOne) {
    ConfigurationLibrary library(store);
    EXPECT_EQ(library.unusedName("Basic Config"), "Basic Config");
    for (const char* name : {"Basic Config", "Basic Config 3", "basic config 2"})
        library.insert(smallConfiguration(name));
    // Taken names are compared with their case, unlike the sort order: "basic config 2" does not
    // block "Basic Config 2". Once that is inserted too, 3 is already in use and the answer
    // becomes 4.
    EXPECT_EQ(library.unusedName("Basic Config"), "Basic Config 2");
    library.insert(smallConfiguration("Basic Config 2"));
    EXPECT_EQ(library.unusedName("Basic Config"), "Basic Config 4");
    EXPECT_EQ(library.unusedName("MacBook Config"), "MacBook Config");
}

TEST_F(LibraryTest, SavesDecodedEditsLosslesslyAndLeavesOthersUntouched) {
    auto configuration = smallConfiguration("edited");
    auto untouched = smallConfiguration("untouched");
    {
        ConfigurationLibrary library(store);
        library.insert(configuration);
        library.insert(untouched);
    }
    const std::string before = *store.loadCoding(untouched->id());

    ConfigurationLibrary library(store);
    library.reload();
    // This is a new object decoded from the row, separate from the one inserted above, so the
    // edits below reach the store only through this library's save.
    auto loaded = library.load(configuration->id()).configuration;
    ASSERT_TRUE(loaded);
    loaded->selections()->setTab(SelectedTab::macro);
    loaded->setDisplayKeySize(80);
    library.save(configuration->id());
    library.save(untouched->id()); // never decoded: nothing to write
    EXPECT_EQ(*store.loadCoding(untouched->id()), before);

    ConfigurationLibrary reread(store);
    reread.reload();
    auto again = reread.load(configuration->id()).configuration;
    ASSERT_TRUE(again);
    EXPECT_EQ(again->selections()->tab(), SelectedTab::macro);
    EXPECT_EQ(again->displayKeySize(), 80);
    // Comparing the full codings also catches a loss in members that the two checks above do not
    // look at.
    EXPECT_EQ(ConfigurationLibrary::encode(*again), ConfigurationLibrary::encode(*loaded));
}

TEST_F(LibraryTest, RemovedAndUnreadableRowsGiveErrorsNotConfigurations) {
    ConfigurationLibrary library(store);
    auto doomed = smallConfiguration("doomed");
    library.insert(doomed);
    // Both rows bypass the library, hence the reload. The first is cut-off JSON; the second parses
    // but lacks what a configuration needs, so both ways of failing are covered.
    ASSERT_TRUE(store.insert(Uuid::random(), "broken", "{\"name\": 3"));
    ASSERT_TRUE(store.insert(Uuid::random(), "foreign", "{\"name\": \"foreign\"}"));
    library.reload();
    ASSERT_EQ(library.size(), 3u);

    for (const char* name : {"broken", "foreign"}) {
        // The sorted list is broken, doomed, foreign, which gives indexes 0 and 2. The std::string
        // makes this a comparison of text rather than of pointers.
        const Uuid id = library.entries()[name == std::string("broken") ? 0 : 2].id;
        const auto result = library.load(id);
        EXPECT_EQ(result.configuration, nullptr) << name;
        EXPECT_FALSE(result.error.empty()) << name;
        EXPECT_TRUE(library.indexOf(id)) << name << " stays listed";
    }

    EXPECT_TRUE(library.remove(doomed->id()));
    // A second removal reports false instead of throwing, and loading the removed id gives an
    // error text.
    EXPECT_FALSE(library.remove(doomed->id()));
    EXPECT_FALSE(store.contains(doomed->id()));
    EXPECT_FALSE(library.load(doomed->id()).error.empty());
    EXPECT_EQ(library.size(), 2u);
}

// A row whose stored id is no UUID is listed like a damaged row: it cannot be opened, says why,
// and can be deleted; deleting and restoring it stores it again under a valid id.
TEST_F(LibraryTest, RowsWithABadIdAreListedAsDamaged) {
    ConfigurationLibrary library(store);
    library.insert(smallConfiguration("Good"));
    {
        kq::test::RawDb raw(dir / "configurations.sqlite");
        for (const auto& [id, name] : {std::pair<std::string, std::string>{"not-a-uuid", "Stray"}, {"", "Stray 2"}}) {
            std::string hex;
            // The coding is written as a hex blob literal, so quotes in it cannot end the SQL
            // string: '{' is byte 0x7B and becomes "7B". The unsigned type keeps bytes from 0x80
            // up from giving negative table indexes.
            for (unsigned char c : ConfigurationLibrary::encode(*smallConfiguration(name))) {
                constexpr char digits[] = "0123456789ABCDEF";
                hex += digits[c >> 4];
                hex += digits[c & 15];
            }
            raw.exec("INSERT INTO configurations (id, name, saved_at, parts, rest) VALUES ('" + id + "', '" + name +
                     "', 0, '', X'" + hex + "')");
        }
    }
    EXPECT_EQ(library.reload().size(), 2u);
    ASSERT_EQ(namesOf(library), (std::vector<std::string>{"Good", "Stray", "Stray 2"}));
    // The entry carries a usable Uuid even though the stored id is none. Load, remove and take
    // accept it and must find the original row through it.
    const Uuid stray = library.entries()[1].id;
    const Uuid stray2 = library.entries()[2].id;

    const auto opened = library.load(stray);
    EXPECT_EQ(opened.configuration, nullptr);
    EXPECT_NE(opened.error.find("not a valid UUID"), std::string::npos) << opened.error;
    EXPECT_TRUE(library.indexOf(stray));

    EXPECT_TRUE(library.remove(stray));
    kq::test::RawDb raw(dir / "configurations.sqlite");
    EXPECT_EQ(raw.integer("SELECT count(*) FROM configurations WHERE id = 'not-a-uuid'"), 0);

    auto taken = library.take(stray2);
    ASSERT_TRUE(taken);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM configurations WHERE id = ''"), 0);
    library.restore(std::move(*taken));
    // After the restore the row is stored under the Uuid the list had been using, so the same id
    // that was listed as damaged now opens.
    EXPECT_TRUE(store.contains(stray2));
    const auto restored = library.load(stray2);
    ASSERT_NE(restored.configuration, nullptr) << restored.error;
    EXPECT_EQ(restored.configuration->name(), "Stray 2");
    // "Good" and the restored "Stray 2" remain; a count of 3 would mean the restore had left a
    // second copy.
    EXPECT_EQ(raw.integer("SELECT count(*) FROM configurations"), 2);
}

TEST_F(LibraryTest, InsertingOneObjectTwiceGivesTwoRows) {
    ConfigurationLibrary library(store);
    auto configuration = smallConfiguration("same");
    const Uuid first = configuration->id();
    library.insert(configuration);
    library.insert(configuration);
    // Rows need distinct ids, so the object ends up with another id than it began with, while both
    // rows keep the same name.
    EXPECT_NE(configuration->id(), first);
    EXPECT_EQ(store.list().size(), 2u);
    EXPECT_EQ(namesOf(library), (std::vector<std::string>{"same", "same"}));
}

// A taken row comes back whole: the same id and place, the same decoded object, and in the store
// the coding it had when it was taken, edits not yet saved included; an undecoded row comes back
// with its stored text unchanged.
TEST_F(LibraryTest, TakenRowsAreRestoredWhole) {
    ConfigurationLibrary library(store);
    auto opened = smallConfiguration("b opened");
    auto closed = smallConfiguration("c closed");
    for (auto& configuration : {smallConfiguration("a"), opened, closed, smallConfiguration("d")})
        library.insert(configuration);
    const std::string closedText = *store.loadCoding(closed->id());
    library.reload();
    ASSERT_EQ(library.load(opened->id()).configuration, library.entries()[1].configuration);
    // The pointer is kept to check later that the restore brings back this very object, not a
    // fresh decode.
    const auto decoded = library.entries()[1].configuration;
    decoded->selections()->setTab(SelectedTab::combo); // not saved yet

    std::vector<std::size_t> announced;
    auto announce = [&](std::size_t row) { announced.push_back(row); };
    auto takenOpen = library.take(opened->id(), announce);
    auto takenClosed = library.take(closed->id(), announce);
    ASSERT_TRUE(takenOpen && takenClosed);
    // Both rows are announced as 1: once "b opened" leaves index 1, "c closed" moves up into it.
    EXPECT_EQ(announced, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(namesOf(library), (std::vector<std::string>{"a", "d"}));
    EXPECT_FALSE(store.contains(opened->id()));
    EXPECT_FALSE(store.contains(closed->id()));
    EXPECT_FALSE(library.take(opened->id()));

    // Restoring in the opposite order gives 1 twice again: "c closed" lands between "a" and "d",
    // then "b opened" goes in before it and pushes it to 2.
    EXPECT_EQ(library.restore(std::move(*takenClosed), announce), 1u);
    EXPECT_EQ(library.restore(std::move(*takenOpen), announce), 1u);
    EXPECT_EQ(namesOf(library), (std::vector<std::string>{"a", "b opened", "c closed", "d"}));
    EXPECT_EQ(library.entries()[1].id, opened->id());
    EXPECT_EQ(library.entries()[1].configuration, decoded);
    EXPECT_EQ(library.entries()[2].configuration, nullptr);
    EXPECT_EQ(*store.loadCoding(closed->id()), closedText);
    const auto stored = ConfigurationLibrary::decode(*store.loadCoding(opened->id()), opened->id());
    EXPECT_EQ(stored->selections()->tab(), SelectedTab::combo);
    // Save returns false when there is nothing to write; the restore has already stored the
    // unsaved tab.
    EXPECT_FALSE(library.save(opened->id())); // the store holds what the object holds

    // A row cannot come back twice.
    auto again = library.take(closed->id());
    ASSERT_TRUE(again);
    // The first restore consumes the entry, so a copy made beforehand is needed to try the same id
    // again. The refused restore must leave the list at its four rows.
    ConfigurationLibrary::Entry copy = *again;
    library.restore(std::move(*again));
    EXPECT_THROW(library.restore(std::move(copy)), StoreError);
    EXPECT_EQ(library.size(), 4u);
}
