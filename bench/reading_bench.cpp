// Reading configurations, side by side with nlohmann's parse of the same bytes in the same run:
// opening the largest stored configuration (cold against cold), reading and writing its file, and
// reading a file whose bulk lies in a member that nothing uses. Time and peak resident memory, at
// 1x and 4x the keys, so that growth shows too.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "LargestConfiguration.h"
#include "QuietDiagnostics.h"
#include "store/ConfigurationFile.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

using namespace kq;

namespace {

// A size from /proc/self/status, in MiB.
double statusMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = field;
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0;
}

// Milliseconds of one cold run of `work`: what earlier runs freed is given back to the system
// first, so every run starts from the same heap and pays its own page faults.
double coldMs(const std::function<void()>& work) {
    malloc_trim(0);
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

// The peak resident memory, in MiB above what the process held before, that `work` takes: run in a
// child whose high-water mark is reset first.
double peakMB(const std::function<void()>& work) {
    int channel[2];
    if (pipe(channel) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        malloc_trim(0);
        if (FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear);
            std::fclose(clear);
        }
        const double before = statusMB("VmRSS:");
        work();
        const double peak = statusMB("VmHWM:") - before;
        (void)!write(channel[1], &peak, sizeof peak);
        _exit(0);
    }
    close(channel[1]);
    double peak = -1;
    if (read(channel[0], &peak, sizeof peak) != sizeof peak) peak = -1;
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return peak;
}

class ScratchFolder {
public:
    ScratchFolder() : path_(std::filesystem::temp_directory_path() / ("keyquilt-reading-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace

// Budget: opening the largest configuration from the store (its row read, decoded, its key texts
// kept) at most 1.0x nlohmann's parse of the row's bytes into nlohmann::json, both cold; at 4x the
// keys, time and peak memory at most 4.4x the 1x figures (compare the two rows).
static void BM_OpenLargestFromStore(benchmark::State& state) {
    QuietDiagnostics quiet;
    ScratchFolder folder;
    ConfigurationStore store(folder.path() / "configurations.sqlite");
    std::string coding;
    Uuid id;
    {
        auto built = bench::largestConfiguration(static_cast<int>(state.range(0)));
        id = built->id();
        coding = ConfigurationLibrary::encode(*built);
    }
    store.insert(id, "Largest", coding);
    auto open = [&] {
        ConfigurationLibrary library(store);
        library.reload();
        if (!library.load(id).configuration) std::abort();
    };
    auto parse = [&] {
        auto stored = store.loadCoding(id);
        auto json = nlohmann::json::parse(*stored);
        benchmark::DoNotOptimize(json);
    };
    double openMs = 0, parseMs = 0;
    for (auto _ : state) {
        openMs += coldMs(open);
        parseMs += coldMs(parse);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["storedMB"] = static_cast<double>(coding.size()) / 1e6;
    state.counters["openMs"] = openMs / n;
    state.counters["parseMs"] = parseMs / n;
    state.counters["xParse"] = openMs / parseMs; // budget: <= 1.0
    state.counters["openPeakMiB"] = peakMB(open);
    state.counters["parsePeakMiB"] = peakMB(parse);
}
BENCHMARK(BM_OpenLargestFromStore)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5);

// Budget: reading the largest configuration file and writing it again at most 1.2x nlohmann's
// parse and dump of the same bytes, at 1x and 4x the keys.
static void BM_FileDecodeEncodeAgainstParseDump(benchmark::State& state) {
    QuietDiagnostics quiet;
    const std::string text = bench::largestConfiguration(static_cast<int>(state.range(0)))->toJson().dump();
    auto ours = [&] {
        const auto read = decodeConfigurationFile(text);
        if (!read) std::abort();
        const auto written = encodeConfigurationFile(*read.configuration);
        benchmark::DoNotOptimize(written.bytes.data());
    };
    auto reference = [&] {
        const std::string written = nlohmann::json::parse(text).dump();
        benchmark::DoNotOptimize(written.data());
    };
    double oursMs = 0, referenceMs = 0;
    for (auto _ : state) {
        oursMs += coldMs(ours);
        referenceMs += coldMs(reference);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fileMB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["decodeEncodeMs"] = oursMs / n;
    state.counters["parseDumpMs"] = referenceMs / n;
    state.counters["xParseDump"] = oursMs / referenceMs; // budget: <= 1.2
}
BENCHMARK(BM_FileDecodeEncodeAgainstParseDump)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5);

// Budget: a 60 MiB file whose bulk is an array of empty objects in a member that nothing reads,
// at the top level, in the selection, in a combo or in a macro step (the argument): peak resident at
// most 3x the file, time at most 1.0x nlohmann's parse of it, wherever the member stands.
static void BM_ReadFileWithUnusedBulk(benchmark::State& state) {
    QuietDiagnostics quiet;
    Json json = bench::largestConfiguration()->toJson();
    const char* place = "top level";
    switch (state.range(0)) {
    case 0: json["unused"] = "@"; break;
    case 1:
        json["selections"]["unused"] = "@";
        place = "selection";
        break;
    case 2:
        json["comboCollection"]["condition0"]["layer0"]["_collection"][0]["unused"] = "@";
        place = "combo";
        break;
    default:
        json["macroCollection"]["_collection"][0]["toDetailCollection"]["_collection"][0]["unused"] = "@";
        place = "macro step";
        break;
    }
    std::string text = json.dump();
    json = Json();
    const std::size_t size = 60u * 1024u * 1024u;
    std::string bulk = "[";
    bulk.reserve(size);
    while (bulk.size() + text.size() < size) bulk += "{},";
    bulk.back() = ']';
    text.replace(text.find("\"@\""), 3, bulk);
    bulk = {};
    auto ours = [&] {
        const auto read = decodeConfigurationFile(text);
        if (!read) std::abort();
    };
    auto reference = [&] {
        auto parsed = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(parsed);
    };
    double oursMs = 0, referenceMs = 0;
    for (auto _ : state) {
        oursMs += coldMs(ours);
        referenceMs += coldMs(reference);
    }
    const double n = static_cast<double>(state.iterations());
    const double fileMB = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.SetLabel(place);
    state.counters["fileMiB"] = fileMB;
    state.counters["readMs"] = oursMs / n;
    state.counters["parseMs"] = referenceMs / n;
    state.counters["xParse"] = oursMs / referenceMs; // budget: <= 1.0
    const double peak = peakMB(ours);
    state.counters["readPeakMiB"] = peak;
    state.counters["xFile"] = peak / fileMB; // budget: <= 3
}
BENCHMARK(BM_ReadFileWithUnusedBulk)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);
