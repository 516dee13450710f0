#pragma once

// One process owns the store: a lock file beside it ("configurations.sqlite.lock") is held for as
// long as Keyquilt runs, so a second Keyquilt on the same store stops before it opens the store
// instead of overwriting the first one's saves. A lock left behind by a Keyquilt that crashed
// names a process that no longer runs, and is taken over.

#include <QLockFile>
#include <QString>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace kq {

// Another running process holds the store's lock.
class StoreInUse : public std::runtime_error {
public:
    explicit StoreInUse(const std::string& message) : std::runtime_error(message) {}
};

class StoreLock {
public:
    explicit StoreLock(const std::filesystem::path& storePath);
    // Releases the lock (the lock file is removed).
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Takes the lock. Throws StoreInUse when another running process holds it, and StoreError
    // (cannotOpen) when the lock file cannot be made.
    void acquire();
    bool isLocked() const { return lock_.isLocked(); }

    static std::filesystem::path lockPathFor(const std::filesystem::path& storePath);

private:
    std::filesystem::path path_;
    QLockFile lock_;
};

} // namespace kq
