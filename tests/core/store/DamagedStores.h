#pragma once

// Stores damaged the ways a disk, a crash or a person damages them, and locks held or left
// behind, for the tests of what a start makes of them. Each store holds five small
// configurations; "Charlie" carries a long custom JSON text so that pages of its coding can be
// found in the file.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "LibraryFixtures.h"
#include "StoreTestSupport.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"
#include "store/StoreLock.h"
#include "store/StoreRecoveryPages.h"

namespace kq::test {

inline const std::vector<std::string> kDamagedStoreNames = {"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
inline constexpr std::size_t kStorePage = 4096;
inline constexpr char kCharliePad = 'Z';

// Writes the five configurations into a new store at `path` and closes it; returns their ids in
// the order of kDamagedStoreNames.
inline std::vector<Uuid> writeFiveConfigurations(const std::filesystem::path& path) {
    ConfigurationStore store(path);
    ConfigurationLibrary library(store);
    std::vector<Uuid> ids;
    for (const std::string& name : kDamagedStoreNames) {
        auto configuration = smallConfiguration(name);
        if (name == "Charlie") {
            const auto key = configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).front();
            key->toDetail(SpecificCondition::condition0, Layer::layer0)
                ->setUserJSONEContent(R"({"to":[{"key_code":"a"}],"pad":")" + std::string(20'000, kCharliePad) + "\"}");
        }
        library.insert(configuration);
        ids.push_back(configuration->id());
    }
    return ids;
}

// Folds the log into the file (the older journal mode), so that pages can be damaged in place, and
// leaves the store marked open, as a crash leaves it: the next start checks every page.
inline void foldIntoFile(const std::filesystem::path& path, bool markOpen = true) {
    RawDb raw(path);
    if (markOpen) raw.exec("UPDATE store_session SET is_open = 1");
    raw.exec("PRAGMA journal_mode = DELETE");
}

// The first page after the first that holds nothing but `c` past its first four bytes (an
// overflow page of a coding made of it).
inline std::size_t pageFilledWith(const std::string& bytes, char c) {
    for (std::size_t page = 1; (page + 1) * kStorePage <= bytes.size(); ++page)
        if (bytes.compare(page * kStorePage + 4, kStorePage - 4, std::string(kStorePage - 4, c)) == 0) return page;
    return 0;
}

// One overflow page of Charlie's coding zeroed.
inline void zeroCharliesOverflowPage(const std::filesystem::path& path) {
    std::string bytes = readBytes(path);
    const std::size_t page = pageFilledWith(bytes, kCharliePad);
    if (page == 0) throw std::runtime_error("no page of Charlie's coding");
    std::fill(bytes.begin() + std::ptrdiff_t(page * kStorePage),
              bytes.begin() + std::ptrdiff_t((page + 1) * kStorePage), '\0');
    writeBytes(path, bytes);
}

// The entry of `id` in the index of ids changed (its last character), the page still well formed:
// looking `id` up finds nothing, though the table holds the row.
inline void damageIndexEntry(const std::filesystem::path& path, const Uuid& id) {
    std::size_t root = 0;
    {
        RawDb raw(path);
        root = std::size_t(
            raw.integer("SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'configurations'"));
    }
    std::string bytes = readBytes(path);
    const std::string key = id.text();
    const std::size_t at = bytes.find(key, (root - 1) * kStorePage);
    if (root == 0 || at == std::string::npos || at >= root * kStorePage) throw std::runtime_error("no index entry");
    bytes[at + key.size() - 1] = 'z';
    writeBytes(path, bytes);
}

inline void cutInHalf(const std::filesystem::path& path) {
    const std::string bytes = readBytes(path);
    writeBytes(path, bytes.substr(0, bytes.size() / 2 + 100));
}

// The first 32 bytes of the header overwritten: its name, page size, versions and fractions.
inline void damageHeader(const std::filesystem::path& path) {
    std::string bytes = readBytes(path);
    for (std::size_t i = 0; i < 32; ++i) bytes[i] = static_cast<char>(0xA5);
    writeBytes(path, bytes);
}

// A process killed in the middle of a save in the older journal mode, after it wrote pages into
// the file: the file is half the old save and half the new one, and the journal beside it holds
// what rolls it back.
inline void leaveHotJournal(const std::filesystem::path& path) {
    foldIntoFile(path, false);
    const pid_t child = fork();
    if (child == 0) {
        RawDb raw(path);
        raw.exec("PRAGMA cache_size = 2");
        raw.exec("BEGIN");
        raw.exec("UPDATE configurations SET name = 'Half saved', parts = '', rest = '{}'");
        for (int i = 0; i < 200; ++i)
            raw.exec("INSERT INTO configurations (id, name, saved_at, parts, rest) VALUES ('x" + std::to_string(i) +
                     "', 'junk', 0, '', '" + std::string(3000, 'j') + "')");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!std::filesystem::exists(path.string() + "-journal")) throw std::runtime_error("no journal was left");
}

// Another database's write-ahead log put beside the store (the store in WAL mode, closed).
inline void putForeignLog(const std::filesystem::path& path) {
    const std::filesystem::path other = path.parent_path() / "other.sqlite";
    {
        RawDb raw(other);
        raw.exec("PRAGMA journal_mode = WAL");
        raw.exec("PRAGMA wal_autocheckpoint = 0");
        raw.exec("CREATE TABLE recipes (title TEXT)");
        raw.exec("INSERT INTO recipes VALUES ('soup')");
        writeBytes(path.string() + "-wal", readBytes(other.string() + "-wal"));
    }
    std::filesystem::remove(other);
    std::filesystem::remove(other.string() + "-wal");
    std::filesystem::remove(other.string() + "-shm");
}

// Keyquilt killed while it had the store open: the log and its index stay beside it, and the store
// is marked open.
inline void leaveStoreOpen(const std::filesystem::path& path) {
    const pid_t child = fork();
    if (child == 0) {
        new ConfigurationStore(path); // never closed: the process ends as a kill ends it
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!std::filesystem::exists(path.string() + "-shm")) throw std::runtime_error("no index of the log was left");
}

// Keyquilt killed right after it saved `ids` (renamed to their names in capitals, as long as before,
// so each row keeps its pages): that save is only in the log, whose pages the file does not hold
// yet. Returns the new names.
inline std::vector<std::string> saveOnlyIntoLog(const std::filesystem::path& path, const std::vector<Uuid>& ids) {
    std::vector<std::string> names;
    {
        ConfigurationStore store(path);
        for (const auto& row : store.list())
            if (std::find(ids.begin(), ids.end(), row.id) != ids.end()) {
                std::string upper = row.name;
                for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
                names.push_back(upper);
            }
    }
    const pid_t child = fork();
    if (child == 0) {
        auto* store = new ConfigurationStore(path);
        for (const auto& row : store->list())
            if (std::find(ids.begin(), ids.end(), row.id) != ids.end()) {
                std::string upper = row.name;
                for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
                store->rename(row.id, upper, row.savedAt + std::chrono::seconds(1));
            }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return names;
}

// Keyquilt killed right after a save that renamed `id` (to its name in capitals) and left the
// schema unreadable in the log: SQLite reads the store only without its log, whose save is newer.
inline void leaveNewerSaveInAnUnreadableLog(const std::filesystem::path& path, const Uuid& id) {
    const pid_t child = fork();
    if (child == 0) {
        auto* raw = new RawDb(path); // never closed: the process ends as a kill ends it
        raw->exec("UPDATE configurations SET name = upper(name), saved_at = saved_at + 1000 WHERE id = '" + id.text() +
                  "'");
        raw->exec("PRAGMA writable_schema = ON");
        raw->exec("UPDATE sqlite_schema SET sql = 'CREATE TABLE view_states (' WHERE name = 'view_states'");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

// The pages the commits of the store's log hold, as SQLite would read them from it.
inline std::set<std::uint32_t> pagesInLog(const std::filesystem::path& path) {
    std::set<std::uint32_t> pages;
    if (const auto commits = StorePageWalk::readCommits(path.string() + "-wal"))
        for (const auto& [page, offset] : commits->frames) pages.insert(page);
    return pages;
}

inline void makeNewer(const std::filesystem::path& path) {
    RawDb raw(path);
    raw.exec("PRAGMA user_version = " + std::to_string(ConfigurationStore::schemaVersion + 1));
}

// The bytes of a store and of the files beside it, by suffix ("" for the store itself).
inline std::map<std::string, std::string> storeBytes(const std::filesystem::path& path) {
    std::map<std::string, std::string> files;
    for (const char* suffix : {"", "-wal", "-journal"})
        if (std::filesystem::exists(path.string() + suffix)) files[suffix] = readBytes(path.string() + suffix);
    return files;
}

// The number of a process that has ended.
inline pid_t endedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// A child process that holds the store's lock until it is killed.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& store) {
        int ready[2];
        if (pipe(ready) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            StoreLock lock(store);
            lock.acquire();
            const char done = 1;
            if (write(ready[1], &done, 1) != 1) _exit(1);
            for (;;) pause();
        }
        close(ready[1]);
        char done = 0;
        held_ = read(ready[0], &done, 1) == 1;
        close(ready[0]);
    }
    ~LockHolder() {
        if (pid_ > 0) kill();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool held() const { return held_; }
    pid_t pid() const { return pid_; }
    // Ends it the way a crash does: nothing of it runs to let go of the lock.
    void kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

} // namespace kq::test
