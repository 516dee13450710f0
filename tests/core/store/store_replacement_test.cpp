// Replacing a refused store with a copy, under the faults a user meets: the process killed at each
// step of the copy, and the disk full at each step. Whatever happens, the next start finds the
// refused store where it was, untouched, or the complete new store with the refused one set aside
// and the outcome recorded; a full disk sets nothing aside and leaves nothing behind.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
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
using kq::test::TempDir;

namespace replacement_test {

namespace fs = std::filesystem;

// The five damaged-store configurations, `extra` more after them, and Charlie's coding damaged:
// the store refuses, and every configuration but Charlie can be copied.
std::set<std::string> writeRefusedStore(const fs::path& path, int extra) {
    kq::test::writeFiveConfigurations(path);
    std::set<std::string> copyable;
    {
        ConfigurationStore store(path);
        ConfigurationLibrary library(store);
        for (int i = 0; i < extra; ++i) {
            const std::string name = "Extra " + std::to_string(i);
            library.insert(kq::test::smallConfiguration(name));
            copyable.insert(name);
        }
    }
    kq::test::foldIntoFile(path);
    kq::test::zeroCharliesOverflowPage(path);
    for (const auto& name : kq::test::kDamagedStoreNames)
        if (name != "Charlie") copyable.insert(name);
    return copyable;
}

std::set<std::string> listedNames(ConfigurationStore& store) {
    std::set<std::string> names;
    for (const auto& row : store.list()) names.insert(row.name);
    return names;
}

// Names in the folder that a replacement leaves only while it runs.
bool leftovers(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".copying") != std::string::npos || name.find(".copied") != std::string::npos) return true;
    }
    return false;
}

std::vector<fs::path> setAsideFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find("-set-aside-") != std::string::npos) files.push_back(entry.path());
    return files;
}

// Why the store refuses, or "" when it opens.
std::string refusal(const fs::path& path) {
    try {
        ConfigurationStore store(path);
        return {};
    } catch (const StoreError& error) {
        return error.what();
    }
}

struct KillAt {
    const char* label;
    ReplacementStep step;
    int row;       // for rowCopied: after this many rows; -1 for the last
    bool replaced; // whether the next start finds the new store in place
};

} // namespace replacement_test

TEST(StoreReplacement, AKillAtAnyStepLeavesTheRefusedStoreOrTheWholeCopy) {
    using namespace replacement_test;
    const KillAt steps[] = {
        {"the new store just made", ReplacementStep::building, 0, false},
        {"after the first row", ReplacementStep::rowCopied, 1, false},
        {"after the third row", ReplacementStep::rowCopied, 3, false},
        {"after the last row", ReplacementStep::rowCopied, -1, false},
        {"the new store whole", ReplacementStep::built, 0, true},
        {"the old store set aside", ReplacementStep::setAside, 0, true},
        {"the new store in place", ReplacementStep::inPlace, 0, true},
    };
    for (const int extra : {0, 24}) {
        // Made once for every step, and copied.
        TempDir made;
        const fs::path refused = made / "configurations.sqlite";
        const std::set<std::string> copyable = writeRefusedStore(refused, extra);
        ASSERT_EQ(made.entries(), std::set<std::string>{"configurations.sqlite"});
        for (const KillAt& kill : steps) {
            SCOPED_TRACE(std::string(kill.label) + ", " + std::to_string(5 + extra) + " configurations");
            TempDir dir;
            const fs::path folder = dir / "store";
            const fs::path temporary = dir / "temporary";
            fs::create_directories(folder);
            fs::create_directories(temporary);
            const kq::test::TemporaryFolder snapshots(temporary);
            const fs::path path = folder / "configurations.sqlite";
            fs::copy_file(refused, path);
            const auto before = kq::test::storeBytes(path);
            ASSERT_NE(refusal(path), "");
            const int lastRow = int(copyable.size());

            const pid_t child = fork();
            if (child == 0) {
                DamagedStoreReader reader(path);
                replaceStore(path, &reader, StoreClock::now(), [&](ReplacementStep step, std::size_t rows) {
                    const int at = kill.row < 0 ? lastRow : kill.row;
                    if (step == kill.step && (step != ReplacementStep::rowCopied || int(rows) == at)) raise(SIGKILL);
                });
                _exit(3); // never stopped: the step was not reached
            }
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

            // The next start.
            removeLeftSnapshots(path);
            EXPECT_TRUE(fs::is_empty(temporary)) << "a snapshot of the killed process stayed";
            finishInterruptedReplacement(path);
            EXPECT_FALSE(leftovers(folder));
            if (!kill.replaced) {
                EXPECT_NE(refusal(path), "") << "the refusal is not offered again";
                EXPECT_EQ(kq::test::storeBytes(path), before);
                EXPECT_TRUE(setAsideFiles(folder).empty());
                continue;
            }
            std::optional<RecoveryOutcome> outcome;
            {
                ConfigurationStore store(path);
                EXPECT_EQ(listedNames(store), copyable);
                outcome = untoldRecovery(path);
            }
            ASSERT_TRUE(outcome);
            EXPECT_TRUE(outcome->copied);
            EXPECT_EQ(
                std::set<std::string>(outcome->configurations.copied.begin(), outcome->configurations.copied.end()),
                copyable);
            ASSERT_EQ(outcome->configurations.lost.size(), 1u);
            EXPECT_EQ(outcome->configurations.lost.front().name, "Charlie");
            EXPECT_EQ(kq::test::storeBytes(outcome->setAside), before) << outcome->setAside;
            // Told until it is seen.
            markRecoveryTold(path);
            EXPECT_FALSE(untoldRecovery(path));
        }
    }
}

namespace replacement_test {

// Kills this process at its first write to the file being made for the new store, through SQLite's
// unix layer.
struct RealWrites {
    ssize_t (*write)(int, const void*, size_t) = nullptr;
    ssize_t (*pwrite)(int, const void*, size_t, off_t) = nullptr;
    ssize_t (*pwrite64)(int, const void*, size_t, off_t) = nullptr;
} realWrites;

void dieWritingTheMaking(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    const std::string making = ConfigurationStore::makingPath("configurations.sqlite.copying").string();
    if (length > 0 && std::string(target, std::size_t(length)).find(making) != std::string::npos) raise(SIGKILL);
}
ssize_t dyingWrite(int fd, const void* data, size_t bytes) {
    dieWritingTheMaking(fd);
    return realWrites.write(fd, data, bytes);
}
ssize_t dyingPwrite(int fd, const void* data, size_t bytes, off_t at) {
    dieWritingTheMaking(fd);
    return realWrites.pwrite(fd, data, bytes, at);
}
ssize_t dyingPwrite64(int fd, const void* data, size_t bytes, off_t at) {
    dieWritingTheMaking(fd);
    return realWrites.pwrite64(fd, data, bytes, at);
}

} // namespace replacement_test

// A kill while the new store is first made leaves it half made under a name of its own, which the
// next start clears with the rest of the copy.
TEST(StoreReplacement, AKillWhileTheNewStoreIsMadeLeavesNothingBehind) {
    using namespace replacement_test;
    TempDir dir;
    const fs::path path = dir / "configurations.sqlite";
    writeRefusedStore(path, 0);
    const auto before = kq::test::storeBytes(path);
    const pid_t child = fork();
    if (child == 0) {
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        realWrites.write = reinterpret_cast<decltype(realWrites.write)>(vfs->xGetSystemCall(vfs, "write"));
        realWrites.pwrite = reinterpret_cast<decltype(realWrites.pwrite)>(vfs->xGetSystemCall(vfs, "pwrite"));
        realWrites.pwrite64 = reinterpret_cast<decltype(realWrites.pwrite64)>(vfs->xGetSystemCall(vfs, "pwrite64"));
        if (realWrites.write) vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&dyingWrite));
        if (realWrites.pwrite) vfs->xSetSystemCall(vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&dyingPwrite));
        if (realWrites.pwrite64)
            vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&dyingPwrite64));
        try {
            replaceStore(path, nullptr);
        } catch (...) {
        }
        _exit(3); // never killed: the new store was not made
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    ASSERT_TRUE(leftovers(dir.path()));

    finishInterruptedReplacement(path);
    EXPECT_FALSE(leftovers(dir.path())) << testing::PrintToString(dir.entries());
    EXPECT_EQ(kq::test::storeBytes(path), before);
}

TEST(StoreReplacement, AFullDiskAtAnyStepSetsNothingAside) {
    using namespace replacement_test;
    const struct {
        const char* label;
        std::optional<ReplacementStep> step; // when the disk fills; nothing: before the copy starts
        int row;
    } steps[] = {
        {"before the new store is made", std::nullopt, 0},      {"once it is made", ReplacementStep::building, 0},
        {"after the first row", ReplacementStep::rowCopied, 1}, {"after the third row", ReplacementStep::rowCopied, 3},
        {"after the last row", ReplacementStep::rowCopied, 4},
    };
    for (const auto& full : steps) {
        SCOPED_TRACE(full.label);
        TempDir dir;
        const fs::path path = dir / "configurations.sqlite";
        writeRefusedStore(path, 0);
        const auto before = kq::test::storeBytes(path);
        const auto entries = dir.entries();
        DamagedStoreReader reader(path);
        // The disk fills as a real one does: what makes a file longer is refused.
        kq::test::FullDisk disk(dir.path());
        if (!full.step) disk.fill();
        try {
            replaceStore(path, &reader, StoreClock::now(), [&](ReplacementStep step, std::size_t rows) {
                if (step == full.step && (step != ReplacementStep::rowCopied || int(rows) == full.row)) disk.fill();
            });
            ADD_FAILURE() << "the copy went on";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::diskFull) << error.what();
        }
        EXPECT_GT(disk.refusals(), 0);
        EXPECT_EQ(dir.entries(), entries);
        EXPECT_EQ(kq::test::storeBytes(path), before);

        // Room again: nothing but that was needed.
        disk.makeRoom();
        const RecoveryOutcome outcome = replaceStore(path, &reader);
        EXPECT_EQ(outcome.configurations.copied.size(), 4u);
        ConfigurationStore store(path);
        EXPECT_EQ(store.list().size(), 4u);
    }
}

// A start on a full disk is told as such, and nothing in the store is taken for damage.
TEST(StoreReplacement, AFullDiskAtStartIsNoDamage) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    kq::test::writeFiveConfigurations(path);
    const auto before = kq::test::storeBytes(path);
    kq::test::FailingWrites writes;
    writes.setFailing(true);
    try {
        ConfigurationStore store(path);
        ADD_FAILURE() << "opened";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::diskFull) << error.what();
    }
    EXPECT_EQ(kq::test::storeBytes(path).at(""), before.at(""));
    writes.setFailing(false);
    {
        ConfigurationStore store(path);
        EXPECT_EQ(store.list().size(), 5u);
    }

    // The first start, with no store yet, leaves no empty file to be taken for one cut short.
    const auto first = dir / "first.sqlite";
    writes.setFailing(true);
    EXPECT_THROW(ConfigurationStore{first}, StoreError);
    EXPECT_FALSE(std::filesystem::exists(first));
    writes.setFailing(false);
    ConfigurationStore made(first);
    EXPECT_TRUE(made.list().empty());
}

// Started empty, the new store holds nothing and the outcome says where the old one is.
TEST(StoreReplacement, StartingEmptyKeepsTheOldStoreAndSaysWhere) {
    TempDir dir;
    const auto path = dir / "configurations.sqlite";
    replacement_test::writeRefusedStore(path, 0);
    const auto before = kq::test::storeBytes(path);
    const RecoveryOutcome outcome = replaceStore(path, nullptr);
    EXPECT_FALSE(outcome.copied);
    {
        ConfigurationStore store(path);
        EXPECT_TRUE(store.list().empty());
    }
    const auto told = untoldRecovery(path);
    ASSERT_TRUE(told);
    EXPECT_FALSE(told->copied);
    EXPECT_EQ(told->setAside, outcome.setAside);
    EXPECT_EQ(kq::test::storeBytes(outcome.setAside), before);
}

// Snapshots of processes that ended go at the next start; those of running ones stay.
TEST(StoreReplacement, SnapshotsOfEndedProcessesAreRemoved) {
    TempDir dir;
    const kq::test::TemporaryFolder temporary(dir.path());
    const auto store = dir / "store" / "configurations.sqlite";
    std::filesystem::create_directories(store.parent_path());
    const std::string ended = ".keyquilt-snapshot-" + std::to_string(kq::test::endedProcess()) + "-aB3dE6";
    const std::string running = ".keyquilt-snapshot-" + std::to_string(getpid()) + "-aB3dE6";
    for (const auto& name : {ended, running}) {
        std::filesystem::create_directories(dir / name);
        kq::test::writeBytes(dir / name / "configurations.sqlite", "copy");
    }
    std::filesystem::create_directories(store.parent_path() / ended);
    removeLeftSnapshots(store);
    EXPECT_FALSE(std::filesystem::exists(dir / ended));
    EXPECT_FALSE(std::filesystem::exists(store.parent_path() / ended));
    EXPECT_TRUE(std::filesystem::exists(dir / running));
}
