#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "LibraryFixtures.h"
#include "StoreTestSupport.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

using namespace kq;
using namespace std::chrono_literals;
using kq::test::RawDb;
using kq::test::TempDir;
using Kind = StoreError::Kind;

namespace {

StoreClock::time_point at(long long milliseconds) {
    return StoreClock::time_point(std::chrono::milliseconds(milliseconds));
}

std::string codingFor(const std::string& name, int size = 0) {
    nlohmann::json coding = {{"name", name}, {"padding", std::string(size, 'x')}};
    return coding.dump();
}

Uuid id(const char* text) { return *Uuid::parse(text); }

const Uuid first = id("00000000-0000-4000-8000-000000000001");
const Uuid second = id("00000000-0000-4000-8000-000000000002");
const Uuid third = id("00000000-0000-4000-8000-000000000003");

std::vector<std::string> names(const std::vector<StoredConfigurationSummary>& rows) {
    std::vector<std::string> result;
    for (const auto& row : rows) result.push_back(row.name);
    return result;
}

class StoreTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir / "configurations.sqlite";
};

} // namespace

TEST_F(StoreTest, RowsRoundTripThroughReopening) {
    // Names that would break SQL built from strings, and text beyond ASCII.
    const std::string awkward = R"(O'Brien's "layout"; DROP TABLE configurations; --)";
    const std::string injection = "x'); DELETE FROM configurations; --";
    const std::string japanese = "日本語 レイアウト ⌘⇧";
    const std::string big = codingFor("big", 300'000); // spills into overflow pages

    std::vector<StoredConfigurationSummary> before;
    {
        ConfigurationStore store(file);
        EXPECT_TRUE(store.list().empty());
        EXPECT_TRUE(store.insert(first, awkward, codingFor(awkward), at(1000)));
        EXPECT_TRUE(store.insert(second, injection, codingFor(injection), at(2000)));
        EXPECT_TRUE(store.insert(third, "", "{}", at(3000)));
        EXPECT_TRUE(store.save(third, japanese, big, at(4000)));
        before = store.list();
        ASSERT_EQ(before.size(), 3u);
    }
    ConfigurationStore store(file);
    EXPECT_EQ(store.list(), before);
    EXPECT_EQ(store.loadCoding(first), codingFor(awkward));
    EXPECT_EQ(store.loadCoding(second), codingFor(injection));
    EXPECT_EQ(store.loadCoding(third), big);
    const auto rows = store.list();
    const auto row = std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.id == third; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->name, japanese);
    EXPECT_EQ(row->savedAt, at(4000));
    EXPECT_FALSE(store.loadCoding(Uuid::random()));

    // The file is a WAL database at the current schema version.
    RawDb raw(file);
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.integer("PRAGMA user_version"), ConfigurationStore::schemaVersion);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM configurations"), 3);
}

// A coding of megabytes read through SQLite's page cache leaves none of its pages there: the
// coding holds the text, and the cache would keep up to 2 MB of it for as long as the store is open.
TEST_F(StoreTest, ReadingACodingLeavesNoCopyOfItsPagesCached) {
    const std::string large = codingFor("large", 6'000'000);
    {
        ConfigurationStore store(file);
        ASSERT_TRUE(store.insert(first, "Large", large, at(10)));
    }
    ConfigurationStore store(file);
    const sqlite3_int64 before = sqlite3_memory_used();
    const auto readThrough = [&](const auto& read) {
        EXPECT_EQ(read(), large);
        return sqlite3_memory_used() - before;
    };
    EXPECT_LT(readThrough([&] { return store.loadCoding(first).value_or(""); }), 256 * 1024);
    EXPECT_LT(readThrough([&] { return store.loadCodingWithParts(first).value_or(CodingWithParts{}).text; }),
              256 * 1024);
}

TEST_F(StoreTest, WritesReportWhetherTheRowWasThere) {
    ConfigurationStore store(file);
    ASSERT_TRUE(store.insert(first, "One", "{\"v\":1}", at(10)));

    // A second insert under the same id changes nothing.
    EXPECT_FALSE(store.insert(first, "Other", "{\"v\":2}", at(20)));
    EXPECT_EQ(store.loadCoding(first), "{\"v\":1}");

    // Saving a row that is gone (deleted while its save was pending) does not bring it back.
    EXPECT_FALSE(store.save(second, "Ghost", "{}", at(30)));
    EXPECT_FALSE(store.rename(second, "Ghost", at(30)));
    EXPECT_FALSE(store.contains(second));

    EXPECT_TRUE(store.rename(first, "Renamed \"one\";", at(40)));
    ASSERT_EQ(store.list().size(), 1u);
    EXPECT_EQ(store.list()[0].name, "Renamed \"one\";");
    EXPECT_EQ(store.list()[0].savedAt, at(40));
    EXPECT_EQ(store.loadCoding(first), "{\"v\":1}");

    EXPECT_TRUE(store.remove(first));
    EXPECT_FALSE(store.remove(first));
    EXPECT_FALSE(store.contains(first));
    EXPECT_TRUE(store.list().empty());
}

// A coding is read as SQLite gives it as text, however it is stored: a large one in overflow pages
// (read straight into the result), and what no version of ours stores (a rest or a part kept as
// text or as a number), in a file that keeps UTF-8 and in one that keeps UTF-16.
TEST_F(StoreTest, CodingsReadAsSqliteGivesThemAsText) {
    const std::string big = codingFor("大きい ⌘", 2'000'000);
    const std::string configuration = ConfigurationLibrary::encode(*kq::test::smallConfiguration("Parts ⌘"));
    for (const char* encoding : {"UTF-8", "UTF-16le"}) {
        SCOPED_TRACE(encoding);
        const auto path = dir / (std::string(encoding) + ".sqlite");
        {
            RawDb raw(path);
            // The encoding is written with the first table; an empty database is made into a store.
            raw.exec(std::string("PRAGMA encoding = '") + encoding + "'; CREATE TABLE t (x); DROP TABLE t");
        }
        {
            ConfigurationStore store(path);
            store.insert(first, "Big", big);
            store.insert(second, "Text", "{}");
            store.insert(third, "Parts", configuration);
        }
        {
            RawDb raw(path);
            ASSERT_EQ(raw.text("PRAGMA encoding"), encoding);
            raw.exec("UPDATE configurations SET rest = '{\"a\":1}' WHERE id = '" + second.text() + "'");
            // (Bytes cast to text are read in the file's encoding: only UTF-8 keeps them.)
            if (std::string(encoding) == "UTF-8")
                raw.exec("UPDATE coding_parts SET text = CAST(text AS TEXT) WHERE configuration = "
                         "(SELECT serial FROM configurations WHERE id = '" +
                         third.text() + "') AND part = 1");
        }
        {
            ConfigurationStore store(path);
            EXPECT_TRUE(store.loadCoding(first) == big); // texts too long to print
            EXPECT_EQ(store.loadCoding(second), R"({"a":1})");
            EXPECT_TRUE(store.loadCoding(third) == configuration);
            EXPECT_EQ(store.loadCoding(id("00000000-0000-4000-8000-000000000009")), std::nullopt);
        }
        RawDb(path).exec("UPDATE configurations SET rest = 42 WHERE id = '" + second.text() + "'");
        EXPECT_EQ(ConfigurationStore(path).loadCoding(second), "42");
    }
}

TEST_F(StoreTest, DeletingLeavesNoRowBehind) {
    const std::string coding = ConfigurationLibrary::encode(*kq::test::smallConfiguration("Gone"));
    {
        ConfigurationStore store(file);
        store.insert(first, "Keep", "{}");
        store.insert(second, "Gone", coding);
        store.save(second, "Gone", coding);
        ASSERT_GT(RawDb(file).integer("SELECT count(*) FROM coding_parts"), 0);
        ASSERT_TRUE(store.saveViewState(second, R"({"tab":"combo"})"));
        ASSERT_TRUE(store.remove(second));
    }
    RawDb raw(file);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM configurations"), 1);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM configurations WHERE id = '" + second.text() + "'"), 0);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM configurations WHERE name = 'Gone'"), 0);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM coding_parts"), 0); // the one kept has none
    EXPECT_EQ(raw.integer("SELECT count(*) FROM view_states"), 0);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                          "name NOT IN ('store_session', 'view_states', 'coding_parts')"),
              1);
}

TEST_F(StoreTest, ListIsSortedByNameIgnoringAsciiCase) {
    ConfigurationStore store(file);
    const std::vector<std::string> inserted = {"beta", "Zulu",    "alpha",  "Äpfel", "Alpha",
                                               "zeta", "10 keys", "2 keys", "_under"};
    for (const auto& name : inserted) store.insert(Uuid::random(), name, "{}");
    // ASCII capitals compare as small letters; everything else, digits included, by code point.
    const std::vector<std::string> expected = {"10 keys", "2 keys", "_under", "Alpha", "alpha",
                                               "beta",    "zeta",   "Zulu",   "Äpfel"};
    EXPECT_EQ(names(store.list()), expected);

    // Equal names keep a stable order by identifier.
    ConfigurationStore other(dir / "twins.sqlite");
    other.insert(second, "Same", "{}");
    other.insert(first, "Same", "{}");
    const auto rows = other.list();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, first);
    EXPECT_EQ(rows[1].id, second);
}

// The list never reads a coding, so rows whose codings are damaged, absent or not even text still
// list; visiting every row skips the bad ones with a message and still delivers the good ones.
TEST_F(StoreTest, BadRowsAreSkippedOneByOne) {
    {
        ConfigurationStore store(file);
        store.insert(first, "Good", R"({"name":"Good"})");
        store.insert(second, "Broken JSON", R"({"name": )");
        store.insert(third, "Blob", "{}");
    }
    {
        RawDb raw(file);
        raw.exec("UPDATE configurations SET rest = x'00FFFE' WHERE id = '" + third.text() + "'");
        raw.exec("INSERT INTO configurations (id, name, saved_at, parts, rest) VALUES ('not-a-uuid', 'Stray', 0, '', "
                 "'{}')");
    }
    ConfigurationStore store(file);
    std::vector<StoredRowProblem> listProblems;
    EXPECT_EQ(names(store.list(&listProblems)), (std::vector<std::string>{"Blob", "Broken JSON", "Good"}));
    ASSERT_EQ(listProblems.size(), 1u);
    EXPECT_EQ(listProblems[0].id, "not-a-uuid");
    EXPECT_EQ(listProblems[0].name, "Stray");

    std::vector<std::string> decoded;
    const auto problems = store.forEach([&](const StoredRow& row) {
        decoded.push_back(nlohmann::json::parse(row.coding).at("name").get<std::string>());
    });
    EXPECT_EQ(decoded, std::vector<std::string>{"Good"});
    ASSERT_EQ(problems.size(), 3u);
    std::vector<std::string> problemNames;
    for (const auto& problem : problems) {
        problemNames.push_back(problem.name);
        EXPECT_FALSE(problem.message.empty());
    }
    std::sort(problemNames.begin(), problemNames.end());
    EXPECT_EQ(problemNames, (std::vector<std::string>{"Blob", "Broken JSON", "Stray"}));
}

TEST_F(StoreTest, VisitorMayWriteWhileVisiting) {
    ConfigurationStore store(file);
    store.insert(first, "A", "{}");
    store.insert(second, "B", "{}");
    int visits = 0;
    const auto problems = store.forEach([&](const StoredRow& row) {
        ++visits;
        store.save(row.id, row.name, R"({"seen":true})");
        if (row.id == first) store.remove(second);
    });
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(store.loadCoding(first), R"({"seen":true})");
}

TEST_F(StoreTest, OutlandishSaveTimesAreClamped) {
    {
        ConfigurationStore store(file);
        store.insert(first, "Far", "{}");
        store.insert(second, "Past", "{}");
    }
    {
        RawDb raw(file);
        raw.exec("UPDATE configurations SET saved_at = 9223372036854775807 WHERE name = 'Far'");
        raw.exec("UPDATE configurations SET saved_at = -9223372036854775807 WHERE name = 'Past'");
    }
    ConfigurationStore store(file);
    const auto rows = store.list();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_GT(rows[0].savedAt, StoreClock::now());
    EXPECT_LT(rows[1].savedAt, StoreClock::time_point());
}

namespace {

struct RefusedFile {
    const char* label;
    Kind kind;
    // Writes the file to refuse at the given path.
    void (*make)(const std::filesystem::path&);
};

void makeNewerStore(const std::filesystem::path& path) {
    RawDb raw(path);
    raw.exec("CREATE TABLE configurations (id TEXT PRIMARY KEY, name TEXT, saved_at INTEGER, "
             "parts TEXT, rest BLOB, colour TEXT)");
    raw.exec("INSERT INTO configurations VALUES ('00000000-0000-4000-8000-000000000001', 'N', 0, "
             "'', '{}', 'red')");
    raw.exec("PRAGMA user_version = " + std::to_string(ConfigurationStore::schemaVersion + 1));
}

void makeGarbage(const std::filesystem::path& path) {
    std::string bytes(10'000, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    kq::test::writeBytes(path, bytes);
}

void makeText(const std::filesystem::path& path) {
    kq::test::writeBytes(path, R"({"name": "a configuration file, not a store"})");
}

void makeForeignDatabase(const std::filesystem::path& path) {
    RawDb raw(path);
    raw.exec("CREATE TABLE recipes (title TEXT)");
    raw.exec("INSERT INTO recipes VALUES ('soup')");
}

void makeStoreWithoutTable(const std::filesystem::path& path) {
    RawDb raw(path);
    raw.exec("CREATE TABLE other (x)");
    raw.exec("PRAGMA user_version = " + std::to_string(ConfigurationStore::schemaVersion));
}

// A real store whose table root page is overwritten.
void makeDamagedStore(const std::filesystem::path& path) {
    {
        ConfigurationStore store(path);
        for (int i = 0; i < 20; ++i) store.insert(Uuid::random(), "row", codingFor("row", 3000));
    }
    {
        RawDb raw(path);
        raw.exec("PRAGMA journal_mode = DELETE"); // fold the log into the file
    }
    std::string bytes = kq::test::readBytes(path);
    const int pageSize = 4096;
    ASSERT_GT(bytes.size(), static_cast<std::size_t>(3 * pageSize));
    for (int i = 0; i < 64; ++i) bytes[pageSize + i] = static_cast<char>(0xA5);
    kq::test::writeBytes(path, bytes);
}

// A real store one of whose other tables lacks a column this version uses.
void makeStoreWithDamagedTable(const std::filesystem::path& path, const std::string& table,
                               const std::string& columns) {
    { ConfigurationStore store(path); }
    RawDb raw(path);
    raw.exec("DROP TABLE " + table);
    raw.exec("CREATE TABLE " + table + " (" + columns + ")");
    raw.exec("PRAGMA journal_mode = DELETE"); // fold the log into the file
}

void makeTruncatedStore(const std::filesystem::path& path) {
    makeDamagedStore(path);
    std::string bytes = kq::test::readBytes(path);
    kq::test::writeBytes(path, bytes.substr(0, bytes.size() / 2 + 100));
}

} // namespace

// A refused file is reported with its path and a reason, and it is neither changed nor joined by
// new files.
TEST_F(StoreTest, RefusedFilesAreLeftAlone) {
    const RefusedFile cases[] = {
        {"newer schema", Kind::newerSchema, makeNewerStore},
        {"random bytes", Kind::notADatabase, makeGarbage},
        {"text file", Kind::notADatabase, makeText},
        {"another program's database", Kind::foreignDatabase, makeForeignDatabase},
        {"our version without our table", Kind::corrupt, makeStoreWithoutTable},
        {"damaged page", Kind::corrupt, makeDamagedStore},
        // The open for writing would change the file before it found them wrong.
        {"a damaged view-state table", Kind::corrupt,
         [](const std::filesystem::path& path) {
             makeStoreWithDamagedTable(path, "view_states", "id TEXT, state TEXT");
         }},
        {"a damaged session table", Kind::corrupt,
         [](const std::filesystem::path& path) { makeStoreWithDamagedTable(path, "store_session", "open INTEGER"); }},
        {"truncated file", Kind::corrupt, makeTruncatedStore},
        // A store is never empty once made: one of 0 bytes lost its configurations.
        {"empty file", Kind::corrupt, [](const std::filesystem::path& path) { kq::test::writeBytes(path, ""); }},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.label);
        TempDir folder;
        const auto path = folder / "configurations.sqlite";
        refused.make(path);
        const std::string bytes = kq::test::readBytes(path);
        const auto entries = folder.entries();
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                ConfigurationStore store(path);
                ADD_FAILURE() << "opened";
            } catch (const StoreError& error) {
                EXPECT_EQ(error.kind(), refused.kind) << error.what();
                EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
                // One line for a dialog; what SQLite's check lists goes into the details.
                EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << error.what();
            }
        }
        EXPECT_TRUE(kq::test::readBytes(path) == bytes);
        EXPECT_EQ(folder.entries(), entries);
    }
}

TEST_F(StoreTest, ANewerStoreInWriteAheadModeKeepsItsBytes) {
    {
        ConfigurationStore store(file);
        store.insert(first, "Made by us", codingFor("x", 50'000));
    }
    {
        RawDb raw(file);
        raw.exec("PRAGMA user_version = 99");
    }
    const std::string bytes = kq::test::readBytes(file);
    EXPECT_THROW(ConfigurationStore{file}, StoreError);
    EXPECT_TRUE(kq::test::readBytes(file) == bytes);
}

TEST_F(StoreTest, PlacesThatAreNoFileAreRefused) {
    EXPECT_THROW(ConfigurationStore{dir.path()}, StoreError);
    try {
        ConfigurationStore store(dir / "missing-folder" / "configurations.sqlite");
        ADD_FAILURE() << "opened";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), Kind::cannotOpen);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing-folder"));
}
