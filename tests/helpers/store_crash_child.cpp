// Saves one configuration over and over until it is killed; the store's crash test runs it. Each
// save, numbered by a counter, edits the configuration as CrashCoding.h says and is written as the
// editor saves an edit (the parts it changed); after each committed save the counter is written to
// standard output as one line.
//
// Usage: store_crash_child STORE-PATH [--writer]
//        store_crash_child STORE-PATH --die-at N
//        store_crash_child STORE-PATH --save-and-die-at N
//
// With --writer each save runs on the store's thread, as the editor's autosave does.
//
// With --die-at the child only opens the store (making it when there is none, converting one that
// kept its codings whole) and closes it, and kills itself just before its N-th call through
// SQLite's unix layer that changes a file: an open that may create one, a write, a truncation, a
// removal. It writes "open" once the store is open and ends by itself when it makes fewer such
// calls than N. With --save-and-die-at it opens the store and the configuration first, then counts
// the calls of one more save and of closing the store.

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>


#include "CrashCoding.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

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

// Counts the calls that change a file from now on, dying at the `n`-th.
bool countCalls(int n) {
    callsLeft = n;
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    if (!vfs) return false;
    replace(vfs, "open", real.open, &countedOpen);
    replace(vfs, "write", real.write, &countedWrite);
    replace(vfs, "pwrite", real.pwrite, &countedPwrite);
    replace(vfs, "pwrite64", real.pwrite64, &countedPwrite64);
    replace(vfs, "ftruncate", real.ftruncate, &countedFtruncate);
    replace(vfs, "unlink", real.unlink, &countedUnlink);
    replace(vfs, "fallocate", real.fallocate, &countedFallocate);
    return true;
}

// Opens the store and closes it, dying at the `n`-th call that changes a file.
int openAndDieAt(const char* path, int n) {
    if (!countCalls(n)) return 1;
    {
        kq::ConfigurationStore store(path);
        std::fputs("open\n", stdout);
        std::fflush(stdout);
    }
    return 0;
}

// The configuration of the store at `path`, stored first when it holds none; its counter in
// `counter`.
std::shared_ptr<kq::Configuration> opened(kq::ConfigurationLibrary& library, std::int64_t& counter) {
    library.reload();
    if (!library.indexOf(kq::crash_test::rowId())) library.insert(kq::crash_test::makeConfiguration());
    const auto loaded = library.load(kq::crash_test::rowId());
    if (!loaded.configuration) throw std::runtime_error(loaded.error);
    counter = kq::crash_test::checkedCounter(*loaded.configuration);
    return loaded.configuration;
}

// Opens the store and its configuration, and saves one more edit and closes the store, dying at
// the `n`-th call of those that changes a file.
int saveAndDieAt(const char* path, int n) {
    {
        kq::ConfigurationStore store(path);
        kq::ConfigurationLibrary library(store);
        std::int64_t counter = 0;
        const auto configuration = opened(library, counter);
        kq::crash_test::edit(*configuration, counter + 1);
        if (!countCalls(n)) return 1;
        if (!library.save(kq::crash_test::rowId())) return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 4 && (std::string(argv[2]) == "--die-at" || std::string(argv[2]) == "--save-and-die-at")) {
        try {
            const int n = std::atoi(argv[3]);
            return std::string(argv[2]) == "--die-at" ? openAndDieAt(argv[1], n) : saveAndDieAt(argv[1], n);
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
        kq::ConfigurationLibrary library(store); // after the store: its writer ends first
        std::int64_t counter = 0;
        const auto configuration = opened(library, counter);
        // Bounded, in case nobody ever kills it; a vanished parent ends it through the pipe.
        for (int i = 0; i < 100'000; ++i) {
            ++counter;
            kq::crash_test::edit(*configuration, counter);
            bool written = false;
            if (onWriter) {
                std::optional<std::string> error;
                library.saveInBackground(kq::crash_test::rowId(), [&](const auto& outcome) {
                    written = outcome.written;
                    error = outcome.error;
                });
                library.finishSaves();
                if (error) throw std::runtime_error(*error);
            } else {
                written = library.save(kq::crash_test::rowId());
            }
            if (!written) {
                std::fprintf(stderr, "store_crash_child: nothing was written\n");
                return 1;
            }
            const std::string line = std::to_string(counter) + "\n";
            if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "store_crash_child: %s\n", error.what());
        return 1;
    }
    return 0;
}
