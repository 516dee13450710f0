// Kills a process that is saving into the store at random moments and checks after every kill
// that the store opens, is intact, and still holds the last save that was reported as done.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "../../helpers/CrashCoding.h"
#include "StoreTestSupport.h"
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

} // namespace

// Saves on the calling thread, and on the store's thread as autosave makes them, where a large save
// hands SQLite a block of its own making for its copy of the row.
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
        const auto coding = store.loadCoding(crash_test::rowId());
        if (floor == 0 && !coding) continue;
        ASSERT_TRUE(coding) << "the row vanished after counter " << floor;
        std::int64_t counter = 0;
        ASSERT_NO_THROW(counter = crash_test::checkedCounter(*coding));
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

// A child that dies at a given step of its first start, and how it ended.
int openAndDieAt(const std::filesystem::path& store, int step) {
    const std::string program = KEYQUILT_STORE_CRASH_CHILD;
    const std::string where = store.string();
    const std::string at = std::to_string(step);
    char flag[] = "--die-at";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(where.c_str()), flag,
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
            EXPECT_TRUE(store.insert(crash_test::rowId(), "after", crash_test::coding(1)));
        } catch (const StoreError& error) {
            ADD_FAILURE() << "refused: " << error.what();
            continue;
        }
        EXPECT_EQ(dir.entries(), std::set<std::string>{"configurations.sqlite"});
    }
    // The store's making takes several steps, each of which was cut.
    EXPECT_GT(step, 5);
}

INSTANTIATE_TEST_SUITE_P(Saves, StoreCrash, testing::Values(false, true), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "onTheStoresThread" : "onTheCallingThread";
});
