// Kills a process that is saving into the store, at random moments and at each step of a save or
// of a conversion, and checks after every kill that the store opens, is intact, and holds the last
// save that was reported as done, every part of its configuration from that one save.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "../../helpers/CrashCoding.h"
#include "StoreTestSupport.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

extern char** environ;

using namespace kq;
using namespace std::chrono_literals;

namespace {

// A running child with its standard output on a pipe.
class Child {
public:
    Child(const std::string& storePath, bool onWriter) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        fcntl(fds[1], F_SETFD, FD_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const std::string program = KEYQUILT_STORE_CRASH_CHILD;
        char writerFlag[] = "--writer";
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(storePath.c_str()),
                        onWriter ? writerFlag : nullptr, nullptr};
        const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        readEnd_ = fds[0];
        if (rc != 0) {
            close(readEnd_);
            throw std::runtime_error("cannot start " + program);
        }
    }
    ~Child() {
        if (pid_ > 0) killAndWait();
        close(readEnd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits until the child has reported `count` more commits; false on timeout or end.
    bool awaitLines(int count, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        const int target = lines_ + count;
        while (lines_ < target) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left <= 0ms) return false;
            pollfd fd{readEnd_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
            if (!readSome()) return false;
        }
        return true;
    }

    // Kills the child and collects whatever it had written; returns how it ended.
    int killAndWait() {
        kill(pid_, SIGKILL);
        while (readSome()) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

    // The last counter the child reported, 0 if none.
    std::int64_t lastReported() const { return last_; }

private:
    bool readSome() {
        char buffer[4096];
        const ssize_t n = read(readEnd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = pending_.find('\n')) != std::string::npos) {
            last_ = std::stoll(pending_.substr(0, end));
            ++lines_;
            pending_.erase(0, end + 1);
        }
        return true;
    }

    pid_t pid_ = -1;
    int readEnd_ = -1;
    std::string pending_;
    int lines_ = 0;
    std::int64_t last_ = 0;
};

// The counter of the configuration the store at `path` holds, checked whole; nothing when it holds
// none.
std::optional<std::int64_t> storedCounter(ConfigurationStore& store) {
    ConfigurationLibrary library(store);
    library.reload();
    if (!library.indexOf(crash_test::rowId())) return std::nullopt;
    const auto loaded = library.load(crash_test::rowId());
    if (!loaded.configuration) throw std::runtime_error(loaded.error);
    return crash_test::checkedCounter(*loaded.configuration);
}

} // namespace

// Saves on the calling thread, and on the store's thread as autosave makes them.
class StoreCrash : public testing::TestWithParam<bool> {};

TEST_P(StoreCrash, AKilledSaveNeverLosesTheLastReportedOne) {
    kq::test::TempDir dir;
    const auto path = dir / "configurations.sqlite";
    std::mt19937 random(20240611);
    std::int64_t floor = 0; // the newest counter known to be committed

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            Child child(path.string(), GetParam());
            if (round % 4 == 1) {
                // Kill it early: while it opens, creates or checks the store.
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            } else {
                ASSERT_TRUE(child.awaitLines(1 + static_cast<int>(random() % 4), 20s)) << "the child stopped saving";
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
            }
            const int status = child.killAndWait();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "the child ended by itself, status " << status;
            floor = std::max(floor, child.lastReported());
        }

        ConfigurationStore store(path); // throws if the file is refused or damaged
        // A session that was killed after it opened the store left it marked open.
        if (round % 4 != 1) {
            EXPECT_EQ(store.openCheck(), ConfigurationStore::OpenCheck::full);
        }
        std::optional<std::int64_t> stored;
        ASSERT_NO_THROW(stored = storedCounter(store));
        if (floor == 0 && !stored) continue;
        ASSERT_TRUE(stored) << "the row vanished after counter " << floor;
        const std::int64_t counter = *stored;
        EXPECT_GE(counter, floor);
        const auto rows = store.list();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, crash_test::name(counter)) << "name and coding from different saves";
        floor = counter;
    }
    EXPECT_GT(floor, 0);

    kq::test::RawDb raw(path);
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
}

// A child that dies at a given step of its first start (or, `saving`, of one more save after it),
// and how it ended.
int openAndDieAt(const std::filesystem::path& store, int step, bool saving = false) {
    const std::string program = KEYQUILT_STORE_CRASH_CHILD;
    const std::string where = store.string();
    const std::string at = std::to_string(step);
    std::string flag = saving ? "--save-and-die-at" : "--die-at";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(where.c_str()), flag.data(),
                    const_cast<char*>(at.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + program);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// A first start killed at any step of making the store leaves nothing the next start takes for a
// damaged store: it starts on an empty one, and no half-made file stays behind.
TEST(StoreCrash, AFirstStartKilledAtAnyStepLeavesAStoreThatOpens) {
    int step = 1;
    for (;; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        ASSERT_LT(step, 500) << "the child never finished";
        kq::test::TempDir dir;
        const auto path = dir / "configurations.sqlite";
        const int status = openAndDieAt(path, step);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        try {
            ConfigurationStore store(path);
            EXPECT_TRUE(store.list().empty());
            EXPECT_TRUE(store.insert(crash_test::rowId(), "after", "{}"));
        } catch (const StoreError& error) {
            ADD_FAILURE() << "refused: " << error.what();
            continue;
        }
        EXPECT_EQ(dir.entries(), std::set<std::string>{"configurations.sqlite"});
    }
    // The store's making takes several steps, each of which was cut.
    EXPECT_GT(step, 5);
}

// A save killed at any step of its writing, or of closing the store after it, leaves the store
// holding the save before it or that save, each whole: never parts of the two.
TEST(StoreCrash, ASaveKilledAtAnyStepLeavesTheOldOrTheNewConfigurationWhole) {
    kq::test::TempDir made;
    const auto before = made / "configurations.sqlite";
    {
        ConfigurationStore store(before);
        ConfigurationLibrary library(store);
        library.reload();
        const auto configuration = crash_test::makeConfiguration();
        library.insert(configuration);
        // The save killed below (6) writes a few kilobytes: its name, a threshold, custom JSON and
        // a combo list, each in a part of its own.
        for (std::int64_t counter = 1; counter <= 5; ++counter) {
            crash_test::edit(*configuration, counter);
            ASSERT_TRUE(library.save(crash_test::rowId()));
        }
    }
    int step = 1;
    std::set<std::int64_t> seen;
    for (;; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        ASSERT_LT(step, 2000) << "the child never finished";
        kq::test::TempDir dir;
        const auto path = dir / "configurations.sqlite";
        std::filesystem::copy_file(before, path);
        const int status = openAndDieAt(path, step, /*saving=*/true);
        const bool finished = WIFEXITED(status);
        if (finished) ASSERT_EQ(WEXITSTATUS(status), 0);
        else ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        ConfigurationStore store(path);
        std::optional<std::int64_t> counter;
        ASSERT_NO_THROW(counter = storedCounter(store));
        ASSERT_TRUE(counter);
        EXPECT_TRUE(*counter == 5 || *counter == 6) << *counter;
        seen.insert(*counter);
        if (finished) {
            EXPECT_EQ(*counter, 6);
            break;
        }
    }
    // The save took several steps, each of which was cut, and the kills found both sides of it.
    EXPECT_GT(step, 5);
    EXPECT_EQ(seen, (std::set<std::int64_t>{5, 6}));
}

// Converting a store that kept its codings whole, killed at any step, leaves it as it was or
// converted: the next start opens it with every configuration as it was, byte for byte. (Each of
// the first steps, where the conversion starts, then every fifth: hundreds of steps write pages
// alike.)
TEST(StoreCrash, AConversionKilledAtAnyStepLosesNothing) {
    const std::filesystem::path fixture = std::string(KEYQUILT_TEST_DATA) + "/store/whole-codings-71f6a4a.sqlite";
    std::map<std::string, std::string> codings;
    {
        kq::test::RawDb raw(fixture);
        for (long long i = 0, rows = raw.integer("SELECT count(*) FROM configurations"); i < rows; ++i) {
            const std::string row = " FROM configurations ORDER BY id LIMIT 1 OFFSET " + std::to_string(i);
            codings[raw.text("SELECT id" + row)] = raw.text("SELECT coding" + row);
        }
    }
    ASSERT_EQ(codings.size(), 3u);
    int step = 1;
    for (;; step += step < 60 ? 1 : 5) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        ASSERT_LT(step, 5000) << "the child never finished";
        kq::test::TempDir dir;
        const auto path = dir / "configurations.sqlite";
        std::filesystem::copy_file(fixture, path);
        const int status = openAndDieAt(path, step);
        const bool finished = WIFEXITED(status);
        if (finished) ASSERT_EQ(WEXITSTATUS(status), 0);
        else ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        ConfigurationStore store(path);
        for (const auto& [id, coding] : codings)
            EXPECT_TRUE(store.loadCoding(*Uuid::parse(id)) == coding) << id; // texts too long to print
        EXPECT_EQ(kq::test::RawDb(path).integer("PRAGMA user_version"), 2);
        if (finished) break;
    }
    EXPECT_GT(step, 20);
}

INSTANTIATE_TEST_SUITE_P(Saves, StoreCrash, testing::Values(false, true), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "onTheStoresThread" : "onTheCallingThread";
});
