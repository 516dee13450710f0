#include "store/StoreSnapshot.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "store/ConfigurationStore.h"

namespace kq {

namespace fs = std::filesystem;

namespace {

// Where a snapshot may go: the temporary folder, else beside the store (the same file system,
// which had room for the store).
std::vector<fs::path> snapshotPlaces(const fs::path& store) {
    std::vector<fs::path> places;
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (!error) places.push_back(temporary);
    places.push_back(store.has_parent_path() ? store.parent_path() : fs::path("."));
    return places;
}

// A snapshot's folder carries the number of the process that made it, so one left behind by a
// process that ended (a kill, a crash) can be told from one in use.
constexpr std::string_view snapshotPrefix = ".keyquilt-snapshot-";

bool onDisk(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

} // namespace

fs::path storeCompanion(const fs::path& store, const char* suffix) {
    fs::path companion = store;
    companion += suffix;
    return companion;
}

StoreSnapshot::StoreSnapshot(const fs::path& store, bool withCompanions) {
    std::string why = "no folder to copy it to";
    bool noRoom = false;
    for (const fs::path& place : snapshotPlaces(store)) {
        std::string pattern = (place / (std::string(snapshotPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) {
            why = std::error_code(errno, std::generic_category()).message();
            noRoom = noRoom || errno == ENOSPC || errno == EDQUOT;
            continue;
        }
        folder_ = pattern;
        copy_ = folder_ / store.filename();
        std::error_code error;
        fs::copy_file(store, copy_, error);
        if (withCompanions) {
            for (const char* suffix : {"-wal", "-journal"}) {
                const fs::path from = storeCompanion(store, suffix);
                if (!error && onDisk(from)) fs::copy_file(from, storeCompanion(copy_, suffix), error);
            }
        }
        // Copies of a read-only store are read-only too; SQLite writes to them as it recovers them.
        for (const auto& entry : fs::directory_iterator(folder_, error))
            if (!error) fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
        if (!error) return;
        why = error.message();
        noRoom = noRoom || error == std::errc::no_space_on_device || error.value() == EDQUOT;
        fs::remove_all(folder_, error);
    }
    folder_.clear();
    if (noRoom)
        throw StoreError(StoreError::Kind::diskFull, "The configuration store \"" + store.string() +
                                                         "\" could not be copied to be read: the disk is full.");
    throw std::runtime_error("The configuration store \"" + store.string() + "\" could not be copied to be read: " + why +
                             ".");
}

StoreSnapshot::~StoreSnapshot() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

void removeLeftSnapshots(const fs::path& store) {
    using namespace std::chrono_literals;
    for (const fs::path& place : snapshotPlaces(store)) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(place, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(snapshotPrefix, 0) != 0) continue;
            std::error_code ignored;
            if (!entry.is_directory(ignored) || entry.is_symlink(ignored)) continue;
            const std::string rest = name.substr(snapshotPrefix.size());
            const std::size_t dash = rest.find('-');
            bool ended = false;
            if (dash != std::string::npos && dash > 0 && rest.find_first_not_of("0123456789") == dash) {
                const long long pid = std::stoll(rest.substr(0, dash));
                ended = pid > 0 && pid <= std::numeric_limits<pid_t>::max() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
                        errno == ESRCH;
            } else {
                // Named before snapshots carried their process: one older than a day has no reader left.
                const auto written = fs::last_write_time(entry.path(), ignored);
                ended = !ignored && fs::file_time_type::clock::now() - written > 24h;
            }
            if (ended) fs::remove_all(entry.path(), ignored);
        }
    }
}

} // namespace kq
