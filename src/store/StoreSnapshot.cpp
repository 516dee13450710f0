#include "store/StoreSnapshot.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "store/StoreError.h"

namespace kq {

namespace fs = std::filesystem;

namespace {

// Where a snapshot may go: the temporary folder, else beside the store (the same file system,
// which had room for the store).
std::vector<fs::path> snapshotPlaces(const fs::path& store) {
    std::vector<fs::path> places;
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (!error) places.push_back(temporary);
    places.push_back(store.has_parent_path() ? store.parent_path() : fs::path("."));
    return places;
}

// A snapshot's folder carries the number of the process that made it, so one left behind by a
// process that ended (a kill, a crash) can be told from one in use.
constexpr std::string_view snapshotPrefix = ".keyquilt-snapshot-";

bool onDisk(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

} // namespace

fs::path storeCompanion(const fs::path& store, const char* suffix) {
    fs::path companion = store;
    companion += suffix;
    return companion;
}

void removeWithCompanions(const fs::path& store) {
    std::error_code ignored;
    fs::remove(store, ignored);
    for (const char* suffix : storeCompanionSuffixes) fs::remove(storeCompanion(store, suffix), ignored);
}

namespace {

// Why a copy stopped: the system's error, and whether it came from reading the file copied.
struct CopyFailure {
    int error;
    bool reading;
};

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes it and tells whether that worked (a file system may report a failed write only then).
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

using WriteCall = ssize_t (*)(int, const void*, size_t);

// The call SQLite's unix file layer writes the store with: a disk that refuses those writes (a test
// can make it, through the layer's replaceable system calls) refuses the snapshot's alike.
WriteCall storeWrite() {
    if (sqlite3_vfs* unix = sqlite3_vfs_find("unix"))
        if (const sqlite3_syscall_ptr call = unix->xGetSystemCall(unix, "write"))
            return reinterpret_cast<WriteCall>(call);
    return &::write;
}

// Copies `from` to the new file `to`, every byte of it, or throws CopyFailure: a read that fails, a
// write that fails or stops short, or a copy of another size than the file it was made from.
void copyWhole(const fs::path& from, const fs::path& to) {
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) throw CopyFailure{errno, true};
    struct stat source {};
    if (::fstat(in.get(), &source) != 0) throw CopyFailure{errno, true};
    Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) throw CopyFailure{errno, false};
    const WriteCall write = storeWrite();
    std::vector<char> buffer(std::size_t(1) << 20);
    std::uintmax_t copied = 0;
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw CopyFailure{errno, true};
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out.get(), buffer.data() + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) throw CopyFailure{errno, false};
            // Nothing written and no error: no room for a byte more.
            if (put == 0) throw CopyFailure{ENOSPC, false};
            done += put;
        }
        copied += std::uintmax_t(got);
    }
    struct stat made {};
    if (::fstat(out.get(), &made) != 0) throw CopyFailure{errno, false};
    if (!out.close()) throw CopyFailure{errno, false};
    if (copied != std::uintmax_t(source.st_size) || std::uintmax_t(made.st_size) != copied)
        throw CopyFailure{EIO, copied != std::uintmax_t(source.st_size)};
}

bool noRoom(int error) { return error == ENOSPC || error == EDQUOT; }

std::string quotedPath(const fs::path& path) { return "\"" + path.string() + "\""; }

} // namespace

std::string roomsWanted(const std::vector<StoreError::Room>& rooms) {
    std::string text;
    for (const StoreError::Room& room : rooms) {
        const std::uintmax_t megabytes = std::max<std::uintmax_t>((room.needed + 999'999) / 1'000'000, 1);
        text += (text.empty() ? "about " : " or about ") + std::to_string(megabytes) + " MB" +
                (text.empty() ? " of free space" : "") + " in " + quotedPath(room.folder);
    }
    return text;
}

StoreSnapshot::StoreSnapshot(const fs::path& store, bool withCompanions, const std::vector<fs::path>& passOver) {
    std::vector<fs::path> files{store};
    if (withCompanions)
        for (const char* suffix : {"-wal", "-journal"})
            if (onDisk(storeCompanion(store, suffix))) files.push_back(storeCompanion(store, suffix));
    std::uintmax_t bytes = 0;
    for (const fs::path& file : files) {
        std::error_code error;
        const auto size = fs::file_size(file, error);
        if (!error) bytes += size;
    }
    // SQLite keeps the log's index beside the copy, and may write to it as it reads it.
    needed_ = bytes + 1024 * 1024;

    std::string why = "no folder to copy it to";
    std::vector<fs::path> full; // the places that had no room for it
    for (const fs::path& place : snapshotPlaces(store)) {
        if (std::find(passOver.begin(), passOver.end(), place) != passOver.end()) continue;
        std::string pattern = (place / (std::string(snapshotPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) {
            why = std::error_code(errno, std::generic_category()).message();
            if (noRoom(errno)) full.push_back(place);
            continue;
        }
        folder_ = pattern;
        place_ = place;
        try {
            for (const fs::path& file : files) copyWhole(file, folder_ / file.filename());
            copy_ = folder_ / store.filename();
            return;
        } catch (const CopyFailure& failure) {
            if (noRoom(failure.error)) {
                full.push_back(place);
            } else {
                why = std::error_code(failure.error, std::generic_category()).message();
                // A file that cannot be read cannot be read from anywhere else either.
                if (failure.reading) {
                    std::error_code ignored;
                    fs::remove_all(folder_, ignored);
                    folder_.clear();
                    break;
                }
            }
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        folder_.clear();
    }
    if (!full.empty()) {
        std::vector<StoreError::Room> rooms;
        for (const fs::path& place : full) rooms.push_back({place, needed_});
        throw StoreError(rooms, "The configuration store " + quotedPath(store) +
                                    " could not be copied to be read: the disk is full. It needs " +
                                    roomsWanted(rooms) + ".");
    }
    throw std::runtime_error("The configuration store " + quotedPath(store) +
                             " could not be copied to be read: " + why + ".");
}

StoreSnapshot::~StoreSnapshot() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

void removeLeftSnapshots(const fs::path& store) {
    using namespace std::chrono_literals;
    for (const fs::path& place : snapshotPlaces(store)) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(place, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(snapshotPrefix, 0) != 0) continue;
            std::error_code ignored;
            if (!entry.is_directory(ignored) || entry.is_symlink(ignored)) continue;
            const std::string rest = name.substr(snapshotPrefix.size());
            const std::size_t dash = rest.find('-');
            bool ended = false;
            if (dash != std::string::npos && dash > 0 && rest.find_first_not_of("0123456789") == dash) {
                const long long pid = std::stoll(rest.substr(0, dash));
                ended = pid > 0 && pid <= std::numeric_limits<pid_t>::max() &&
                        ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
            } else {
                // Named before snapshots carried their process: one older than a day has no reader left.
                const auto written = fs::last_write_time(entry.path(), ignored);
                ended = !ignored && fs::file_time_type::clock::now() - written > 24h;
            }
            if (ended) fs::remove_all(entry.path(), ignored);
        }
    }
}

} // namespace kq
