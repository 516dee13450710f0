// The block a save writes through beforehand and offers SQLite for its copy of the row: SQLite's
// copy of a large row lands in it, every row reads back as it was saved, a full disk is told as
// before, and SQLite's allocator keeps its own rules for every other block.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <thread>

#include "FullDisk.h"
#include "StoreTestSupport.h"
#include "model/Uuid.h"
#include "store/ConfigurationStore.h"
#include "store/RowBlock.h"
#include "store/StoreWriter.h"

using namespace kq;
using kq::test::TempDir;

namespace {

// A coding of `size` bytes whose every byte tells which save wrote it and where it stands.
std::string codingOf(std::size_t size, char save) {
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i) text[i] = char('a' + (i * 7 + std::size_t(save)) % 26);
    text.front() = save;
    text.back() = save;
    return text;
}

std::string storedRow(const std::filesystem::path& path, const Uuid& id) {
    return kq::test::RawDb(path).text("SELECT coding FROM configurations WHERE id = '" + id.text() + "'");
}

// Runs `work` as a job on a store's thread, as a save in the background runs, and passes on what
// it threw.
void onTheStoresThread(const std::function<void()>& work) {
    StoreWriter writer;
    std::exception_ptr thrown;
    writer.post([&] {
        try {
            work();
        } catch (...) {
            thrown = std::current_exception();
        }
    });
    writer.idle();
    if (thrown) std::rethrow_exception(thrown);
}

} // namespace

// Each save of a large row on the store's thread is copied by SQLite into the offered block, and
// what is stored is that save's text and nothing of the save before it, whether the row grows,
// keeps its length (written over in place) or shrinks; a row a chunk holds, and a save on another
// thread (nothing steps aside there), are left to SQLite's own allocation.
TEST(RowBlock, SqlitesCopyOfALargeRowLandsInTheOfferedBlockAndStoresThatSaveAlone) {
    ASSERT_TRUE(RowBlock::layerInPlace()) << "SQLite started before its allocator could be chosen";
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    ConfigurationStore store(path);
    const Uuid id = Uuid::random();
    ASSERT_TRUE(store.insert(id, "Large", codingOf(3'000'000, '0')));

    const struct {
        const char* what;
        std::size_t size;
        char save;
        bool storesThread;
        bool blockTaken;
    } saves[] = {
        {"longer", 4'000'000, '1', true, true},      {"as long, other text", 4'000'000, '2', true, true},
        {"shorter", 3'500'000, '3', true, true},     {"within a chunk", 200'000, '4', true, false},
        {"large again", 5'000'000, '5', true, true}, {"on the calling thread", 5'000'000, '6', false, false},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.what);
        const std::string coding = codingOf(save.size, save.save);
        const std::size_t takenBefore = RowBlock::blocksTaken();
        bool saved = false;
        const auto write = [&] { saved = store.save(id, "Large", coding); };
        if (save.storesThread) onTheStoresThread(write);
        else write();
        ASSERT_TRUE(saved);
        EXPECT_EQ(RowBlock::blocksTaken() - takenBefore, save.blockTaken ? 1u : 0u);
        EXPECT_TRUE(*store.loadCoding(id) == coding);
        EXPECT_TRUE(storedRow(path, id) == coding) << "as another connection reads the file";
    }
    EXPECT_EQ(kq::test::RawDb(path).text("PRAGMA integrity_check"), "ok");
}

// A disk that fills while a large row is written through the block is told as a full disk, as
// SQLite reported it, and the row keeps its last save; with room, the same save is written. The
// disk may refuse the log alone, or the log's shared index alone when it must grow (a log of more
// than some four thousand pages needs a second part of the index).
TEST(RowBlock, AFullDiskDuringALargeSaveIsToldAsBefore) {
    using kq::test::FullDisk;
    using kq::test::StoreFile;
    struct Disk {
        const char* name;
        std::function<void(FullDisk&)> fill;
        StoreFile refused;
        std::size_t size;
    };
    const Disk disks[] = {
        {"no room to grow", [](FullDisk& disk) { disk.fill(); }, StoreFile::any, 3'000'000},
        {"every write refused", [](FullDisk& disk) { disk.refuseEveryWrite(); }, StoreFile::any, 3'000'000},
        {"the log cannot grow", [](FullDisk& disk) { disk.capFile(StoreFile::wal, 1'000'000); }, StoreFile::wal,
         3'000'000},
        {"the log's index cannot grow", [](FullDisk& disk) { disk.fillAtWrite(StoreFile::shm, 1); }, StoreFile::shm,
         24'000'000},
    };
    for (const Disk& kind : disks) {
        SCOPED_TRACE(kind.name);
        TempDir dir;
        const auto path = dir / "configurations.sqlite";
        ConfigurationStore store(path);
        const Uuid id = Uuid::random();
        const std::string before = codingOf(1'000'000, 'b');
        ASSERT_TRUE(store.insert(id, "Large", before));
        const std::string larger = codingOf(kind.size, 'l');
        {
            FullDisk disk(dir.path());
            kind.fill(disk);
            const std::size_t takenBefore = RowBlock::blocksTaken();
            try {
                onTheStoresThread([&] { store.save(id, "Large", larger); });
                ADD_FAILURE() << "saved on a full disk";
            } catch (const StoreError& error) {
                EXPECT_EQ(error.kind(), StoreError::Kind::diskFull) << error.what();
            }
            EXPECT_EQ(RowBlock::blocksTaken() - takenBefore, 1u) << "written through the block";
            EXPECT_GT(disk.refusalsOf(kind.refused), 0);
        }
        EXPECT_TRUE(*store.loadCoding(id) == before);
        ASSERT_TRUE(store.save(id, "Large", larger));
        EXPECT_TRUE(storedRow(path, id) == larger);
    }
}

// What SQLite's allocator hands out and takes back while a block is offered: the block only to an
// allocation on the offering thread that fits it and needs more than half of it, once; a block that
// grows past it moved with its bytes; one that outlives its RowBlock freed by SQLite's free.
TEST(RowBlock, SqlitesAllocatorLendsTheBlockOnlyWhereItFits) {
    ASSERT_TRUE(RowBlock::layerInPlace());
    constexpr std::size_t kSize = 4 * RowBlock::chunk;
    const struct {
        const char* what;
        std::function<void(RowBlock&)> use;
    } cases[] = {
        {"fits, more than half: lent, and given back",
         [](RowBlock& block) {
             void* p = sqlite3_malloc64(kSize - 100);
             EXPECT_TRUE(block.taken());
             EXPECT_GE(sqlite3_msize(p), kSize - 100);
             std::memset(p, 'x', kSize - 100);
             sqlite3_free(p);
             void* again = sqlite3_malloc64(kSize - 100);
             ASSERT_TRUE(again);
             EXPECT_NE(again, p) << "lent once only";
             sqlite3_free(again);
         }},
        {"half of it or less: not lent",
         [](RowBlock& block) {
             void* p = sqlite3_malloc64(kSize / 2);
             ASSERT_TRUE(p);
             EXPECT_FALSE(block.taken());
             sqlite3_free(p);
         }},
        {"larger than it: not lent",
         [](RowBlock& block) {
             void* p = sqlite3_malloc64(kSize + 1);
             ASSERT_TRUE(p);
             EXPECT_FALSE(block.taken());
             sqlite3_free(p);
         }},
        {"asked for on another thread: not lent",
         [](RowBlock& block) {
             std::thread([] { sqlite3_free(sqlite3_malloc64(kSize - 100)); }).join();
             EXPECT_FALSE(block.taken());
         }},
        {"grown within it: stays; grown past it: moved with its bytes",
         [](RowBlock& block) {
             auto* p = static_cast<char*>(sqlite3_malloc64(kSize - 100));
             ASSERT_TRUE(block.taken());
             std::memset(p, 'y', kSize - 100);
             EXPECT_EQ(sqlite3_realloc64(p, kSize), p);
             auto* moved = static_cast<char*>(sqlite3_realloc64(p, 2 * kSize));
             ASSERT_TRUE(moved);
             EXPECT_NE(moved, p);
             EXPECT_EQ(moved[0], 'y');
             EXPECT_EQ(moved[kSize - 101], 'y');
             sqlite3_free(moved);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RowBlock block(kSize);
        ASSERT_TRUE(block.offered());
        c.use(block);
    }

    // Held by SQLite when its RowBlock ends: still SQLite's to write and to free.
    char* held = nullptr;
    {
        RowBlock block(kSize);
        held = static_cast<char*>(sqlite3_malloc64(kSize - 100));
        ASSERT_TRUE(block.taken());
    }
    std::memset(held, 'z', kSize - 100);
    EXPECT_GE(sqlite3_msize(held), kSize - 100);
    sqlite3_free(held);

    // Nothing is offered for a size a chunk holds.
    RowBlock small(RowBlock::chunk);
    EXPECT_FALSE(small.offered());
}
