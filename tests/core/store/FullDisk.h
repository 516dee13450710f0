#pragma once

// A disk that fills up as a real one does, for the store's files: while a FullDisk lives, the system
// calls SQLite's unix file layer writes with (which the store's snapshots are written with too) are
// replaced, so that they answer ENOSPC as the system would, and SQLite and the store report whatever
// they report for that answer: SQLITE_FULL for the database and its log, an I/O error whose system
// error is ENOSPC for the shared-memory index, a short copy for a snapshot. A quota that is used up
// is met the same way, with EDQUOT (answerWith).
//
// A file made longer by ftruncate takes no room until it is written, as on a real disk, so only the
// writes (write, pwrite, pwrite64) and fallocate are refused.

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kq::test {

// Which of a store's files a write goes to.
enum class StoreFile { any, main, wal, shm, journal };

class FullDisk {
public:
    // Only files under `folder` meet the full disk (every file when it is empty); the others are
    // written as usual.
    explicit FullDisk(std::filesystem::path folder = {}) : folder_(std::move(folder)) {
        std::lock_guard lock(globalMutex());
        if (active()) throw std::logic_error("one FullDisk at a time");
        vfs_ = sqlite3_vfs_find("unix");
        if (!vfs_) throw std::runtime_error("no unix file layer");
        real().write = reinterpret_cast<WriteCall>(vfs_->xGetSystemCall(vfs_, "write"));
        real().pwrite = reinterpret_cast<PwriteCall>(vfs_->xGetSystemCall(vfs_, "pwrite"));
        real().pwrite64 = reinterpret_cast<PwriteCall>(vfs_->xGetSystemCall(vfs_, "pwrite64"));
        real().fallocate = reinterpret_cast<FallocateCall>(vfs_->xGetSystemCall(vfs_, "fallocate"));
        real().open = reinterpret_cast<OpenCall>(vfs_->xGetSystemCall(vfs_, "open"));
        active() = this;
        if (real().write) vfs_->xSetSystemCall(vfs_, "write", reinterpret_cast<sqlite3_syscall_ptr>(&FullDisk::write));
        if (real().pwrite)
            vfs_->xSetSystemCall(vfs_, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&FullDisk::pwrite));
        if (real().pwrite64)
            vfs_->xSetSystemCall(vfs_, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&FullDisk::pwrite64));
        if (real().fallocate)
            vfs_->xSetSystemCall(vfs_, "fallocate", reinterpret_cast<sqlite3_syscall_ptr>(&FullDisk::fallocate));
        if (real().open) vfs_->xSetSystemCall(vfs_, "open", reinterpret_cast<sqlite3_syscall_ptr>(&FullDisk::open));
    }
    ~FullDisk() {
        std::lock_guard lock(globalMutex());
        for (const char* call : {"write", "pwrite", "pwrite64", "fallocate", "open"})
            vfs_->xSetSystemCall(vfs_, call, nullptr);
        active() = nullptr;
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Full to the last byte of a disk that writes nothing in place (as a copy-on-write file system
    // does): every write is refused, also one into room a file already has.
    void refuseEveryWrite() {
        std::lock_guard lock(mutex_);
        mode_ = Mode::everyWrite;
    }
    // Full as most disks are: a write into room a file already has goes through, one that makes a
    // file longer is refused. (Needs a folder.)
    void fill() { leaveRoom(0); }
    // `bytes` of room left on the disk: the files under the folder may take that much more than they
    // take now, and what a file gives up (cut short, removed) is room again. The write that passes it
    // writes what still fits (a short write, as the system's), and the next one is refused.
    void leaveRoom(std::uintmax_t bytes) {
        const std::uintmax_t taken = takenUnder(folder_);
        std::lock_guard lock(mutex_);
        mode_ = Mode::room;
        limit_ = taken + bytes;
    }
    // No file of `kind` may grow past `bytes`, whatever room the disk has: a large save does not fit
    // in the log while small ones do.
    void capFile(StoreFile kind, std::uintmax_t bytes) {
        std::lock_guard lock(mutex_);
        mode_ = Mode::cap;
        kind_ = kind;
        limit_ = bytes;
    }
    // Full from the `n`-th write (1: the next) to a file of `kind` on: that write and every write
    // after it that makes a file longer are refused.
    void fillAtWrite(StoreFile kind, int n) {
        std::lock_guard lock(mutex_);
        mode_ = Mode::atWrite;
        kind_ = kind;
        countdown_ = n;
    }
    // What the system answers a refused write with: ENOSPC (the disk is full, the default) or
    // EDQUOT (the user's quota is used up); 0 for a file system that writes nothing and says no
    // error (the write returns 0, as some network and user-space file systems do).
    void answerWith(int error) {
        std::lock_guard lock(mutex_);
        error_ = error;
    }
    // No file of `kind` can be made any more (the disk has no free inode or block for it): making
    // one is answered with the error of answerWith(); files there already open as usual.
    void refuseNewFiles(StoreFile kind) {
        std::lock_guard lock(mutex_);
        newFilesRefused_ = kind;
    }
    // Room again, as much as is asked for.
    void makeRoom() {
        std::lock_guard lock(mutex_);
        mode_ = Mode::roomy;
        newFilesRefused_.reset();
    }

    // How many writes were refused, in all.
    int refusals() const {
        std::lock_guard lock(mutex_);
        return refusals_;
    }
    // How many writes were refused to files of `kind`.
    int refusalsOf(StoreFile kind) const {
        std::lock_guard lock(mutex_);
        return kind == StoreFile::any ? refusals_ : refusalsOf_[int(kind)];
    }

private:
    using WriteCall = ssize_t (*)(int, const void*, size_t);
    using PwriteCall = ssize_t (*)(int, const void*, size_t, off_t);
    using FallocateCall = int (*)(int, off_t, off_t);
    using OpenCall = int (*)(const char*, int, int);
    struct RealCalls {
        OpenCall open = nullptr;
        WriteCall write = nullptr;
        PwriteCall pwrite = nullptr;
        PwriteCall pwrite64 = nullptr;
        FallocateCall fallocate = nullptr;
    };
    enum class Mode { roomy, everyWrite, room, cap, atWrite };

    static std::mutex& globalMutex() {
        static std::mutex mutex;
        return mutex;
    }
    static FullDisk*& active() {
        static FullDisk* disk = nullptr;
        return disk;
    }
    static RealCalls& real() {
        static RealCalls calls;
        return calls;
    }

    static std::string pathOf(int fd) {
        char buffer[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
        if (length < 0) return {};
        return std::string(buffer, std::size_t(length));
    }
    static StoreFile kindOf(const std::string& path) {
        const auto endsWith = [&](const char* suffix) {
            const std::string_view tail(suffix);
            return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (endsWith("-wal")) return StoreFile::wal;
        if (endsWith("-shm")) return StoreFile::shm;
        if (endsWith("-journal")) return StoreFile::journal;
        return StoreFile::main;
    }

    // The bytes the files under `folder` take.
    static std::uintmax_t takenUnder(const std::filesystem::path& folder) {
        std::uintmax_t taken = 0;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            std::error_code ignored;
            if (it->is_regular_file(ignored)) taken += it->file_size(ignored);
        }
        return taken;
    }

    // How many of `bytes` written at `offset` may be written: all of them, fewer (a short write) or
    // none (-1 with errno ENOSPC).
    ssize_t allowed(int fd, std::size_t bytes, std::optional<off_t> offset) {
        const std::string path = pathOf(fd);
        if (!folder_.empty()) {
            const std::string under = folder_.string() + "/";
            if (path.compare(0, under.size(), under) != 0) return ssize_t(bytes);
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0) return ssize_t(bytes);
        const off_t at = offset ? *offset : ::lseek(fd, 0, SEEK_CUR);
        const std::uintmax_t end = std::uintmax_t(std::max<off_t>(at, 0)) + bytes;
        const std::uintmax_t size = std::uintmax_t(status.st_size);
        const std::uintmax_t growth = end > size ? end - size : 0;
        const StoreFile kind = kindOf(path);
        const auto fitting = [&](std::uintmax_t room) -> ssize_t {
            if (growth <= room) return ssize_t(bytes);
            // What fits: the part inside the file, and as much past its end as there is room for.
            return ssize_t(bytes - growth + room);
        };

        std::lock_guard lock(mutex_);
        ssize_t may = ssize_t(bytes);
        switch (mode_) {
        case Mode::roomy: break;
        case Mode::everyWrite: may = 0; break;
        case Mode::atWrite:
            if (countdown_ > 0 && (kind_ == StoreFile::any || kind_ == kind) && --countdown_ == 0) may = 0;
            else if (countdown_ == 0 && growth > 0) may = 0;
            break;
        case Mode::room: {
            const std::uintmax_t taken = takenUnder(folder_);
            may = fitting(limit_ > taken ? limit_ - taken : 0);
            break;
        }
        case Mode::cap:
            if (kind_ == StoreFile::any || kind_ == kind) may = fitting(limit_ > size ? limit_ - size : 0);
            break;
        }
        if (may > 0 || bytes == 0) return may;
        ++refusals_;
        ++refusalsOf_[int(kind)];
        if (error_ == 0) return 0;
        errno = error_;
        return -1;
    }

    static ssize_t write(int fd, const void* data, size_t bytes) {
        const ssize_t may = active()->allowed(fd, bytes, std::nullopt);
        return may < 0 ? may : real().write(fd, data, std::size_t(may));
    }
    static ssize_t pwrite(int fd, const void* data, size_t bytes, off_t offset) {
        const ssize_t may = active()->allowed(fd, bytes, offset);
        return may < 0 ? may : real().pwrite(fd, data, std::size_t(may), offset);
    }
    static ssize_t pwrite64(int fd, const void* data, size_t bytes, off_t offset) {
        const ssize_t may = active()->allowed(fd, bytes, offset);
        return may < 0 ? may : real().pwrite64(fd, data, std::size_t(may), offset);
    }
    static int open(const char* path, int flags, int mode) {
        if ((flags & O_CREAT) && active()->refusesToMake(path)) return -1;
        return real().open(path, flags, mode);
    }
    bool refusesToMake(const char* path) {
        std::error_code missing;
        if (std::filesystem::exists(path, missing)) return false;
        const std::string made = std::filesystem::absolute(path, missing).string();
        if (!folder_.empty() && made.compare(0, folder_.string().size() + 1, folder_.string() + "/") != 0) return false;
        std::lock_guard lock(mutex_);
        if (!newFilesRefused_ || (*newFilesRefused_ != StoreFile::any && *newFilesRefused_ != kindOf(made)))
            return false;
        ++refusals_;
        ++refusalsOf_[int(kindOf(made))];
        errno = error_;
        return true;
    }
    static int fallocate(int fd, off_t offset, off_t length) {
        // posix_fallocate gives its error back rather than setting errno.
        const ssize_t may = active()->allowed(fd, std::size_t(length), offset);
        if (may < off_t(length)) return may < 0 ? errno : ENOSPC;
        return real().fallocate(fd, offset, length);
    }

    std::filesystem::path folder_;
    sqlite3_vfs* vfs_ = nullptr;
    // Stores write on a thread of their own.
    mutable std::mutex mutex_;
    Mode mode_ = Mode::roomy;
    std::uintmax_t limit_ = 0;
    StoreFile kind_ = StoreFile::any;
    int countdown_ = 0;
    int error_ = ENOSPC;
    std::optional<StoreFile> newFilesRefused_;
    int refusals_ = 0;
    int refusalsOf_[5] = {};
};

} // namespace kq::test
