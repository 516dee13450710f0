// What a store checks when it opens: its structure every time, every page only when it may have
// been damaged (the last session did not close it, or SQLite reported damage while it was open).

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "FailingWrites.h"
#include "StoreTestSupport.h"
#include "store/ConfigurationStore.h"

using namespace kq;
using kq::test::RawDb;
using kq::test::readBytes;
using kq::test::TempDir;
using Check = ConfigurationStore::OpenCheck;

namespace {

Check reopen(const std::filesystem::path& path) { return ConfigurationStore(path).openCheck(); }

} // namespace

TEST(StoreOpenCheck, EveryPageOnlyAfterAnUncleanClose) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    {
        ConfigurationStore store(path);
        EXPECT_EQ(store.openCheck(), Check::created);
        store.insert(Uuid::random(), "Kept", std::string(50'000, 'x'));
    }
    EXPECT_EQ(reopen(path), Check::structure);
    EXPECT_EQ(reopen(path), Check::structure);

    // A session that ends without closing the store (a crash): the next start checks everything,
    // and closing cleanly ends that.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto* store = new ConfigurationStore(path);
        store->insert(Uuid::random(), "Added before the crash", "{}");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    {
        ConfigurationStore store(path);
        EXPECT_EQ(store.openCheck(), Check::full);
        EXPECT_EQ(store.list().size(), 2u);
    }
    EXPECT_EQ(reopen(path), Check::structure);

    // A store written before stores marked their sessions is checked in full once.
    {
        RawDb raw(path);
        raw.exec("DROP TABLE store_session");
    }
    EXPECT_EQ(reopen(path), Check::full);
    EXPECT_EQ(reopen(path), Check::structure);
}

// Damage where the start does not look (a coding's overflow page) is found when the row is read;
// that session leaves the store marked, so the next start checks every page and refuses the store,
// leaving it as it is.
// Opening marks the session open without syncing the commit, which would hold back the start (only
// a new log's header is synced); the first save syncs the log, the mark with it.
TEST(StoreOpenCheck, OpeningDoesNotSyncTheMarkOfTheSession) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    ConfigurationStore(path).insert(Uuid::random(), "Kept", std::string(50'000, 'x'));

    kq::test::FailingWrites counting;
    ConfigurationStore store(path);
    EXPECT_EQ(store.openCheck(), Check::structure);
    EXPECT_LE(counting.syncs(), 1);
    store.insert(Uuid::random(), "Saved", std::string(1'000, 'y'));
    EXPECT_GT(counting.syncs(), 0);
}

TEST(StoreOpenCheck, DamageSeenWhileOpenIsCheckedAtTheNextStart) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    const Uuid damaged = Uuid::random();
    const std::string pattern(4, 'Q');
    {
        ConfigurationStore store(path);
        store.insert(Uuid::random(), "Fine", "{}");
        store.insert(damaged, "Damaged", std::string(40'000, 'Q'));
    }
    {
        RawDb raw(path);
        raw.exec("PRAGMA journal_mode = DELETE"); // fold the log into the file
    }
    // The first overflow page of the coding starts with the number of the next one; point it past
    // the end of the file.
    std::string bytes = readBytes(path);
    constexpr std::size_t kPage = 4096;
    std::size_t page = 1;
    while ((page + 1) * kPage <= bytes.size() && bytes.compare(page * kPage + 4, 64, std::string(64, 'Q')) != 0) ++page;
    ASSERT_LT((page + 1) * kPage, bytes.size());
    for (std::size_t i = 0; i < 4; ++i) bytes[page * kPage + i] = '\x7f';
    kq::test::writeBytes(path, bytes);

    {
        ConfigurationStore store(path);
        EXPECT_EQ(store.openCheck(), Check::structure);
        EXPECT_EQ(store.list().size(), 2u);
        EXPECT_THROW(store.loadCoding(damaged), StoreError);
    }
    const std::string afterSession = readBytes(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            ConfigurationStore store(path);
            ADD_FAILURE() << "opened";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::corrupt) << error.what();
        }
    }
    EXPECT_TRUE(readBytes(path) == afterSession);
}
