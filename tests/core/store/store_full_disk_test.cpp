// A full disk as it really comes: the system answers ENOSPC, in whichever of the store's files and
// wherever the store meets it (at start, on a save, while a refused store is copied to be read, while
// the new store is written), and SQLite reports what it reports for that. The store calls it a full
// disk every time, never damage, changes nothing and sets nothing aside; once there is room, the
// same step works. And the copy of a refused store carries its newest save, also where the newest
// save is only in the log.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits.h>
#include <sys/wait.h>
#include <cerrno>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DamagedStores.h"
#include "FailingWrites.h"
#include "FullDisk.h"
#include "StoreTestSupport.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"
#include "store/StoreRecovery.h"

using namespace kq;
using kq::test::FullDisk;
using kq::test::StoreFile;
using kq::test::TempDir;

namespace full_disk_test {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& path) {
    ConfigurationStore store(path);
    std::set<std::string> names;
    for (const auto& row : store.list()) names.insert(row.name);
    return names;
}

std::set<std::string> namesOf(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

const std::set<std::string> kAllFive(kq::test::kDamagedStoreNames.begin(), kq::test::kDamagedStoreNames.end());

// The five configurations with Charlie's coding damaged: refused, and four of them can be copied.
void writeRefusedStore(const fs::path& path) {
    kq::test::writeFiveConfigurations(path);
    kq::test::foldIntoFile(path);
    kq::test::zeroCharliesOverflowPage(path);
}

bool setAsideOrLeftBehind(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find("-set-aside-") != std::string::npos || name.find(".copying") != std::string::npos ||
            name.find(".copied") != std::string::npos || name.find(".keyquilt-snapshot-") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace full_disk_test

// A start on a full disk: after a clean quit the log's index must be made anew (which SQLite reports
// as an I/O error whose system error is ENOSPC), after a crash the mark of an open session must be
// written to the log (SQLITE_FULL). Either is a full disk, and the store is as it was; with room,
// it opens whole.
TEST(StoreFullDisk, AStartOnAFullDiskIsNoDamage) {
    using namespace full_disk_test;
    const struct {
        const char* label;
        bool crashed;           // the last session did not close the store: its -shm is left
        StoreFile firstRefused; // where the system first says no
    } cases[] = {
        {"after a clean quit, no -shm", false, StoreFile::shm},
        {"after a crash, with a -shm", true, StoreFile::wal},
    };
    for (const auto& start : cases)
        for (const int answer : {ENOSPC, EDQUOT}) {
            SCOPED_TRACE(start.label + std::string(answer == EDQUOT ? ", the quota used up" : ", the disk full"));
            TempDir dir;
            const fs::path path = dir / "configurations.sqlite";
            kq::test::writeFiveConfigurations(path);
            if (start.crashed) kq::test::leaveStoreOpen(path);
            ASSERT_EQ(fs::exists(path.string() + "-shm"), start.crashed);
            const std::string before = kq::test::readBytes(path);
            const auto entries = dir.entries();
            {
                FullDisk disk(dir.path());
                disk.answerWith(answer);
                disk.fill();
                try {
                    ConfigurationStore store(path);
                    ADD_FAILURE() << "opened on a full disk";
                } catch (const StoreError& error) {
                    EXPECT_EQ(error.kind(), StoreError::Kind::diskFull) << error.what();
                    EXPECT_NE(std::string(error.what()).find("the disk is full"), std::string::npos) << error.what();
                }
                EXPECT_GT(disk.refusalsOf(start.firstRefused), 0) << "the full disk was met elsewhere";
                // Nothing left behind: no index of a few bytes, no empty log. (After a crash SQLite may
                // fold the log it found into the file and remove it with its index.)
                if (!start.crashed) {
                    EXPECT_EQ(dir.entries(), entries);
                }
                for (const std::string& name : dir.entries()) EXPECT_TRUE(entries.count(name)) << name;
                // (After a crash SQLite folds the log it finds into the file, into room it has.)
                if (!start.crashed) {
                    EXPECT_TRUE(kq::test::readBytes(path) == before);
                }
                EXPECT_FALSE(setAsideOrLeftBehind(dir.path()));
                disk.makeRoom();
                EXPECT_EQ(namesIn(path), kAllFive);
            }
        }
}

// A first start that meets a full disk at any of its writes says so and leaves no file behind (an
// empty one would be taken for a store cut short); with room, the next start makes the store.
TEST(StoreFullDisk, AFirstStartOnAFullDiskLeavesNoFile) {
    using namespace full_disk_test;
    int write = 1;
    for (;; ++write) {
        SCOPED_TRACE("full from write " + std::to_string(write));
        ASSERT_LT(write, 500) << "the store never opened";
        TempDir dir;
        const fs::path path = dir / "configurations.sqlite";
        FullDisk disk(dir.path());
        disk.fillAtWrite(StoreFile::any, write);
        try {
            ConfigurationStore store(path);
            if (disk.refusals() == 0) break; // every write the start makes went through
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::diskFull) << error.what();
            EXPECT_EQ(dir.entries(), std::set<std::string>{});
        }
        disk.makeRoom();
        EXPECT_TRUE(namesIn(path).empty());
    }
    // A first start writes the file's first page, the log's header, its frames and the log's index:
    // a loop that stopped at once would have tried none of them.
    EXPECT_GE(write, 6) << "the start made fewer writes than a store takes";
}

// A save that does not fit is a full disk too, and says how much room it needs; the row keeps its
// last save, and with room the same save is written. The same where the disk refuses every write
// (as a copy-on-write file system does when full).
TEST(StoreFullDisk, ASaveOnAFullDiskSaysHowMuchRoomItNeeds) {
    const struct {
        const char* label;
        std::function<void(FullDisk&)> fill;
    } cases[] = {
        {"no room to grow", [](FullDisk& disk) { disk.fill(); }},
        {"room for part of it", [](FullDisk& disk) { disk.leaveRoom(100'000); }},
        {"every write refused", [](FullDisk& disk) { disk.refuseEveryWrite(); }},
        {"the quota used up",
         [](FullDisk& disk) {
             disk.answerWith(EDQUOT);
             disk.fill();
         }},
        {"the quota used up, room for part of it",
         [](FullDisk& disk) {
             disk.answerWith(EDQUOT);
             disk.leaveRoom(100'000);
         }},
    };
    for (const auto& full : cases) {
        SCOPED_TRACE(full.label);
        TempDir dir;
        const auto path = dir / "configurations.sqlite";
        const auto ids = kq::test::writeFiveConfigurations(path);
        ConfigurationStore store(path);
        const std::string before = *store.loadCoding(ids[0]);
        // A coding twice the size of the one it replaces.
        const std::string larger = before + std::string(before.size() + 300'000, ' ');
        FullDisk disk(dir.path());
        full.fill(disk);
        try {
            store.save(ids[0], "Alpha", larger);
            ADD_FAILURE() << "saved on a full disk";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::diskFull) << error.what();
            const std::string text = error.what();
            EXPECT_NE(text.find("could not save a configuration: the disk is full. It needs about"), std::string::npos)
                << text;
            ASSERT_TRUE(error.room());
            EXPECT_EQ(error.room()->folder, dir.path());
            // The new coding in the log, and what the file grows by.
            EXPECT_GT(error.room()->needed, larger.size() + (larger.size() - before.size()));
        }
        disk.makeRoom();
        EXPECT_TRUE(*store.loadCoding(ids[0]) == before);
        EXPECT_TRUE(store.save(ids[0], "Alpha", larger));
        EXPECT_TRUE(*store.loadCoding(ids[0]) == larger);
    }
}

// A save takes the pages of the coding it replaces, so saving a large configuration again does not
// grow the file, and the log is cut back once the save is folded into the file. A save that keeps
// the row's length writes only the pages that change.
TEST(StoreFullDisk, ASaveDoesNotDoubleTheFileNorLeaveTheLogLong) {
    using namespace full_disk_test;
    kq::test::FailingWrites counting;
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    const fs::path log = path.string() + "-wal";
    const Uuid id = Uuid::random();
    std::string coding = ConfigurationLibrary::encode(*kq::test::smallConfiguration("Large"));
    coding.append(6'000'000, ' ');
    ConfigurationStore store(path);
    ASSERT_TRUE(store.insert(id, "Large", coding));
    const auto size = [](const fs::path& file) {
        std::error_code missing;
        const auto bytes = fs::file_size(file, missing);
        return missing ? std::uintmax_t(0) : bytes;
    };
    const std::uintmax_t first = size(path);
    const struct {
        const char* label;
        std::function<void(std::string&)> edit;
        bool sameLength;
    } saves[] = {
        {"longer", [](std::string& text) { text.push_back(' '); }, false},
        {"as long", [](std::string& text) { text[text.size() - 2] = 'x'; }, true},
        {"shorter", [](std::string& text) { text.resize(text.size() - 3000); }, false},
        {"longer again", [](std::string& text) { text.append(5000, ' '); }, false},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.label);
        save.edit(coding);
        const std::uint64_t before = counting.bytesWritten();
        ASSERT_TRUE(store.save(id, "Large", coding));
        EXPECT_LT(size(path), first + first / 16);
        EXPECT_LT(size(log), 1024u * 1024u + 64u * 1024u);
        if (save.sameLength) {
            EXPECT_LT(counting.bytesWritten() - before, 64u * 1024u);
        }
    }
    EXPECT_TRUE(*store.loadCoding(id) == coding);
    EXPECT_EQ(kq::test::RawDb(path).text("PRAGMA integrity_check"), "ok");
}

// The snapshot a refused store is read through must be whole: where the temporary folder cannot
// hold it, it is made beside the store; where neither can, the disk is full (naming the temporary
// folder and the room the copy needs there), the store is as it was and nothing is left behind.
TEST(StoreFullDisk, ASnapshotThatDoesNotFitIsAFullDisk) {
    using namespace full_disk_test;
    TempDir dir;
    const fs::path folder = dir / "store";
    const fs::path temporary = dir / "temporary";
    fs::create_directories(folder);
    fs::create_directories(temporary);
    const kq::test::TemporaryFolder snapshots(temporary);
    const fs::path path = folder / "configurations.sqlite";
    writeRefusedStore(path);
    const auto before = kq::test::storeBytes(path);
    const auto storeSize = fs::file_size(path);

    for (const int answer : {ENOSPC, EDQUOT, 0}) {
        SCOPED_TRACE("the write refused with " + std::to_string(answer));
        // The temporary folder holds half of it: the copy comes out short there.
        FullDisk disk(temporary);
        disk.answerWith(answer);
        disk.leaveRoom(storeSize / 2);
        DamagedStoreReader reader(path);
        EXPECT_FALSE(reader.outOfRoom());
        EXPECT_EQ(reader.listed(), 5u) << reader.problem();
        EXPECT_GT(disk.refusals(), 0);
        EXPECT_TRUE(fs::is_empty(temporary));
    }
    {
        // Neither has room.
        FullDisk disk(dir.path());
        disk.leaveRoom(storeSize / 2);
        DamagedStoreReader reader(path);
        ASSERT_TRUE(reader.outOfRoom()) << reader.problem();
        EXPECT_EQ(reader.outOfRoom()->folder, temporary);
        EXPECT_GE(reader.outOfRoom()->needed, storeSize);
        EXPECT_EQ(reader.listed(), 0u);
        EXPECT_NE(reader.problem().find("the disk is full"), std::string::npos) << reader.problem();
        EXPECT_NE(reader.problem().find(temporary.string()), std::string::npos) << reader.problem();
    }
    EXPECT_TRUE(fs::is_empty(temporary));
    EXPECT_FALSE(setAsideOrLeftBehind(folder));
    EXPECT_EQ(kq::test::storeBytes(path), before);

    EXPECT_EQ(DamagedStoreReader(path).listed(), 5u);

    // SQLite writes beside the snapshot of a store in write-ahead mode too (the log's index): with
    // the copy made in the temporary folder but no room there for that, the copy is made beside the
    // store; with no room there either, it is a full disk that names both places, never a store read
    // page by page.
    const fs::path logged = dir / "logged" / "configurations.sqlite";
    fs::create_directories(logged.parent_path());
    kq::test::writeFiveConfigurations(logged);
    kq::test::makeNewer(logged);
    for (const int answer : {ENOSPC, EDQUOT}) {
        SCOPED_TRACE(answer == EDQUOT ? "the quota used up" : "the disk full");
        {
            FullDisk disk(temporary);
            disk.answerWith(answer);
            disk.fillAtWrite(StoreFile::shm, 1);
            DamagedStoreReader refused(logged);
            EXPECT_FALSE(refused.outOfRoom()) << refused.problem();
            EXPECT_EQ(refused.listed(), 5u) << refused.problem();
            EXPECT_EQ(refused.foundPageByPage(), 0u);
            EXPECT_GT(disk.refusalsOf(StoreFile::shm), 0);
        }
        {
            FullDisk disk(dir.path());
            disk.answerWith(answer);
            disk.fillAtWrite(StoreFile::shm, 1);
            DamagedStoreReader refused(logged);
            ASSERT_TRUE(refused.outOfRoom()) << refused.problem();
            EXPECT_EQ(refused.listed(), 0u);
            ASSERT_EQ(refused.outOfRoomIn().size(), 2u) << refused.problem();
            EXPECT_EQ(refused.outOfRoomIn()[0].folder, temporary);
            EXPECT_EQ(refused.outOfRoomIn()[1].folder, logged.parent_path());
            for (const auto& room : refused.outOfRoomIn()) {
                EXPECT_GE(room.needed, fs::file_size(logged));
                EXPECT_NE(refused.problem().find("\"" + room.folder.string() + "\""), std::string::npos)
                    << refused.problem();
            }
            EXPECT_GT(disk.refusalsOf(StoreFile::shm), 0);
        }
        EXPECT_TRUE(fs::is_empty(temporary));
        EXPECT_FALSE(setAsideOrLeftBehind(logged.parent_path()));
    }
    EXPECT_EQ(DamagedStoreReader(logged).listed(), 5u);
}

// A row that does not fit is a full disk, never a row that could not be read, even where the rest
// of the copy and its outcome would fit: the log may take the small rows and not the large one.
TEST(StoreFullDisk, ARowThatDoesNotFitIsNotCountedUnreadable) {
    using namespace full_disk_test;
    TempDir dir;
    const fs::path path = dir / "configurations.sqlite";
    {
        // The large row first: what comes after it fits.
        ConfigurationStore store(path);
        std::string large = ConfigurationLibrary::encode(*kq::test::smallConfiguration("Large"));
        large.append(3'000'000, ' ');
        store.insert(Uuid::random(), "Large", large);
        ConfigurationLibrary library(store);
        for (const char* name : {"Small one", "Small two"}) library.insert(kq::test::smallConfiguration(name));
    }
    kq::test::makeNewer(path); // refused; every row reads
    const auto before = kq::test::storeBytes(path);
    const auto entries = dir.entries();
    DamagedStoreReader reader(path);
    ASSERT_EQ(reader.listed(), 3u);
    {
        FullDisk disk(dir.path());
        disk.capFile(StoreFile::wal, 1'000'000);
        try {
            const RecoveryOutcome outcome = replaceStore(path, &reader);
            ADD_FAILURE() << "copied " << outcome.configurations.copied.size() << ", "
                          << outcome.configurations.lost.size() << " lost";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::diskFull) << error.what();
        }
        EXPECT_GT(disk.refusalsOf(StoreFile::wal), 0);
    }
    EXPECT_EQ(dir.entries(), entries);
    EXPECT_EQ(kq::test::storeBytes(path), before);
    const RecoveryOutcome outcome = replaceStore(path, &reader);
    EXPECT_EQ(namesOf(outcome.configurations.copied), (std::set<std::string>{"Small one", "Small two", "Large"}));
    EXPECT_TRUE(outcome.configurations.lost.empty());
}

// The room a copy asks for is what it takes at its peak: with that much room and no more, the
// copy is made; the store's file with the largest configuration in the log until it is folded in.
TEST(StoreFullDisk, TheRoomACopyAsksForIsEnough) {
    using namespace full_disk_test;
    TempDir dir;
    const fs::path path = dir / "configurations.sqlite";
    {
        ConfigurationStore store(path);
        ConfigurationLibrary library(store);
        library.insert(kq::test::smallConfiguration("Small"));
        for (const char* name : {"Large", "Larger"}) {
            std::string coding = ConfigurationLibrary::encode(*kq::test::smallConfiguration(name));
            coding.append(std::string(name) == "Large" ? 2'000'000 : 4'000'000, ' ');
            store.insert(Uuid::random(), name, coding);
        }
    }
    kq::test::makeNewer(path);
    DamagedStoreReader reader(path);
    const std::uintmax_t needed = reader.roomToCopy();
    EXPECT_GT(needed, 6'000'000u + 4'000'000u) << "the rows, and the largest in the log";
    FullDisk disk(dir.path());
    disk.leaveRoom(needed);
    const RecoveryOutcome outcome = replaceStore(path, &reader);
    EXPECT_EQ(outcome.configurations.copied.size(), 3u);
    EXPECT_EQ(disk.refusals(), 0);
}

// The newest save is only in the log (Keyquilt was killed right after it), and the file is damaged
// where the log does not reach: the copy carries the newest save, whether SQLite reads the rows
// (the index damaged) or they are found page by page (the table's root or the schema page zeroed).
TEST(StoreFullDisk, TheCopyCarriesTheNewestSaveFromTheLog) {
    using namespace full_disk_test;
    struct Roots {
        std::uint32_t table = 0;
        std::uint32_t index = 0;
    };
    const auto zeroPage = [](const fs::path& path, std::uint32_t page) {
        std::string bytes = kq::test::readBytes(path);
        std::fill(bytes.begin() + std::ptrdiff_t((page - 1) * kq::test::kStorePage),
                  bytes.begin() + std::ptrdiff_t(page * kq::test::kStorePage), '\0');
        kq::test::writeBytes(path, bytes);
    };
    const struct {
        const char* label;
        std::function<std::uint32_t(const fs::path&, const Roots&, const Uuid&)> damage; // the page it damages
        bool pageByPage;
    } cases[] = {
        {"an index entry damaged",
         [](const fs::path& path, const Roots& roots, const Uuid& id) {
             // Its last character changed, the page still well formed.
             std::string bytes = kq::test::readBytes(path);
             const std::size_t at = bytes.find(id.text(), (roots.index - 1) * kq::test::kStorePage);
             EXPECT_LT(at, roots.index * kq::test::kStorePage);
             bytes[at + id.text().size() - 1] = 'z';
             kq::test::writeBytes(path, bytes);
             return roots.index;
         },
         false},
        {"the index page zeroed",
         [&](const fs::path& path, const Roots& roots, const Uuid&) {
             zeroPage(path, roots.index);
             return roots.index;
         },
         false},
        {"the table's root page zeroed",
         [&](const fs::path& path, const Roots& roots, const Uuid&) {
             zeroPage(path, roots.table);
             return roots.table;
         },
         true},
        {"the schema page zeroed",
         [&](const fs::path& path, const Roots&, const Uuid&) {
             zeroPage(path, 1);
             return std::uint32_t(1);
         },
         true},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.label);
        TempDir dir;
        const fs::path path = dir / "configurations.sqlite";
        const auto ids = kq::test::writeFiveConfigurations(path);
        Roots roots;
        {
            kq::test::RawDb raw(path);
            roots.table =
                std::uint32_t(raw.integer("SELECT rootpage FROM sqlite_schema WHERE name = 'configurations'"));
            roots.index = std::uint32_t(
                raw.integer("SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'configurations'"));
        }
        const std::vector<std::string> newest = kq::test::saveOnlyIntoLog(path, {ids[0], ids[4]});
        ASSERT_EQ(newest, (std::vector<std::string>{"ALPHA", "ECHO"}));
        const std::uint32_t page = damaged.damage(path, roots, ids[2]);
        ASSERT_EQ(kq::test::pagesInLog(path).count(page), 0u) << "the log holds the damaged page " << page;

        DamagedStoreReader reader(path);
        EXPECT_EQ(reader.listed(), 5u) << reader.problem();
        EXPECT_EQ(reader.foundPageByPage() > 0, damaged.pageByPage);
        ConfigurationStore fresh(dir / "fresh.sqlite");
        const RecoveredConfigurations copied = reader.copyInto(fresh);
        EXPECT_EQ(namesOf(copied.copied), (std::set<std::string>{"ALPHA", "Bravo", "Charlie", "Delta", "ECHO"}));
        EXPECT_TRUE(copied.older.empty());
    }
}

// Where SQLite can read the store only without its log, the rows the log holds a newer save of are
// copied as the file holds them, and named as such.
TEST(StoreFullDisk, RowsCopiedFromAnOlderSaveAreNamed) {
    using namespace full_disk_test;
    TempDir dir;
    const fs::path path = dir / "configurations.sqlite";
    const auto ids = kq::test::writeFiveConfigurations(path);
    // The newest save renamed Bravo, and left the schema in the log unreadable.
    kq::test::leaveNewerSaveInAnUnreadableLog(path, ids[1]);
    ASSERT_FALSE(kq::test::pagesInLog(path).empty());

    DamagedStoreReader reader(path);
    ConfigurationStore fresh(dir / "fresh.sqlite");
    const RecoveredConfigurations copied = reader.copyInto(fresh);
    EXPECT_EQ(namesOf(copied.copied), kAllFive);
    EXPECT_EQ(copied.older, std::vector<std::string>{"Bravo"});
}

// A header whose text encoding is changed: SQLite reads the rows once the encoding is put right on
// the snapshot, not page by page, and the refusal names the encoding rather than showing the
// schema's names read in it.
TEST(StoreFullDisk, AHeaderWithTheWrongTextEncodingIsPutRightToBeRead) {
    using namespace full_disk_test;
    TempDir dir;
    const fs::path path = dir / "configurations.sqlite";
    kq::test::writeFiveConfigurations(path);
    kq::test::foldIntoFile(path);
    std::string bytes = kq::test::readBytes(path);
    bytes[59] = 2; // UTF-16, little end first
    kq::test::writeBytes(path, bytes);
    try {
        ConfigurationStore store(path);
        ADD_FAILURE() << "opened";
    } catch (const StoreError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("its header gives the text encoding UTF-16le"), std::string::npos) << text;
        for (const unsigned char c : text) EXPECT_LT(c, 0x80) << text;
    }
    DamagedStoreReader reader(path);
    EXPECT_EQ(reader.listed(), 5u) << reader.problem();
    EXPECT_EQ(reader.foundPageByPage(), 0u);
    ConfigurationStore fresh(dir / "fresh.sqlite");
    EXPECT_EQ(namesOf(reader.copyInto(fresh).copied), kAllFive);
    EXPECT_TRUE(kq::test::readBytes(path) == bytes);
}

// A file the store needs that cannot be made for want of room (no free block or inode: the system
// answers ENOSPC or EDQUOT to making it, and SQLite reports it cannot open it) is a full disk too,
// at a first start and after a clean quit, and nothing is left behind.
TEST(StoreFullDisk, AFileThatCannotBeMadeForWantOfRoomIsAFullDisk) {
    using namespace full_disk_test;
    const struct {
        const char* label;
        StoreFile refused; // the file whose making is refused first
        bool stored;       // a store is there already
    } cases[] = {
        {"a first start: the store", StoreFile::main, false},
        {"after a clean quit: the log and its index", StoreFile::wal, true},
    };
    for (const auto& start : cases)
        for (const int answer : {ENOSPC, EDQUOT}) {
            SCOPED_TRACE(start.label + std::string(answer == EDQUOT ? ", the quota used up" : ", the disk full"));
            TempDir dir;
            const fs::path path = dir / "configurations.sqlite";
            if (start.stored) kq::test::writeFiveConfigurations(path);
            const auto entries = dir.entries();
            {
                FullDisk disk(dir.path());
                disk.answerWith(answer);
                disk.refuseNewFiles(StoreFile::any); // no inode left
                try {
                    ConfigurationStore store(path);
                    ADD_FAILURE() << "opened";
                } catch (const StoreError& error) {
                    EXPECT_EQ(error.kind(), StoreError::Kind::diskFull) << error.what();
                }
                EXPECT_GT(disk.refusalsOf(start.refused), 0) << "the file was made";
            }
            EXPECT_EQ(dir.entries(), entries);
            if (start.stored) {
                EXPECT_EQ(namesIn(path), kAllFive);
            }
        }
}

namespace full_disk_test {

// Files under this folder are synced with ENOSPC as the answer (a file system that finds at the
// sync that the data written does not fit, as network file systems do); empty: every sync works.
std::string& refusedSyncs() {
    static std::string folder;
    return folder;
}

} // namespace full_disk_test

// The system's sync, answered as a full disk answers it under the folder above.
extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    const std::string& folder = full_disk_test::refusedSyncs();
    if (!folder.empty()) {
        char target[PATH_MAX] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, std::size_t(length)).rfind(folder + "/", 0) == 0) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real(fd);
}

// A new store whose sync finds no room is a full disk: nothing is set aside, nothing is left behind,
// and once the syncs work the copy is made.
TEST(StoreFullDisk, ASyncThatFindsNoRoomIsAFullDisk) {
    using namespace full_disk_test;
    TempDir dir;
    const fs::path path = dir / "configurations.sqlite";
    writeRefusedStore(path);
    const auto before = kq::test::storeBytes(path);
    const auto entries = dir.entries();
    DamagedStoreReader reader(path);
    ASSERT_EQ(reader.listed(), 5u) << reader.problem();
    refusedSyncs() = dir.path().string();
    try {
        replaceStore(path, &reader);
        ADD_FAILURE() << "replaced";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::diskFull) << error.what();
    }
    refusedSyncs().clear();
    EXPECT_EQ(dir.entries(), entries);
    EXPECT_EQ(kq::test::storeBytes(path), before);
    EXPECT_FALSE(setAsideOrLeftBehind(dir.path()));
    const RecoveryOutcome outcome = replaceStore(path, &reader);
    EXPECT_EQ(namesOf(outcome.configurations.copied), (std::set<std::string>{"Alpha", "Bravo", "Delta", "Echo"}));
}
