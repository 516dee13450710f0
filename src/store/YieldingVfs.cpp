/*
 * Registers with SQLite a file layer that forwards to the default one, giving way to other work
 * before the slow operations on the database and its write-ahead log. SQLite calls vfsOpen with
 * one block of memory per file, in which a File stands in front of the wrapped layer's own
 * structure. The method table chosen there leads later calls to the file functions, which find the
 * wrapped file behind ours and pass the call on. The layer's own functions reach the wrapped layer
 * through pAppData.
 */
#include "store/YieldingVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "store/StoreWriter.h"

namespace kq {

// SQLite keeps a pointer to vfs, not a copy, and vfs.zName points into name, so neither may move
// or change while the layer is registered.
struct YieldingVfs::Layer {
    sqlite3_vfs vfs{};
    std::string name;
    // Stays false when there is no default layer or SQLite refuses the registration; name() then
    // gives null and the destructor unregisters nothing.
    bool registered = false;
};

namespace {

// The constructor puts the wrapped layer in pAppData. A forwarded call must also pass that layer
// as its first argument, as its functions expect their own structure there.
sqlite3_vfs* baseOf(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// Ours first, then the wrapped layer's own file structure.
struct File {
    // Must stay first: the sqlite3_file pointer that SQLite holds is then also a pointer to the
    // File.
    sqlite3_file base;
    bool yields; // the store's file or its log (not a temporary file)
    // With a File of 16 bytes, the wrapped file starts at byte 16 of the same block. This holds
    // only for a File in the memory SQLite allocated by szOsFile, not for one made on its own.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
// The wrapped structure begins at sizeof(File), so that size has to keep the alignment its
// pointers and 64-bit integers need.
static_assert(sizeof(File) % alignof(sqlite3_int64) == 0 && sizeof(File) % alignof(void*) == 0);

File* of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
sqlite3_file* real(sqlite3_file* file) { return of(file)->real(); }
// Needs a wrapped file whose methods are set; vfsOpen gives our file a table only in that case.
const sqlite3_io_methods& methodsOf(sqlite3_file* file) { return *real(file)->pMethods; }

void stepAside(sqlite3_file* file) {
    if (of(file)->yields) StoreWriter::stepAsideHere();
}

// Only the wrapped file has something to release; the memory of both belongs to SQLite.
int fileClose(sqlite3_file* file) { return methodsOf(file).xClose(real(file)); }

int fileRead(sqlite3_file* file, void* into, int amount, sqlite3_int64 offset) {
    stepAside(file);
    return methodsOf(file).xRead(real(file), into, amount, offset);
}

int fileWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    stepAside(file);
    return methodsOf(file).xWrite(real(file), data, amount, offset);
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    stepAside(file);
    return methodsOf(file).xTruncate(real(file), size);
}

int fileSync(sqlite3_file* file, int flags) {
    stepAside(file);
    return methodsOf(file).xSync(real(file), flags);
}

// From here on the file functions do not step aside: size, lock, control, shared-memory and
// mapping calls go straight through.
int fileSize(sqlite3_file* file, sqlite3_int64* size) { return methodsOf(file).xFileSize(real(file), size); }
int fileLock(sqlite3_file* file, int level) { return methodsOf(file).xLock(real(file), level); }
int fileUnlock(sqlite3_file* file, int level) { return methodsOf(file).xUnlock(real(file), level); }
int fileCheckReservedLock(sqlite3_file* file, int* out) { return methodsOf(file).xCheckReservedLock(real(file), out); }
int fileControl(sqlite3_file* file, int op, void* arg) { return methodsOf(file).xFileControl(real(file), op, arg); }
int fileSectorSize(sqlite3_file* file) { return methodsOf(file).xSectorSize(real(file)); }
int fileDeviceCharacteristics(sqlite3_file* file) { return methodsOf(file).xDeviceCharacteristics(real(file)); }

int fileShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return methodsOf(file).xShmMap(real(file), region, size, extend, out);
}
int fileShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return methodsOf(file).xShmLock(real(file), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* file) { methodsOf(file).xShmBarrier(real(file)); }
int fileShmUnmap(sqlite3_file* file, int deleteFlag) { return methodsOf(file).xShmUnmap(real(file), deleteFlag); }

int fileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return methodsOf(file).xFetch(real(file), offset, amount, out);
}
int fileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return methodsOf(file).xUnfetch(real(file), offset, page);
}

// The same methods as the wrapped file has: SQLite looks at a file's version to tell what it can.
constexpr sqlite3_io_methods methodsOfVersion(int version) {
    // The six null places are the shared-memory methods of version 2 and the mapping methods of
    // version 3. SQLite does not call them on a file that reports a lower version.
    sqlite3_io_methods methods{version,
                               &fileClose,
                               &fileRead,
                               &fileWrite,
                               &fileTruncate,
                               &fileSync,
                               &fileSize,
                               &fileLock,
                               &fileUnlock,
                               &fileCheckReservedLock,
                               &fileControl,
                               &fileSectorSize,
                               &fileDeviceCharacteristics,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr};
    if (version >= 2) {
        methods.xShmMap = &fileShmMap;
        methods.xShmLock = &fileShmLock;
        methods.xShmBarrier = &fileShmBarrier;
        methods.xShmUnmap = &fileShmUnmap;
    }
    if (version >= 3) {
        methods.xFetch = &fileFetch;
        methods.xUnfetch = &fileUnfetch;
    }
    return methods;
}

// SQLite keeps only a pointer to a file's methods, so the tables last as long as the process and
// are shared by the open files.
constexpr sqlite3_io_methods methodsByVersion[] = {methodsOfVersion(1), methodsOfVersion(2), methodsOfVersion(3)};

int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* base = baseOf(vfs);
    File* ours = of(file);
    // The flags name the kind of file: a rollback journal, for instance, has neither of these two
    // bits and so never yields.
    ours->yields = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) != 0;
    // The name goes on as the same pointer, because SQLite keeps a database's URI parameters in
    // the memory behind it.
    const int rc = base->xOpen(base, name, ours->real(), flags, outFlags);
    // SQLite closes a file whose methods are set, even after a failed open.
    const sqlite3_io_methods* methods = ours->real()->pMethods;
    // Version 2 takes the table at index 1. A version above 3 is cut to 3, the last one whose
    // methods are forwarded here.
    ours->base.pMethods = methods ? &methodsByVersion[std::clamp(methods->iVersion, 1, 3) - 1] : nullptr;
    return rc;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return baseOf(vfs)->xDelete(baseOf(vfs), name, syncDir);
}
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return baseOf(vfs)->xAccess(baseOf(vfs), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return baseOf(vfs)->xFullPathname(baseOf(vfs), name, size, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) { return baseOf(vfs)->xDlOpen(baseOf(vfs), name); }
void vfsDlError(sqlite3_vfs* vfs, int size, char* out) { baseOf(vfs)->xDlError(baseOf(vfs), size, out); }
// Returns a function pointer, in the form SQLite declares for xDlSym.
void (*vfsDlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
    return baseOf(vfs)->xDlSym(baseOf(vfs), library, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* library) { baseOf(vfs)->xDlClose(baseOf(vfs), library); }
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) { return baseOf(vfs)->xRandomness(baseOf(vfs), size, out); }
int vfsSleep(sqlite3_vfs* vfs, int microseconds) { return baseOf(vfs)->xSleep(baseOf(vfs), microseconds); }
int vfsCurrentTime(sqlite3_vfs* vfs, double* out) { return baseOf(vfs)->xCurrentTime(baseOf(vfs), out); }
// What the system said about the last failure: how a full disk is told.
int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return baseOf(vfs)->xGetLastError ? baseOf(vfs)->xGetLastError(baseOf(vfs), size, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return baseOf(vfs)->xCurrentTimeInt64(baseOf(vfs), out);
}
int vfsSetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call) {
    return baseOf(vfs)->xSetSystemCall(baseOf(vfs), name, call);
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs* vfs, const char* name) {
    return baseOf(vfs)->xGetSystemCall(baseOf(vfs), name);
}
const char* vfsNextSystemCall(sqlite3_vfs* vfs, const char* name) {
    return baseOf(vfs)->xNextSystemCall(baseOf(vfs), name);
}

// Gives wrappers alive at the same time different names, since SQLite finds a layer by its name;
// atomic, so that this also holds across threads.
std::atomic<unsigned> layersMade = 0;

} // namespace

YieldingVfs::YieldingVfs() : layer_(std::make_unique<Layer>()) {
    // A null name asks for the default layer and initialises SQLite first if needed.
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base) return; // SQLite could not start: opening says so
    // Must be final before zName takes its c_str() below.
    layer_->name = "keyquilt-yielding-" + std::to_string(++layersMade);
    sqlite3_vfs& vfs = layer_->vfs;
    // Claims no more than the wrapped layer has: over a version 2 layer the system-call members
    // stay null, and SQLite does not look for them.
    vfs.iVersion = std::min(base->iVersion, 3);
    // SQLite allocates this much per file: 16 bytes of ours and 120 of the wrapped layer, say,
    // make 136. With less, the wrapped xOpen would write past the block.
    vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
    vfs.mxPathname = base->mxPathname;
    vfs.zName = layer_->name.c_str();
    vfs.pAppData = base;
    vfs.xOpen = &vfsOpen;
    vfs.xDelete = &vfsDelete;
    vfs.xAccess = &vfsAccess;
    vfs.xFullPathname = &vfsFullPathname;
    vfs.xDlOpen = &vfsDlOpen;
    vfs.xDlError = &vfsDlError;
    vfs.xDlSym = &vfsDlSym;
    vfs.xDlClose = &vfsDlClose;
    vfs.xRandomness = &vfsRandomness;
    vfs.xSleep = &vfsSleep;
    vfs.xCurrentTime = &vfsCurrentTime;
    vfs.xGetLastError = &vfsGetLastError;
    if (vfs.iVersion >= 2) vfs.xCurrentTimeInt64 = &vfsCurrentTimeInt64;
    if (vfs.iVersion >= 3) {
        vfs.xSetSystemCall = &vfsSetSystemCall;
        vfs.xGetSystemCall = &vfsGetSystemCall;
        vfs.xNextSystemCall = &vfsNextSystemCall;
    }
    // The 0 leaves the default layer as it is: only connections that ask for this name come
    // through here, and a wrapper made later does not wrap this one.
    layer_->registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
}

YieldingVfs::~YieldingVfs() {
    if (layer_->registered) sqlite3_vfs_unregister(&layer_->vfs);
}

// Without it (SQLite refused it), a connection is opened on the default layer, and does not yield.
const char* YieldingVfs::name() const { return layer_->registered ? layer_->name.c_str() : nullptr; }

} // namespace kq
