#include "store/StoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "store/ConfigurationStore.h"

namespace kq {
namespace {

std::string inQuotes(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

std::string errorText(int error) { return std::error_code(error, std::generic_category()).message(); }

// The process number at the start of a lock file, if it holds one.
std::optional<long long> ownerIn(int fd) {
    char text[24] = {};
    const ssize_t read = ::pread(fd, text, sizeof text - 1, 0);
    long long owner = 0;
    ssize_t at = 0;
    for (; at < read && at < 18 && text[at] >= '0' && text[at] <= '9'; ++at) owner = owner * 10 + (text[at] - '0');
    if (at == 0 || owner <= 0) return std::nullopt;
    return owner;
}

// Whether `path` still names the file open as `fd` (its owner may have removed it meanwhile).
bool stillNamed(int fd, const std::filesystem::path& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

[[noreturn]] void cannotMake(const std::filesystem::path& path, int error) {
    if (error == EACCES || error == EPERM || error == EROFS)
        throw StoreError(StoreError::Kind::cannotOpen,
                         "The folder " + inQuotes(path.parent_path()) + " cannot be written (" + errorText(error) +
                             "): Keyquilt keeps its configurations and their lock file there.");
    throw StoreError(StoreError::Kind::cannotOpen,
                     "The lock file " + inQuotes(path) + " could not be made: " + errorText(error) + ".");
}

} // namespace

std::filesystem::path StoreLock::lockPathFor(const std::filesystem::path& storePath) {
    std::filesystem::path lock = storePath;
    lock += ".lock";
    return lock;
}

StoreLock::StoreLock(const std::filesystem::path& storePath) : path_(lockPathFor(storePath)) {}

StoreLock::~StoreLock() {
    if (fd_ < 0) return;
    // Removed while it is still held, so that no one takes the lock of a file on its way out.
    if (stillNamed(fd_, path_)) ::unlink(path_.c_str());
    ::close(fd_);
}

void StoreLock::acquire() {
    if (fd_ >= 0) return;
    // A few rounds: the file may be removed or replaced by its owner between opening and locking.
    for (int round = 0; round < 16; ++round) {
        bool writable = true;
        int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int error = errno;
            // A lock file this user may not write (one left by another user) can still be locked
            // for reading, which tells whether its owner runs.
            if (error == EACCES || error == EPERM || error == EROFS) fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat status {};
            if (fd < 0 && error != EROFS && ::stat(path_.c_str(), &status) == 0) {
                // One of this user's own that cannot even be read is made readable again; one of
                // another user's cannot be looked into at all.
                if (status.st_uid == ::geteuid() && ::chmod(path_.c_str(), 0644) == 0) continue;
                throw StoreError(StoreError::Kind::cannotOpen,
                                 "The lock file " + inQuotes(path_) + " cannot be opened (" + errorText(error) +
                                     "): it belongs to another user. Remove it when no Keyquilt runs on these "
                                     "configurations.");
            }
            if (fd < 0) cannotMake(path_, error);
            writable = false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK && !stillNamed(fd, path_)) {
                ::close(fd);
                continue;
            }
            const std::optional<long long> owner = ownerIn(fd);
            ::close(fd);
            if (error != EWOULDBLOCK)
                throw StoreError(StoreError::Kind::cannotOpen, "The lock file " + inQuotes(path_) +
                                                                   " could not be locked: " + errorText(error) + ".");
            throw StoreInUse("Keyquilt is already running" +
                                 (owner ? " (process " + std::to_string(*owner) + ")" : std::string()) +
                                 " and keeps the configurations at " + inQuotes(path_.parent_path()) + ".",
                             owner);
        }
        if (!stillNamed(fd, path_)) {
            ::close(fd);
            continue;
        }
        if (!writable) {
            // Nobody holds it, but this process cannot write its number into it: a new file
            // takes its place.
            const int removed = ::unlink(path_.c_str());
            const int error = errno;
            ::close(fd);
            if (removed != 0) cannotMake(path_, error);
            continue;
        }
        // The number is only for the message of a second Keyquilt: the lock holds without it (on
        // a full disk, say), and it is written once there is room (nameOwner).
        fd_ = fd;
        nameOwner();
        return;
    }
    throw StoreError(StoreError::Kind::cannotOpen,
                     "The lock file " + inQuotes(path_) + " kept changing while Keyquilt tried to take it.");
}

void StoreLock::nameOwner() {
    if (fd_ < 0 || named_) return;
    const std::string owner = std::to_string(::getpid()) + "\n";
    named_ = ::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, owner.data(), owner.size(), 0) == ssize_t(owner.size());
    // A number cut short would name another process.
    if (!named_) {
        [[maybe_unused]] const int emptied = ::ftruncate(fd_, 0);
    }
}

} // namespace kq
