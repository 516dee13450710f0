#include "store/StoreSnapshot.h"

#include <stdlib.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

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
    for (const fs::path& place : snapshotPlaces(store)) {
        std::string pattern = (place / ".keyquilt-snapshot-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            why = std::error_code(errno, std::generic_category()).message();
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
        fs::remove_all(folder_, error);
    }
    folder_.clear();
    throw std::runtime_error("The configuration store \"" + store.string() + "\" could not be copied to be read: " + why +
                             ".");
}

StoreSnapshot::~StoreSnapshot() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

} // namespace kq
