#pragma once

// A refused store is only ever read through a snapshot: a copy of its files in a private
// temporary folder, where SQLite may roll back a leftover journal or replay the log without
// touching the originals.

#include <filesystem>

namespace kq {

// A copy of a store's files in a private temporary folder, removed with the object.
class StoreSnapshot {
public:
    // Copies `store`, and its write-ahead log and journal when `withCompanions`. Throws
    // std::runtime_error, saying why, when the copy cannot be made, and StoreError (diskFull)
    // when it does not fit.
    StoreSnapshot(const std::filesystem::path& store, bool withCompanions);
    ~StoreSnapshot();
    StoreSnapshot(const StoreSnapshot&) = delete;
    StoreSnapshot& operator=(const StoreSnapshot&) = delete;

    const std::filesystem::path& path() const { return copy_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path copy_;
};

// Removes the snapshots of `store`'s kind left behind by processes that have ended (a kill leaves
// its snapshot behind); those of running processes stay.
void removeLeftSnapshots(const std::filesystem::path& store);

// The files SQLite keeps beside a store, in the order they are set aside.
std::filesystem::path storeCompanion(const std::filesystem::path& store, const char* suffix);
inline constexpr const char* storeCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

} // namespace kq
