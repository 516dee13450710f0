// A store file of any bytes, with a write-ahead log of any bytes beside it, as a start meets them:
// the store opens, or it is refused with a message and its files are left as they were. What a
// refused file still lists is read from a snapshot of it (and page by page, with the log over it),
// and only configurations that open are copied into a new store; the files themselves are never
// changed.
//
// The input is the file, then the log after the marker below; without the marker, no log.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"
#include "store/StoreRecovery.h"

using namespace kq;
namespace fs = std::filesystem;

namespace {

fs::path folder;

constexpr std::string_view logMarker = "KQ-WRITE-AHEAD-LOG:";

void removeFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietDiagnostics();
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    folder = base / ("keyquilt-store-file-" + std::to_string(getpid()));
    fs::create_directories(folder / "snapshots");
    // The snapshots go there too, in memory.
    setenv("TMPDIR", (folder / "snapshots").c_str(), 1);
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t marker = input.find(logMarker);
    const std::string_view bytes = input.substr(0, marker);
    const std::optional<std::string_view> logBytes =
        marker == std::string_view::npos ? std::nullopt : std::optional(input.substr(marker + logMarker.size()));
    const fs::path path = folder / "configurations.sqlite";
    const fs::path log = folder / "configurations.sqlite-wal";
    const fs::path fresh = folder / "fresh.sqlite";
    for (const fs::path& file : {path, fresh})
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(file.string() + suffix);
    const auto write = [](const fs::path& file, std::string_view content) {
        std::ofstream out(file, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    };
    write(path, bytes);
    if (logBytes) write(log, *logBytes);
    const auto unchanged = [&] { return contentOf(path) == bytes && (!logBytes || contentOf(log) == *logBytes); };

    try {
        ConfigurationStore store(path);
        return 0;
    } catch (const StoreError& error) {
        fuzz::check(*error.what() != '\0', "a refusal comes with a message");
    }
    fuzz::check(unchanged(), "a refused file is left as it was, with its log");

    DamagedStoreReader reader(path);
    fuzz::check(reader.listed() > 0 || !reader.problem().empty(), "a file that lists nothing says why");
    ConfigurationStore target(fresh);
    const RecoveredConfigurations copied = reader.copyInto(target);
    fuzz::check(copied.copied.size() + copied.lost.size() + copied.unreadable.size() == reader.listed(),
                "every listed row is copied or named");
    fuzz::check(unchanged(), "reading a refused file leaves it as it was, with its log");

    ConfigurationLibrary library(target);
    library.reload();
    fuzz::check(library.size() == copied.copied.size(), "the new store holds what was copied");
    for (const auto& entry : library.entries())
        fuzz::check(library.load(entry.id).configuration != nullptr, "what was copied opens");
    return 0;
}
