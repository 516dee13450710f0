// The store's lock is held by a live process only: whatever a lock file left behind holds, it
// keeps nobody out, and "in use" is said only while a running process holds the lock, naming it.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "DamagedStores.h"
#include "FileRights.h"
#include "StoreTestSupport.h"
#include "store/ConfigurationStore.h"
#include "store/StoreLock.h"

using namespace kq;
using kq::test::readBytes;
using kq::test::TempDir;
using kq::test::writeBytes;

// On a full disk the lock is taken all the same, with its file left empty (a number cut short would
// name another process); once there is room, the owner's number is written. On a real, small file
// system (when this process may mount one).
TEST(StoreLock, ALockTakenOnAFullDiskNamesItsOwnerOnceThereIsRoom) {
    TempDir dir;
    const auto folder = dir / "small";
    std::filesystem::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=65536,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a small file system: " << std::strerror(errno);
    struct Unmount {
        std::filesystem::path folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};
    {
        std::ofstream filler(folder / "filler", std::ios::binary);
        const std::vector<char> block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size()))) filler.flush();
    }
    const auto store = folder / "configurations.sqlite";
    const auto lockFile = StoreLock::lockPathFor(store);
    StoreLock lock(store);
    ASSERT_NO_THROW(lock.acquire());
    EXPECT_TRUE(lock.isLocked());
    EXPECT_EQ(readBytes(lockFile), "");
    lock.nameOwner();
    EXPECT_EQ(readBytes(lockFile), "") << "still no room";
    std::filesystem::remove(folder / "filler");
    lock.nameOwner();
    EXPECT_EQ(readBytes(lockFile), std::to_string(getpid()) + "\n");
}

TEST(StoreLock, ALockFileLeftBehindIsTakenOver) {
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"garbage", std::string("\x89\x01\xfe garbage \0\0 \xff", 17)},
        {"an owner that has ended", std::to_string(kq::test::endedProcess()) + "\n"},
        {"an older Keyquilt's form", std::to_string(kq::test::endedProcess()) + "\nKeyquilt\nsomehost\n"},
        {"a number too large for a process", "99999999999999999999999\n"},
    };
    for (const auto& left : cases) {
        SCOPED_TRACE(left.label);
        TempDir dir;
        const auto store = dir / "configurations.sqlite";
        writeBytes(StoreLock::lockPathFor(store), left.bytes);
        {
            StoreLock lock(store);
            ASSERT_NO_THROW(lock.acquire());
            EXPECT_TRUE(lock.isLocked());
            // The file names this process now, for the message of a second one.
            EXPECT_EQ(readBytes(StoreLock::lockPathFor(store)), std::to_string(getpid()) + "\n");
        }
        EXPECT_FALSE(std::filesystem::exists(StoreLock::lockPathFor(store)));
    }
}

// A lock file of this user's that cannot be written or read (its permissions changed, or left by
// a Keyquilt another user ran here) is taken over when nobody holds it.
TEST(StoreLock, ALockFileThatCannotBeWrittenOrReadIsTakenOver) {
    for (const mode_t mode : {0444, 0000}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        const auto store = dir / "configurations.sqlite";
        writeBytes(StoreLock::lockPathFor(store), "1\n");
        kq::test::ReadOnlyPlace readOnly(StoreLock::lockPathFor(store));
        if (!readOnly.holds()) GTEST_SKIP() << "this process writes read-only files all the same";
        chmod(StoreLock::lockPathFor(store).c_str(), mode);
        StoreLock lock(store);
        ASSERT_NO_THROW(lock.acquire());
        EXPECT_EQ(readBytes(StoreLock::lockPathFor(store)), std::to_string(getpid()) + "\n");
    }
}

TEST(StoreLock, ALiveOwnerKeepsItAndIsNamedUntilItEnds) {
    TempDir dir;
    const auto store = dir / "configurations.sqlite";
    kq::test::LockHolder holder(store);
    ASSERT_TRUE(holder.held());

    StoreLock second(store);
    try {
        second.acquire();
        ADD_FAILURE() << "a second owner was let in";
    } catch (const StoreInUse& error) {
        EXPECT_EQ(error.owner(), std::optional<long long>(holder.pid()));
        EXPECT_NE(std::string(error.what()).find("already running (process " + std::to_string(holder.pid()) + ")"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(second.isLocked());

    // Killed, it leaves its lock file behind with its number in it; the lock went with it.
    holder.kill();
    EXPECT_TRUE(std::filesystem::exists(StoreLock::lockPathFor(store)));
    ASSERT_NO_THROW(second.acquire());
    EXPECT_TRUE(second.isLocked());

    // Two locks in one process keep each other out too.
    StoreLock third(store);
    EXPECT_THROW(third.acquire(), StoreInUse);
}

// A lock that cannot be taken for another reason says what happened, and is never "in use".
TEST(StoreLock, AFolderThatCannotBeWrittenIsNamed) {
    TempDir dir;
    const auto store = dir / "configurations.sqlite";
    kq::test::ReadOnlyPlace readOnly(dir.path());
    if (!readOnly.holds()) GTEST_SKIP() << "this process writes read-only folders all the same";
    StoreLock lock(store);
    try {
        lock.acquire();
        ADD_FAILURE() << "locked";
    } catch (const StoreInUse& error) {
        ADD_FAILURE() << "said in use: " << error.what();
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::cannotOpen);
        const std::string message = error.what();
        EXPECT_NE(message.find("\"" + dir.path().string() + "\" cannot be written (Permission denied)"),
                  std::string::npos)
            << message;
    }
    EXPECT_FALSE(lock.isLocked());
}
