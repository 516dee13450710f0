#pragma once

// One process owns the store: it holds an advisory lock on a file beside it
// ("configurations.sqlite.lock") for as long as it runs, so a second Keyquilt on the same store
// stops before it opens the store instead of overwriting the first one's saves. The system lets go
// of the lock when the process ends however it ends (a crash, a kill, a power cut), so a lock file
// left behind, whatever it holds (nothing, garbage, the number of a process long gone), never keeps
// anyone out. The owner writes its process number into the file, for the message of a second one.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace kq {

// Another running process holds the store's lock.
class StoreInUse : public std::runtime_error {
public:
    StoreInUse(const std::string& message, std::optional<long long> owner)
        : std::runtime_error(message), owner_(owner) {}
    // The process number the owner wrote into the lock file, when it could be read.
    std::optional<long long> owner() const { return owner_; }

private:
    std::optional<long long> owner_;
};

class StoreLock {
public:
    explicit StoreLock(const std::filesystem::path& storePath);
    // Releases the lock; the lock file is removed.
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Takes the lock. Throws StoreInUse when another running process holds it, and StoreError
    // (cannotOpen) when the lock cannot be taken for another reason (a folder that cannot be
    // written, a file system without locks), saying which.
    void acquire();
    bool isLocked() const { return fd_ >= 0; }
    // Writes this process's number into the lock file where taking the lock could not (a full
    // disk): called once the store is open, after room was made.
    void nameOwner();

    static std::filesystem::path lockPathFor(const std::filesystem::path& storePath);

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool named_ = false; // the file holds this process's number
};

} // namespace kq
