#pragma once

// A store whose writes fail, and work again: the system answers every write with "no space left on
// device" (FullDisk.h), and SQLite reports what it reports for that. It also counts the bytes
// written, as the store's own measure of what a change costs, and the syncs to the disk.

#include <sqlite3.h>

#include <atomic>
#include <cstdint>

#include "FullDisk.h"

namespace kq::test {

// Becomes SQLite's default file layer while it lives (so open it before the store is opened), which
// counts what passes through it to the usual layer; while failing(), the disk refuses every write.
class FailingWrites {
public:
    FailingWrites() {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "keyquilt-failing-writes";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
        vfs_.pNext = nullptr;
        vfs_.pAppData = this;
        vfs_.xOpen = &FailingWrites::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FailingWrites() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

    void setFailing(bool failing) {
        failing_ = failing;
        if (failing) disk_.refuseEveryWrite();
        else disk_.makeRoom();
    }
    bool failing() const { return failing_; }
    // The disk itself, for a fault finer than every write refused.
    FullDisk& disk() { return disk_; }
    // Bytes written to every file of every store (database, log, journal) since construction.
    std::uint64_t bytesWritten() const { return written_; }
    // Syncs of any of those files since construction.
    int syncs() const { return syncs_; }

private:
    // Ours first, then the usual layer's own file structure.
    struct File {
        sqlite3_file base;
        FailingWrites* owner;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File* of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
    static sqlite3_file* real(sqlite3_file* file) { return of(file)->real(); }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<FailingWrites*>(vfs->pAppData);
        File* ours = of(file);
        ours->owner = self;
        const int rc = self->base_->xOpen(self->base_, name, ours->real(), flags, outFlags);
        // SQLite closes a file whose methods are set, even after a failed open.
        ours->base.pMethods = ours->real()->pMethods ? &methods : nullptr;
        return rc;
    }

    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        const int rc = real(file)->pMethods->xWrite(real(file), data, amount, offset);
        if (rc == SQLITE_OK) of(file)->owner->written_ += static_cast<std::uint64_t>(amount);
        return rc;
    }

    static int sync(sqlite3_file* file, int flags) {
        ++of(file)->owner->syncs_;
        return real(file)->pMethods->xSync(real(file), flags);
    }

    static inline const sqlite3_io_methods methods = {
        3,
        [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
        [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            return real(f)->pMethods->xRead(real(f), data, amount, offset);
        },
        &FailingWrites::write,
        [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
        &FailingWrites::sync,
        [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
        [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
        [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        },
        [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
        [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
        [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
            return real(f)->pMethods->xFetch(real(f), offset, amount, out);
        },
        [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
            return real(f)->pMethods->xUnfetch(real(f), offset, page);
        },
    };

    FullDisk disk_;
    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    // Stores may write on a thread of their own.
    std::atomic<bool> failing_ = false;
    std::atomic<std::uint64_t> written_ = 0;
    std::atomic<int> syncs_ = 0;
};

} // namespace kq::test
