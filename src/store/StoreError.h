#pragma once

// What a store refuses or fails with: a kind that says what the caller may do next, a line for
// people, and for a full disk the folder that lacked room and about how much a retry needs there.
// A header of its own, so that the store and its snapshots both throw it without including each
// other.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kq {

class StoreError : public std::runtime_error {
public:
    enum class Kind {
        cannotOpen,      // missing permission, a folder, a lock held elsewhere, ...
        readOnly,        // a sound store that this process may not write
        notADatabase,    // the file is not a SQLite database (or is encrypted)
        corrupt,         // the integrity check failed or SQLite reported corruption
        foreignDatabase, // a SQLite database, but not a configuration store
        newerSchema,     // written by a newer version; this version must not change it
        writeFailed,     // a write did not happen (I/O error, busy); nothing changed
        diskFull,        // a write did not fit on the disk; nothing changed, and nothing is damaged
        readFailed,      // a read failed after the store was open
    };

    // For a full disk: the folder whose disk had no room, and about how much free room what failed
    // needs there.
    struct Room {
        std::filesystem::path folder;
        std::uintmax_t needed = 0;
    };

    // `message` is one line for people; `details` holds what SQLite said at length, if anything.
    StoreError(Kind kind, std::string message, std::string details = {})
        : std::runtime_error(message), kind_(kind), details_(std::move(details)) {}
    StoreError(Room room, std::string message)
        : std::runtime_error(message), kind_(Kind::diskFull), room_(room), rooms_{std::move(room)} {}
    // A full disk where what failed could have been done in any of several places (`rooms`, the
    // first one tried first), each of which had too little room.
    StoreError(std::vector<Room> rooms, std::string message)
        : std::runtime_error(message), kind_(Kind::diskFull), rooms_(std::move(rooms)) {
        if (!rooms_.empty()) room_ = rooms_.front();
    }
    Kind kind() const { return kind_; }
    const std::string& details() const { return details_; }
    // Where room is missing and how much, when it is known (only for diskFull).
    const std::optional<Room>& room() const { return room_; }
    // Every place where room would do, each with what it needs there; room() is the first.
    const std::vector<Room>& rooms() const { return rooms_; }

private:
    Kind kind_;
    std::string details_;
    std::optional<Room> room_;
    std::vector<Room> rooms_;
};

} // namespace kq
