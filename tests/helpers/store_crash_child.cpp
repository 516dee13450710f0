// Saves one configuration row over and over until it is killed; the store's crash test runs it.
// Each coding holds a counter, a payload derived from it and the payload's checksum; after each
// committed save the counter is written to standard output as one line.
//
// Usage: store_crash_child STORE-PATH [--writer]
//        store_crash_child STORE-PATH --die-at N
//
// With --writer each save runs on the store's thread, as the editor's autosave does, where a large
// save hands SQLite a block written beforehand for its copy of the row.
//
// With --die-at the child only opens the store (making it when there is none) and closes it, and
// kills itself just before its N-th call through SQLite's unix layer that changes a file: an open
// that may create one, a write, a truncation, a removal. It writes "open" once the store is open
// and ends by itself when it makes fewer such calls than N.

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "store/ConfigurationStore.h"
#include "store/RowBlock.h"
#include "store/StoreWriter.h"
#include "CrashCoding.h"

namespace {

int callsLeft = 0;

void countCall() {
    if (--callsLeft == 0) raise(SIGKILL);
}

struct RealCalls {
    int (*open)(const char*, int, int) = nullptr;
    ssize_t (*write)(int, const void*, size_t) = nullptr;
    ssize_t (*pwrite)(int, const void*, size_t, off_t) = nullptr;
    ssize_t (*pwrite64)(int, const void*, size_t, off_t) = nullptr;
    int (*ftruncate)(int, off_t) = nullptr;
    int (*unlink)(const char*) = nullptr;
    int (*fallocate)(int, off_t, off_t) = nullptr;
} real;

int countedOpen(const char* path, int flags, int mode) {
    if (flags & O_CREAT) countCall();
    return real.open(path, flags, mode);
}
ssize_t countedWrite(int fd, const void* data, size_t bytes) {
    countCall();
    return real.write(fd, data, bytes);
}
ssize_t countedPwrite(int fd, const void* data, size_t bytes, off_t at) {
    countCall();
    return real.pwrite(fd, data, bytes, at);
}
ssize_t countedPwrite64(int fd, const void* data, size_t bytes, off_t at) {
    countCall();
    return real.pwrite64(fd, data, bytes, at);
}
int countedFtruncate(int fd, off_t size) {
    countCall();
    return real.ftruncate(fd, size);
}
int countedUnlink(const char* path) {
    countCall();
    return real.unlink(path);
}
int countedFallocate(int fd, off_t at, off_t bytes) {
    countCall();
    return real.fallocate(fd, at, bytes);
}

template <typename Call>
void replace(sqlite3_vfs* vfs, const char* name, Call& keep, Call counted) {
    keep = reinterpret_cast<Call>(vfs->xGetSystemCall(vfs, name));
    if (keep) vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(counted));
}

// Opens the store and closes it, dying at the `n`-th call that changes a file.
int openAndDieAt(const char* path, int n) {
    callsLeft = n;
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    if (!vfs) return 1;
    replace(vfs, "open", real.open, &countedOpen);
    replace(vfs, "write", real.write, &countedWrite);
    replace(vfs, "pwrite", real.pwrite, &countedPwrite);
    replace(vfs, "pwrite64", real.pwrite64, &countedPwrite64);
    replace(vfs, "ftruncate", real.ftruncate, &countedFtruncate);
    replace(vfs, "unlink", real.unlink, &countedUnlink);
    replace(vfs, "fallocate", real.fallocate, &countedFallocate);
    {
        kq::ConfigurationStore store(path);
        std::fputs("open\n", stdout);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 4 && std::string(argv[2]) == "--die-at") {
        try {
            return openAndDieAt(argv[1], std::atoi(argv[3]));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "store_crash_child: %s\n", error.what());
            return 1;
        }
    }
    const bool onWriter = argc == 3 && std::string(argv[2]) == "--writer";
    if (argc != 2 && !onWriter) {
        std::fprintf(stderr, "usage: store_crash_child STORE-PATH [--writer]\n");
        return 2;
    }
    try {
        kq::ConfigurationStore store(argv[1]);
        kq::StoreWriter writer; // after the store: ends, running what it holds, before the store
        const kq::Uuid id = kq::crash_test::rowId();
        std::int64_t counter = 0;
        bool exists = false;
        if (const auto coding = store.loadCoding(id)) {
            counter = kq::crash_test::checkedCounter(*coding);
            exists = true;
        }
        // Bounded, in case nobody ever kills it; a vanished parent ends it through the pipe.
        for (int i = 0; i < 100'000; ++i) {
            ++counter;
            const std::string coding = kq::crash_test::coding(counter);
            const std::string name = kq::crash_test::name(counter);
            bool written = false;
            if (onWriter) {
                const std::size_t blocksBefore = kq::RowBlock::blocksTaken();
                writer.post([&] { written = exists ? store.save(id, name, coding) : store.insert(id, name, coding); });
                writer.idle();
                // A large save must have gone through the block, or this run kills nothing new.
                if (exists && coding.size() > 2 * kq::RowBlock::chunk && kq::RowBlock::blocksTaken() == blocksBefore) {
                    std::fprintf(stderr, "store_crash_child: the save took no block\n");
                    return 1;
                }
            } else {
                written = exists ? store.save(id, name, coding) : store.insert(id, name, coding);
            }
            if (!written) {
                std::fprintf(stderr, "store_crash_child: row missing\n");
                return 1;
            }
            exists = true;
            const std::string line = std::to_string(counter) + "\n";
            if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "store_crash_child: %s\n", error.what());
        return 1;
    }
    return 0;
}
