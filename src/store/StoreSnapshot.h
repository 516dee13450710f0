#pragma once

// A refused store is only ever read through a snapshot: a copy of its files in a private
// temporary folder, where SQLite may roll back a leftover journal or replay the log without
// touching the originals.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "store/StoreError.h"

namespace kq {

// A copy of a store's files in a private temporary folder, removed with the object.
class StoreSnapshot {
public:
    // Copies `store`, and its write-ahead log and journal when `withCompanions`, whole: a copy that
    // comes out shorter than its file is no snapshot. It is made in the temporary folder, else beside
    // the store, passing over the places in `passOver`. Throws std::runtime_error, saying why, when
    // the copy cannot be made (a file cannot be read, no place is left), and StoreError (diskFull,
    // with the room it needs in each place it tried) when it fits in none of them.
    StoreSnapshot(const std::filesystem::path& store, bool withCompanions,
                  const std::vector<std::filesystem::path>& passOver = {});
    ~StoreSnapshot();
    StoreSnapshot(const StoreSnapshot&) = delete;
    StoreSnapshot& operator=(const StoreSnapshot&) = delete;

    const std::filesystem::path& path() const { return copy_; }
    // Where the snapshot was made and about how much room it takes there, with what SQLite writes
    // beside it as it reads it: what a failure for want of room there asks for.
    StoreError::Room room() const { return {place_, needed_}; }

private:
    std::filesystem::path place_;
    std::filesystem::path folder_;
    std::filesystem::path copy_;
    std::uintmax_t needed_ = 0;
};

// What a full disk in `rooms` (places tried in turn) asks for: "about 5 MB of free space in "/tmp"
// or about 5 MB in "/home/…"".
std::string roomsWanted(const std::vector<StoreError::Room>& rooms);

// Removes the snapshots of `store`'s kind left behind by processes that have ended (a kill leaves
// its snapshot behind); those of running processes stay.
void removeLeftSnapshots(const std::filesystem::path& store);

// The files SQLite keeps beside a store, in the order they are set aside.
std::filesystem::path storeCompanion(const std::filesystem::path& store, const char* suffix);
inline constexpr const char* storeCompanionSuffixes[] = {"-wal", "-shm", "-journal"};
// Removes `store` and its companions, whichever are there.
void removeWithCompanions(const std::filesystem::path& store);

} // namespace kq
