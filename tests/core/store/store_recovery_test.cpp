// A way on from a store that refuses: its files set aside unchanged, and every configuration that
// still reads copied into a new store; and the reasons a store refuses, as they are.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DamagedStores.h"
#include "FileRights.h"
#include "StoreTestSupport.h"
#include "model/Limits.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"
#include "store/StoreRecovery.h"

using namespace kq;
using kq::test::RawDb;
using kq::test::readBytes;
using kq::test::TempDir;
using kq::test::writeBytes;

namespace recovery_test {

std::set<std::string> namesOf(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

std::set<std::string> namesOf(const std::vector<StoredRowProblem>& problems) {
    std::set<std::string> names;
    for (const auto& problem : problems) names.insert(problem.name);
    return names;
}

std::set<std::string> allBut(std::set<std::string> lost) {
    std::set<std::string> names;
    for (const auto& name : kq::test::kDamagedStoreNames)
        if (!lost.count(name)) names.insert(name);
    return names;
}

// Why the store refuses, or "" when it opens.
std::string refusal(const std::filesystem::path& path) {
    try {
        ConfigurationStore store(path);
        return {};
    } catch (const StoreError& error) {
        return error.what();
    }
}

StoreClock::time_point day(int year, unsigned month, unsigned dayOfMonth, int hour) {
    const auto date =
        std::chrono::sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(dayOfMonth));
    // Noon-ish local time stays on its day wherever the tests run.
    return StoreClock::time_point(date) + std::chrono::hours(hour);
}

} // namespace recovery_test

// Each damage: the store refuses for what it is, the snapshot lists the rows, the files are set
// aside byte for byte, and the new store holds every configuration that reads, each one opening.
TEST(StoreRecovery, EveryConfigurationThatReadsIsCopied) {
    using namespace kq::test;
    const struct {
        const char* label;
        void (*damage)(const std::filesystem::path&, const std::vector<Uuid>&);
        const char* reason;         // in the refusal's message
        std::set<std::string> lost; // the configurations that cannot be copied
    } cases[] = {
        {"an overflow page zeroed",
         [](const auto& path, const auto&) {
             foldIntoFile(path);
             zeroCharliesOverflowPage(path);
         },
         "is damaged",
         {"Charlie"}},
        {"a part of a coding gone",
         [](const auto& path, const auto& ids) {
             RawDb raw(path);
             const std::string serial = "(SELECT serial FROM configurations WHERE id = '" + ids[2].text() + "')";
             raw.exec("DELETE FROM coding_parts WHERE configuration = " + serial +
                      " AND part = (SELECT max(part) FROM coding_parts WHERE configuration = " + serial + ")");
             raw.exec("UPDATE store_session SET is_open = 1");
         },
         "parts of the configuration \u201CCharlie\u201D are missing",
         {"Charlie"}},
        {"an index entry damaged",
         [](const auto& path, const auto& ids) {
             foldIntoFile(path);
             damageIndexEntry(path, ids[3]);
         },
         "is damaged",
         {}},
        {"the header damaged",
         [](const auto& path, const auto&) {
             foldIntoFile(path);
             damageHeader(path);
         },
         "is not a database file",
         {}},
        {"another database's log beside it",
         [](const auto& path, const auto&) { putForeignLog(path); },
         "-wal\" beside it that does not belong to it",
         {}},
        {"written by a newer version", [](const auto& path, const auto&) { makeNewer(path); }, "newer version", {}},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.label);
        TempDir dir;
        const auto path = dir / "configurations.sqlite";
        const std::vector<Uuid> ids = writeFiveConfigurations(path);
        damaged.damage(path, ids);
        const auto before = storeBytes(path);

        const std::string why = recovery_test::refusal(path);
        EXPECT_NE(why.find(damaged.reason), std::string::npos) << why;
        ASSERT_TRUE(canSetAside(path));
        DamagedStoreReader reader(path);
        EXPECT_EQ(reader.listed(), 5u) << reader.problem();

        const auto aside = setAsideStore(path);
        EXPECT_FALSE(std::filesystem::exists(path));
        for (const auto& [suffix, bytes] : before) EXPECT_TRUE(readBytes(aside.string() + suffix) == bytes) << suffix;

        ConfigurationStore fresh(path);
        const RecoveredConfigurations copied = reader.copyInto(fresh);
        EXPECT_EQ(recovery_test::namesOf(copied.copied), recovery_test::allBut(damaged.lost));
        EXPECT_EQ(recovery_test::namesOf(copied.lost), damaged.lost);
        EXPECT_TRUE(copied.unreadable.empty());
        for (const auto& lost : copied.lost) EXPECT_FALSE(lost.message.empty());
        // Under their own ids, each opening.
        ConfigurationLibrary library(fresh);
        library.reload();
        ASSERT_EQ(library.size(), copied.copied.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (damaged.lost.count(kDamagedStoreNames[i])) continue;
            const auto loaded = library.load(ids[i]);
            EXPECT_TRUE(loaded.configuration) << kDamagedStoreNames[i] << ": " << loaded.error;
            if (loaded.configuration) {
                EXPECT_EQ(loaded.configuration->name(), kDamagedStoreNames[i]);
            }
        }
    }
}

// A part of a coding missing from a store that opens is found when its configuration is opened,
// which says so and notes the damage: the next start checks every page and every part, and refuses
// the store for it, naming the configuration, which the copy reports as incomplete.
TEST(StoreRecovery, AMissingPartIsFoundWhenOpenedAndTheNextStartRefusesTheStore) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    const auto ids = kq::test::writeFiveConfigurations(path);
    RawDb(path).exec("DELETE FROM coding_parts WHERE configuration = (SELECT serial FROM configurations WHERE id = '" +
                     ids[1].text() + "') AND part = 2");
    {
        ConfigurationStore store(path);
        EXPECT_EQ(store.openCheck(), ConfigurationStore::OpenCheck::structure);
        ConfigurationLibrary library(store);
        library.reload();
        EXPECT_TRUE(library.load(ids[0]).configuration);
        const auto bravo = library.load(ids[1]);
        EXPECT_FALSE(bravo.configuration);
        EXPECT_NE(bravo.error.find("a part of a configuration is missing"), std::string::npos) << bravo.error;
        EXPECT_NE(bravo.error.find("offers to copy"), std::string::npos) << bravo.error;
    }
    const std::string why = recovery_test::refusal(path);
    EXPECT_NE(why.find("parts of the configuration \u201CBravo\u201D are missing"), std::string::npos) << why;
    DamagedStoreReader reader(path);
    ConfigurationStore fresh(dir / "fresh.sqlite");
    const auto copied = reader.copyInto(fresh);
    EXPECT_EQ(recovery_test::namesOf(copied.copied), recovery_test::allBut({"Bravo"}));
    ASSERT_EQ(copied.lost.size(), 1u);
    EXPECT_EQ(copied.lost.front().name, "Bravo");
    EXPECT_EQ(copied.lost.front().message, "Its stored content is incomplete: a part of it is missing or damaged.");
}

// A file cut short loses the configurations whose pages were in the part that is gone, their rows
// or parts of their codings; the walks from both ends of the tables and the indexes reach the rest,
// and the index counts those lost.
TEST(StoreRecovery, ATruncatedStoreGivesWhatItStillHolds) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    const auto ids = kq::test::writeFiveConfigurations(path);
    kq::test::foldIntoFile(path);
    kq::test::cutInHalf(path);
    EXPECT_NE(recovery_test::refusal(path).find("damaged"), std::string::npos);
    DamagedStoreReader reader(path);
    EXPECT_EQ(reader.listed(), 5u);
    setAsideStore(path);
    ConfigurationStore fresh(path);
    const auto copied = reader.copyInto(fresh);
    EXPECT_FALSE(copied.copied.empty());
    EXPECT_FALSE(copied.unreadable.empty());
    EXPECT_EQ(copied.copied.size() + copied.lost.size() + copied.unreadable.size(), 5u);
    // The lost ones by their ids, where their rows no longer tell their names; those whose rows
    // do, by their names, for parts of them that are gone.
    std::set<std::string> all;
    for (const auto& row : fresh.list()) all.insert(row.id.text());
    for (const auto& lost : copied.unreadable) {
        EXPECT_TRUE(lost.name.empty());
        EXPECT_FALSE(lost.message.empty());
        EXPECT_TRUE(all.insert(lost.id).second) << lost.id;
    }
    for (const auto& lost : copied.lost) {
        EXPECT_FALSE(lost.name.empty());
        EXPECT_NE(lost.message.find("incomplete"), std::string::npos) << lost.message;
        EXPECT_TRUE(all.insert(lost.id).second) << lost.id;
    }
    std::set<std::string> expected;
    for (const auto& id : ids) expected.insert(id.text());
    EXPECT_EQ(all, expected);
}

// With the index gone and the first page of the table too, the walk from the other end of the
// table still reaches the rows past the damaged page.
TEST(StoreRecovery, TheWalkFromTheEndPassesADamagedPage) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    const auto ids = kq::test::writeFiveConfigurations(path);
    kq::test::foldIntoFile(path);
    std::size_t indexRoot = 0;
    {
        RawDb raw(path);
        indexRoot = std::size_t(
            raw.integer("SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'configurations'"));
    }
    std::string bytes = readBytes(path);
    const auto zeroPage = [&](std::size_t page) {
        std::fill(bytes.begin() + std::ptrdiff_t((page - 1) * kq::test::kStorePage),
                  bytes.begin() + std::ptrdiff_t(page * kq::test::kStorePage), '\0');
    };
    // The table's page that holds Alpha's row: the one whose record gives its id, then its name.
    const std::size_t alphaAt = bytes.find(ids[0].text() + "Alpha");
    ASSERT_NE(alphaAt, std::string::npos);
    const std::size_t alphaPage = alphaAt / kq::test::kStorePage + 1;
    ASSERT_GT(alphaPage, 1u);
    ASSERT_NE(alphaPage, indexRoot);
    zeroPage(indexRoot);
    zeroPage(alphaPage);
    writeBytes(path, bytes);

    DamagedStoreReader reader(path);
    ConfigurationStore fresh(dir / "fresh.sqlite");
    const auto copied = recovery_test::namesOf(reader.copyInto(fresh).copied);
    EXPECT_TRUE(copied.count("Echo"));
    EXPECT_FALSE(copied.count("Alpha"));
}

// What the copy takes is what the store would open: a row is read within the limits of a stored
// row (its rest kept as text, as no version of ours keeps it, read as text); a row whose id is no
// UUID comes under a fresh one; names and times of save are kept.
TEST(StoreRecovery, TheCopyTakesWhatTheStoreWouldOpen) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    const Uuid good = Uuid::random();
    const Uuid blob = Uuid::random();
    const Uuid broken = Uuid::random();
    const StoreClock::time_point savedAt = recovery_test::day(2021, 3, 4, 12);
    const std::string coding = ConfigurationLibrary::encode(*kq::test::smallConfiguration("Good"));
    {
        ConfigurationStore store(path);
        store.insert(good, "Good", coding, savedAt);
        store.insert(blob, "Blob", coding);
        store.insert(broken, "Broken JSON", R"({"name": )");
        store.insert(Uuid::random(), "Not a configuration", R"({"name": 42})");
    }
    {
        RawDb raw(path);
        raw.exec("UPDATE configurations SET rest = CAST(rest AS TEXT) WHERE id = '" + blob.text() + "'");
        raw.exec("INSERT INTO configurations (id, name, saved_at, parts, rest) SELECT 'not-a-uuid', 'Stray', 0, "
                 "parts, rest FROM configurations WHERE id = '" +
                 good.text() + "'");
        raw.exec("INSERT INTO coding_parts SELECT (SELECT serial FROM configurations WHERE id = 'not-a-uuid'), part, "
                 "saved_at, text FROM coding_parts WHERE configuration = "
                 "(SELECT serial FROM configurations WHERE id = '" +
                 good.text() + "')");
    }
    DamagedStoreReader reader(path);
    ASSERT_EQ(reader.listed(), 5u);
    ConfigurationStore fresh(dir / "fresh.sqlite");
    const auto copied = reader.copyInto(fresh);
    EXPECT_EQ(recovery_test::namesOf(copied.copied), (std::set<std::string>{"Good", "Blob", "Stray"}));
    EXPECT_EQ(recovery_test::namesOf(copied.lost), (std::set<std::string>{"Broken JSON", "Not a configuration"}));
    for (const auto& lost : copied.lost) {
        if (lost.name == "Broken JSON") {
            EXPECT_NE(lost.message.find("not JSON"), std::string::npos) << lost.message;
        }
    }

    std::vector<StoredRowProblem> problems;
    const auto rows = fresh.list(&problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        if (row.name == "Good") {
            EXPECT_EQ(row.id, good);
            EXPECT_EQ(row.savedAt, savedAt);
            EXPECT_EQ(fresh.loadCoding(good), coding);
        }
        if (row.name == "Blob") {
            EXPECT_EQ(row.id, blob);
        }
    }
}

// A file that cannot be read at all lists nothing, and says why.
TEST(StoreRecovery, AFileThatCannotBeReadListsNothing) {
    TempDir dir;
    for (const std::string& bytes :
         {std::string(), std::string(10'000, '\x5a'), std::string("{\"a json\": \"file\"}")}) {
        const auto path = dir / "configurations.sqlite";
        writeBytes(path, bytes);
        DamagedStoreReader reader(path);
        EXPECT_EQ(reader.listed(), 0u);
        EXPECT_FALSE(reader.problem().empty());
        EXPECT_TRUE(readBytes(path) == bytes);
        // The snapshot went with the reader.
        EXPECT_EQ(dir.entries(), std::set<std::string>{"configurations.sqlite"});
    }
}

// Set aside beside the store under the day's name, the files beside it with it, byte for byte;
// a second the same day takes the next free name; a folder that cannot be written moves nothing.
TEST(StoreRecovery, SetAsideMovesTheStoreWithItsCompanions) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    const auto when = recovery_test::day(2025, 1, 31, 12);
    kq::test::writeFiveConfigurations(path);
    for (const char* suffix : storeCompanionSuffixes)
        writeBytes(path.string() + suffix, std::string("bytes of ") + suffix);
    const std::string store = readBytes(path);

    const auto aside = setAsideStore(path, when);
    EXPECT_EQ(aside, dir / "configurations-set-aside-2025-01-31.sqlite");
    EXPECT_TRUE(readBytes(aside) == store);
    for (const char* suffix : storeCompanionSuffixes) {
        EXPECT_EQ(readBytes(aside.string() + suffix), std::string("bytes of ") + suffix);
        EXPECT_FALSE(std::filesystem::exists(path.string() + suffix));
    }

    writeBytes(path, "second");
    EXPECT_EQ(setAsideStore(path, when), dir / "configurations-set-aside-2025-01-31-2.sqlite");

    writeBytes(path, "third");
    writeBytes(path.string() + "-wal", "log");
    const auto entries = dir.entries();
    {
        kq::test::ReadOnlyPlace readOnly(dir.path());
        if (!readOnly.holds()) GTEST_SKIP() << "this process writes read-only folders all the same";
        EXPECT_FALSE(canSetAside(path));
        try {
            setAsideStore(path, when);
            ADD_FAILURE() << "set aside";
        } catch (const StoreError& error) {
            EXPECT_NE(std::string(error.what()).find("Nothing was moved"), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(dir.entries(), entries);
}

// A leftover journal is rolled back as SQLite does, which puts back the last save that finished:
// it never reads as a read-only file.
TEST(StoreRecovery, ALeftoverJournalIsRolledBack) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    kq::test::writeFiveConfigurations(path);
    kq::test::leaveHotJournal(path);
    {
        ConfigurationStore store(path);
        std::vector<std::string> names;
        for (const auto& row : store.list()) names.push_back(row.name);
        EXPECT_EQ(names, kq::test::kDamagedStoreNames);
    }
    EXPECT_FALSE(std::filesystem::exists(path.string() + "-journal"));
    EXPECT_EQ(RawDb(path).text("PRAGMA integrity_check"), "ok");
}

// One that cannot be rolled back (the store is read-only) is named as what it is, and both are
// left as they are; the copy reads the store as the rollback leaves it.
TEST(StoreRecovery, ALeftoverJournalThatCannotBeRolledBackIsNamed) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    kq::test::writeFiveConfigurations(path);
    kq::test::leaveHotJournal(path);
    const auto before = kq::test::storeBytes(path);
    std::string why;
    {
        kq::test::ReadOnlyPlace readOnly(path);
        if (!readOnly.holds()) GTEST_SKIP() << "this process writes read-only files all the same";
        why = recovery_test::refusal(path);
    }
    EXPECT_NE(why.find("has a leftover journal \"" + path.string() + "-journal\" from a save that did not finish"),
              std::string::npos)
        << why;
    EXPECT_EQ(why.find("readonly"), std::string::npos) << why;
    EXPECT_EQ(kq::test::storeBytes(path), before);

    DamagedStoreReader reader(path);
    ConfigurationStore fresh(dir / "fresh.sqlite");
    EXPECT_EQ(recovery_test::namesOf(reader.copyInto(fresh).copied), recovery_test::allBut({}));
    EXPECT_EQ(kq::test::storeBytes(path), before);
}

// Damage in the index of ids, which leaves its page well formed, is named as damage when a lookup
// misses a row that the table holds; it is noted, so the next start checks every page and refuses
// the store, which the copy then reads whole.
TEST(StoreRecovery, DamageInTheIndexIsNamedAndNoted) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    const auto ids = kq::test::writeFiveConfigurations(path);
    kq::test::foldIntoFile(path, false);
    kq::test::damageIndexEntry(path, ids[1]);
    {
        ConfigurationStore store(path);
        EXPECT_EQ(store.openCheck(), ConfigurationStore::OpenCheck::structure);
        EXPECT_EQ(store.list().size(), 5u);
        EXPECT_TRUE(store.loadCoding(ids[0]));
        try {
            store.loadCoding(ids[1]);
            ADD_FAILURE() << "read";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::corrupt);
            EXPECT_NE(std::string(error.what()).find("is damaged: its index does not find"), std::string::npos)
                << error.what();
        }
        // A row that is not there is still simply not there.
        EXPECT_FALSE(store.loadCoding(Uuid::random()));
    }
    EXPECT_NE(recovery_test::refusal(path).find("is damaged"), std::string::npos);
}

namespace recovery_test {

// The page of the file at `page` (from 1) overwritten with zeros.
void zeroPage(const std::filesystem::path& path, std::size_t page) {
    std::string bytes = readBytes(path);
    std::fill(bytes.begin() + std::ptrdiff_t((page - 1) * kq::test::kStorePage),
              bytes.begin() + std::ptrdiff_t(page * kq::test::kStorePage), '\0');
    writeBytes(path, bytes);
}

std::size_t tableRoot(const std::filesystem::path& path) {
    RawDb raw(path);
    return std::size_t(raw.integer("SELECT rootpage FROM sqlite_schema WHERE name = 'configurations'"));
}

} // namespace recovery_test

// Damage that hides whole rows from SQLite: the rows are found where they are, under their ids.
TEST(StoreRecovery, RowsWhosePagesAreWholeAreFound) {
    using namespace recovery_test;
    const struct {
        const char* label;
        void (*damage)(const std::filesystem::path&);
    } cases[] = {
        {"the schema page zeroed", [](const auto& path) { zeroPage(path, 1); }},
        {"the table's root page zeroed",
         [](const auto& path) {
             const std::size_t root = tableRoot(path);
             // Only the root: the rows are on the pages under it.
             ASSERT_EQ(readBytes(path)[(root - 1) * kq::test::kStorePage], '\x05') << "the table fits on its root";
             zeroPage(path, root);
         }},
        {"the header's text encoding changed",
         [](const auto& path) {
             std::string bytes = readBytes(path);
             bytes[59] = 2; // UTF-16, little end first: a valid value, but not how the text is kept
             writeBytes(path, bytes);
         }},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.label);
        TempDir dir;
        const auto path = dir / "configurations.sqlite";
        const auto ids = kq::test::writeFiveConfigurations(path);
        kq::test::foldIntoFile(path);
        damaged.damage(path);
        EXPECT_NE(refusal(path), "");
        DamagedStoreReader reader(path);
        EXPECT_EQ(reader.listed(), 5u) << reader.problem();
        ConfigurationStore fresh(dir / "fresh.sqlite");
        const auto copied = reader.copyInto(fresh);
        EXPECT_EQ(namesOf(copied.copied), allBut({}));
        EXPECT_TRUE(copied.lost.empty()) << copied.lost.front().message;
        ConfigurationLibrary library(fresh);
        library.reload();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const auto loaded = library.load(ids[i]);
            ASSERT_TRUE(loaded.configuration) << kq::test::kDamagedStoreNames[i] << ": " << loaded.error;
            EXPECT_EQ(loaded.configuration->name(), kq::test::kDamagedStoreNames[i]);
        }
    }
}

// Every row the store itself opens is copied, however far it is over the size a save may write.
TEST(StoreRecovery, ARowOverTheSaveBudgetIsCopied) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    const Uuid id = Uuid::random();
    // Whitespace after the configuration is still its coding, and costs the reader nothing.
    std::string coding = ConfigurationLibrary::encode(*kq::test::smallConfiguration("Huge"));
    coding.append(70u * 1000u * 1000u, ' ');
    ASSERT_GT(coding.size(), maxConfigurationFileSize);
    {
        ConfigurationStore store(path);
        store.insert(id, "Huge", coding);
    }
    DamagedStoreReader reader(path);
    ConfigurationStore fresh(dir / "fresh.sqlite");
    const auto copied = reader.copyInto(fresh);
    EXPECT_EQ(recovery_test::namesOf(copied.copied), std::set<std::string>{"Huge"});
    EXPECT_TRUE(copied.lost.empty()) << copied.lost.front().message;
    EXPECT_EQ(fresh.codingSize(id), coding.size());
}

// A copied row never takes the place of one the new store holds: it comes under a fresh id.
TEST(StoreRecovery, TheCopyNeverReusesAnIdTheNewStoreHolds) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    const auto ids = kq::test::writeFiveConfigurations(path);
    ConfigurationStore fresh(dir / "fresh.sqlite");
    const std::string theirs = ConfigurationLibrary::encode(*kq::test::smallConfiguration("Already there"));
    ASSERT_TRUE(fresh.insert(ids[0], "Already there", theirs));
    DamagedStoreReader reader(path);
    const auto copied = reader.copyInto(fresh);
    EXPECT_EQ(recovery_test::namesOf(copied.copied), recovery_test::allBut({}));
    EXPECT_EQ(fresh.loadCoding(ids[0]), theirs);
    std::set<std::string> names;
    for (const auto& row : fresh.list()) names.insert(row.name);
    EXPECT_EQ(names.size(), 6u);
    EXPECT_TRUE(names.count("Alpha"));
}

// A name is taken when any file of a store holds it, its companions alone too.
TEST(StoreRecovery, SetAsideTakesNoNameAFileBesideAStoreHolds) {
    const auto when = recovery_test::day(2025, 1, 31, 12);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(std::string("the name taken by \"") + suffix + "\"");
        TempDir dir;
        const auto path = dir / "configurations.sqlite";
        writeBytes(path, "store");
        writeBytes(dir / (std::string("configurations-set-aside-2025-01-31.sqlite") + suffix), "someone else's");
        EXPECT_EQ(setAsideStore(path, when), dir / "configurations-set-aside-2025-01-31-2.sqlite");
        EXPECT_EQ(readBytes(dir / (std::string("configurations-set-aside-2025-01-31.sqlite") + suffix)),
                  "someone else's");
    }
}

// A store refuses for its real cause, never for the write that the cause makes fail.
TEST(StoreRecovery, RefusalsNameTheirCause) {
    const struct {
        const char* label;
        void (*make)(const std::filesystem::path& store);
        bool readOnlyFolder;
        const char* says;
    } cases[] = {
        {"an unknown file format version",
         [](const auto& path) {
             std::string bytes = readBytes(path);
             bytes[18] = 3;
             writeBytes(path, bytes);
         },
         false, "file format that this version of Keyquilt does not know"},
        {"a read-only folder holding a lock file",
         [](const auto& path) { writeBytes(StoreLock::lockPathFor(path), "1\n"); }, true, "cannot be written"},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.label);
        TempDir dir;
        const auto path = dir / "configurations.sqlite";
        kq::test::writeFiveConfigurations(path);
        kq::test::foldIntoFile(path, false);
        refused.make(path);
        std::string why;
        {
            std::optional<kq::test::ReadOnlyPlace> readOnly;
            if (refused.readOnlyFolder) {
                readOnly.emplace(dir.path());
                if (!readOnly->holds()) GTEST_SKIP() << "this process writes read-only folders all the same";
            }
            why = recovery_test::refusal(path);
        }
        EXPECT_NE(why.find(refused.says), std::string::npos) << why;
        EXPECT_EQ(why.find("readonly"), std::string::npos) << why;
    }
}

namespace recovery_test {

// One frame of a write-ahead log: the page it holds, the database's size in pages when it ends a
// commit (0 when it does not), the page's bytes, and the salt it was written under.
struct LogFrame {
    std::uint32_t page = 0;
    std::uint32_t commit = 0;
    std::string data;
    std::uint64_t salt = 0;
};

void putBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char((value >> (24 - 8 * i)) & 0xff);
}

std::uint32_t bigEndianAt(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    return value;
}

// SQLite's checksum (words taken first byte first) over `bytes` from `at`, continuing `sums`.
void logSums(const std::string& bytes, std::size_t at, std::size_t length, std::uint32_t sums[2]) {
    for (std::size_t i = at; i + 8 <= at + length; i += 8) {
        sums[0] += bigEndianAt(bytes, i) + sums[1];
        sums[1] += bigEndianAt(bytes, i + 4) + sums[0];
    }
}

// The frames of the log `bytes` as SQLite wrote them, with its salt.
std::vector<LogFrame> framesOf(const std::string& bytes, std::uint64_t& salt) {
    const std::uint32_t pageSize = bigEndianAt(bytes, 8);
    salt = (std::uint64_t(bigEndianAt(bytes, 16)) << 32) | bigEndianAt(bytes, 20);
    std::vector<LogFrame> frames;
    for (std::size_t at = 32; at + 24 + pageSize <= bytes.size(); at += 24 + pageSize)
        frames.push_back({bigEndianAt(bytes, at), bigEndianAt(bytes, at + 4), bytes.substr(at + 24, pageSize),
                          (std::uint64_t(bigEndianAt(bytes, at + 8)) << 32) | bigEndianAt(bytes, at + 12)});
    return frames;
}

// A log started under `salt` holding `frames`, each with a checksum that continues the one before
// it: only the rule a case is about tells a frame from a good one.
std::string logOf(const std::vector<LogFrame>& frames, std::uint64_t salt) {
    const std::uint32_t pageSize = std::uint32_t(frames.front().data.size());
    std::string bytes(32, '\0');
    putBigEndian(bytes, 0, 0x377f0683); // checksums of words taken first byte first
    putBigEndian(bytes, 4, 3007000);
    putBigEndian(bytes, 8, pageSize);
    putBigEndian(bytes, 16, std::uint32_t(salt >> 32));
    putBigEndian(bytes, 20, std::uint32_t(salt));
    std::uint32_t sums[2] = {0, 0};
    logSums(bytes, 0, 24, sums);
    putBigEndian(bytes, 24, sums[0]);
    putBigEndian(bytes, 28, sums[1]);
    for (const LogFrame& frame : frames) {
        std::string head(24, '\0');
        putBigEndian(head, 0, frame.page);
        putBigEndian(head, 4, frame.commit);
        putBigEndian(head, 8, std::uint32_t(frame.salt >> 32));
        putBigEndian(head, 12, std::uint32_t(frame.salt));
        logSums(head, 0, 8, sums);
        logSums(frame.data, 0, frame.data.size(), sums);
        putBigEndian(head, 16, sums[0]);
        putBigEndian(head, 20, sums[1]);
        bytes += head + frame.data;
    }
    return bytes;
}

} // namespace recovery_test

// The rows found page by page are read with the log over the file as SQLite reads it: frames past
// the last commit, frames whose checksum fails (and all after them) and frames of the log before
// it was started over are not taken, so the copy holds the last save that was committed whole.
TEST(StoreRecovery, ThePageWalkTakesOnlyTheLogsCommittedSaves) {
    using namespace recovery_test;
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    const auto ids = kq::test::writeFiveConfigurations(path);
    kq::test::foldIntoFile(path, false);
    // Two saves of Alpha, each one commit in the log; the names keep their length, so each save
    // writes the leaf page of Alpha's row and nothing above it.
    std::string file;
    std::string log;
    {
        RawDb raw(path);
        raw.exec("PRAGMA journal_mode = WAL");
        raw.exec("PRAGMA wal_autocheckpoint = 0");
        raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        file = readBytes(path);
        for (const char* name : {"Alph1", "Alph2"})
            raw.exec(std::string("UPDATE configurations SET name = '") + name +
                     "', saved_at = saved_at + 1 WHERE id = '" + ids[0].text() + "'");
        log = readBytes(path.string() + "-wal");
    }
    const std::size_t root = [&] {
        writeBytes(dir / "probe.sqlite", file);
        return tableRoot(dir / "probe.sqlite");
    }();
    ASSERT_EQ(file[(root - 1) * kq::test::kStorePage], '\x05') << "the table fits on its root";
    std::fill(file.begin() + std::ptrdiff_t((root - 1) * kq::test::kStorePage),
              file.begin() + std::ptrdiff_t(root * kq::test::kStorePage), '\0');
    std::uint64_t salt = 0;
    const std::vector<LogFrame> saved = framesOf(log, salt);
    ASSERT_EQ(saved.size(), 2u);
    ASSERT_NE(saved[0].commit, 0u);
    ASSERT_NE(saved[1].commit, 0u);
    ASSERT_EQ(saved[0].page, saved[1].page);
    const std::size_t nameAt = saved[1].data.find("Alph2");
    ASSERT_NE(nameAt, std::string::npos);

    const struct {
        const char* label;
        std::string log;
        const char* expected;
    } cases[] = {
        {"both saves committed", logOf(saved, salt), "Alph2"},
        {"the last save without its commit frame",
         [&] {
             auto frames = saved;
             frames[1].commit = 0;
             return logOf(frames, salt);
         }(),
         "Alph1"},
        {"a byte of the last commit changed after its checksum",
         [&] {
             std::string bytes = logOf(saved, salt);
             bytes[32 + 24 + kq::test::kStorePage + 24 + nameAt + 4] = '9'; // "Alph9"
             return bytes;
         }(),
         "Alph1"},
        {"the last save a frame of the log before it was started over",
         [&] {
             auto frames = saved;
             frames[0].salt = salt + 1;
             frames[1].salt = salt; // left from the log's last round, its checksum continuing all the same
             return logOf(frames, salt + 1);
         }(),
         "Alph1"},
        {"a frame of the earlier round first: nothing of the log is taken",
         [&] {
             auto frames = saved;
             frames[0].salt = salt;
             frames[1].salt = salt + 1;
             return logOf(frames, salt + 1);
         }(),
         "Alpha"},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.label);
        TempDir here;
        const auto store = here / "configurations.sqlite";
        writeBytes(store, file);
        writeBytes(store.string() + "-wal", damaged.log);
        EXPECT_NE(refusal(store), "");
        DamagedStoreReader reader(store);
        ASSERT_EQ(reader.listed(), 5u) << reader.problem();
        EXPECT_GE(reader.foundPageByPage(), 1u);
        ConfigurationStore fresh(here / "fresh.sqlite");
        const auto copied = reader.copyInto(fresh);
        EXPECT_TRUE(copied.lost.empty()) << copied.lost.front().message;
        std::set<std::string> expected = allBut({"Alpha"});
        expected.insert(damaged.expected);
        std::set<std::string> names;
        for (const auto& row : fresh.list()) names.insert(row.name);
        EXPECT_EQ(names, expected);
    }
}
