// Reading configurations, side by side with nlohmann's parse of the same bytes in the same run:
// opening the largest stored configuration (cold against cold), its growth with the number of keys,
// reading and writing its file, and reading a file whose bulk lies in a member that nothing uses.
// Times are taken in fresh processes (FreshProcess.h), each with what it reads made ready first
// (the store opened, the file's bytes read), and ratios per iteration, between runs made next to
// each other, reported as their median with the quartiles around it, so that a busy machine moves
// both sides of a ratio alike.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "FreshProcess.h"
#include "LargestConfiguration.h"
#include "QuietDiagnostics.h"
#include "model/Diagnostics.h"
#include "store/ConfigurationFileCoding.h"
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

namespace {

// A store holding the largest configuration at each scale.
class GrowthStore {
public:
    explicit GrowthStore(std::span<const int> scales) : path_(folder_.path() / "configurations.sqlite") {
        ConfigurationStore store(path_);
        for (const int scale : scales) {
            auto built = bench::largestConfiguration(scale);
            const std::string coding = ConfigurationLibrary::encode(*built);
            store.insert(built->id(), "Largest " + std::to_string(scale), coding);
            ids_.push_back(built->id());
            sizes_.push_back(coding.size());
        }
    }
    std::size_t size(std::size_t at) const { return sizes_[at]; }

    // Opening configuration `at` as the window does (the library's list read, the row read and
    // decoded, its key texts kept), in a fresh process with the store open.
    bench::FreshWork open(std::size_t at) const { return {"open-stored", {path_.string(), ids_[at].text()}}; }
    // nlohmann's parse of the row's bytes, read from the store as opening reads them.
    bench::FreshWork parse(std::size_t at) const { return {"parse-stored", {path_.string(), ids_[at].text()}}; }
    // The peak resident memory of the open, in this process.
    double openPeakMB(std::size_t at) const {
        ConfigurationStore store(path_);
        return peakMB([&] {
            ConfigurationLibrary library(store);
            library.reload();
            if (!library.load(ids_[at]).configuration) std::abort();
        });
    }
    double parsePeakMB(std::size_t at) const {
        ConfigurationStore store(path_);
        return peakMB([&] { benchmark::DoNotOptimize(nlohmann::json::parse(*store.loadCoding(ids_[at]))); });
    }

private:
    ScratchFolder folder_;
    std::filesystem::path path_;
    std::vector<Uuid> ids_;
    std::vector<std::size_t> sizes_;
};

// The children: the store is opened before the work is timed.
struct StoredRow {
    std::shared_ptr<ConfigurationStore> store;
    Uuid id;
    explicit StoredRow(const std::vector<std::string>& arguments)
        : store(std::make_shared<ConfigurationStore>(arguments.at(0))), id(*Uuid::parse(arguments.at(1))) {
        setDiagnosticStream(nullptr);
    }
};
const bool kOpenStoredChild = bench::registerChild("open-stored", [](const std::vector<std::string>& arguments) {
    const StoredRow row(arguments);
    return std::function<void()>([row] {
        ConfigurationLibrary library(*row.store);
        library.reload();
        if (!library.load(row.id).configuration) throw std::runtime_error("the configuration did not open");
    });
});
const bool kParseStoredChild = bench::registerChild("parse-stored", [](const std::vector<std::string>& arguments) {
    const StoredRow row(arguments);
    return std::function<void()>([row] {
        auto stored = row.store->loadCoding(row.id);
        if (!stored) throw std::runtime_error("no row");
        auto json = nlohmann::json::parse(*stored);
        benchmark::DoNotOptimize(json);
    });
});

// A file's bytes, read before the work is timed.
std::shared_ptr<const std::string> fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    auto bytes = std::make_shared<std::string>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (bytes->empty()) throw std::runtime_error("no file " + path);
    return bytes;
}
const bool kDecodeEncodeChild = bench::registerChild("decode-encode", [](const std::vector<std::string>& arguments) {
    setDiagnosticStream(nullptr);
    auto text = fileBytes(arguments.at(0));
    return std::function<void()>([text] {
        const auto read = decodeConfigurationFile(*text);
        if (!read) throw std::runtime_error("the file did not decode");
        const auto written = encodeConfigurationFile(*read.configuration);
        benchmark::DoNotOptimize(written.bytes.data());
    });
});
const bool kParseDumpChild = bench::registerChild("parse-dump", [](const std::vector<std::string>& arguments) {
    auto text = fileBytes(arguments.at(0));
    return std::function<void()>([text] {
        const std::string written = nlohmann::json::parse(*text).dump();
        benchmark::DoNotOptimize(written.data());
    });
});

} // namespace

// Budget (DESIGN.md): opening the largest configuration from the store (its row read, decoded, its
// key texts kept) at most 0.7x nlohmann's parse of the row's bytes into nlohmann::json, cold
// against cold (xParse): each in a fresh process with the store open, alternately. The same ratio
// from outside, whole processes less those stopped before the work, is xParseOutside;
// xParseAgreement is the one over the other (DESIGN.md: within 10 %).
static void BM_OpenLargestFromStore(benchmark::State& state) {
    QuietDiagnostics quiet;
    constexpr std::array kScales{1};
    const GrowthStore stores(kScales);
    bench::FreshWork open = stores.open(0), parse = stores.parse(0);
    const std::vector<double> ratio = bench::pairedRatios(state, open, parse);
    if (state.error_occurred()) return;
    state.counters["storedMB"] = static_cast<double>(stores.size(0)) / 1e6;
    bench::reportSpread(state, "openMs", open.workMs());
    bench::reportSpread(state, "parseMs", parse.workMs());
    bench::reportSpread(state, "xParse", ratio); // budget: <= 0.7
    bench::reportOutside(state, "xParse", open, parse);
    state.counters["openPeakMiB"] = stores.openPeakMB(0);
    state.counters["parsePeakMiB"] = stores.parsePeakMB(0);
}
BENCHMARK(BM_OpenLargestFromStore)->Unit(benchmark::kMillisecond)->Iterations(11);

// Budget (DESIGN.md): time and memory of the open linear in the configuration's size, here at 2x
// and 4x the keys (exactly 732 and 1,464 keys against 366) at most 2.2x and 4.4x the 1x figures. The three opens
// of an iteration run next to each other, each in a fresh process, in an order that turns from
// one iteration to the next, and the ratios are taken within the iteration.
static void BM_OpenGrowth(benchmark::State& state) {
    QuietDiagnostics quiet;
    constexpr std::array kScales{1, 2, 4};
    const GrowthStore stores(kScales);
    std::array<bench::FreshWork, kScales.size()> opens{stores.open(0), stores.open(1), stores.open(2)};
    std::array<double, kScales.size()> ms{};
    std::vector<double> x2, x4;
    std::size_t first = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kScales.size(); ++i) {
            const std::size_t at = (first + i) % kScales.size();
            ms[at] = opens[at].run();
        }
        first = (first + 1) % kScales.size();
        if (*std::min_element(ms.begin(), ms.end()) < 0) {
            state.SkipWithError("a child failed");
            return;
        }
        x2.push_back(ms[1] / ms[0]);
        x4.push_back(ms[2] / ms[0]);
    }
    state.counters["storedMB1x"] = static_cast<double>(stores.size(0)) / 1e6;
    state.counters["storedMB4x"] = static_cast<double>(stores.size(2)) / 1e6;
    bench::reportSpread(state, "x2Time", x2); // budget: <= 2.2
    bench::reportSpread(state, "x4Time", x4); // budget: <= 4.4
    bench::reportOutside(state, "x4Time", opens[2], opens[0]);
    std::array<double, kScales.size()> peak{};
    for (std::size_t at = 0; at < kScales.size(); ++at) peak[at] = stores.openPeakMB(at);
    state.counters["peakMiB1x"] = peak[0];
    state.counters["x2Peak"] = peak[1] / peak[0]; // budget: <= 2.2
    state.counters["x4Peak"] = peak[2] / peak[0]; // budget: <= 4.4
}
BENCHMARK(BM_OpenGrowth)->Unit(benchmark::kMillisecond)->Iterations(9);

// Budget (DESIGN.md): reading the largest configuration file and writing it again with the
// application's own coding (decodeConfigurationFile, encodeConfigurationFile) at most 1.2x
// nlohmann's parse and dump of the same bytes into nlohmann::json, at 1x and 4x the keys
// (xParseDump), each in a fresh process with the file's bytes read, alternately; xParseDumpOutside
// and xParseDumpAgreement as for the open.
static void BM_FileDecodeEncodeAgainstParseDump(benchmark::State& state) {
    QuietDiagnostics quiet;
    ScratchFolder folder;
    const std::filesystem::path file = folder.path() / "largest.json";
    const std::string text = bench::largestConfiguration(static_cast<int>(state.range(0)))->toJson().dump();
    std::ofstream(file, std::ios::binary) << text;
    bench::FreshWork ours("decode-encode", {file.string()}), reference("parse-dump", {file.string()});
    const std::vector<double> ratio = bench::pairedRatios(state, ours, reference);
    if (state.error_occurred()) return;
    state.counters["fileMB"] = static_cast<double>(text.size()) / 1e6;
    bench::reportSpread(state, "decodeEncodeMs", ours.workMs());
    bench::reportSpread(state, "parseDumpMs", reference.workMs());
    bench::reportSpread(state, "xParseDump", ratio); // budget: <= 1.2
    bench::reportOutside(state, "xParseDump", ours, reference);
}
BENCHMARK(BM_FileDecodeEncodeAgainstParseDump)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(7);

// Budget: any file at most 3x its size in peak resident memory (xFile), the file's own bytes
// counted. Here a 60 MiB file whose bulk is one member that nothing reads (the first argument: at
// the top level, in the selection, in a combo or in a macro step) and is one string, an array of
// empty objects or an object of many members (the second argument). Its time is shown beside
// nlohmann's parse of the same bytes, both in this process (the file is made here).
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
    std::string bulk;
    bulk.reserve(size);
    const char* kind = "string";
    switch (state.range(1)) {
    case 0:
        bulk = "\"";
        while (bulk.size() + text.size() < size - 1) bulk += "unused text ";
        bulk += '"';
        break;
    case 1:
        kind = "array";
        bulk = "[";
        while (bulk.size() + text.size() < size) bulk += "{},";
        bulk.back() = ']';
        break;
    default:
        kind = "object";
        bulk = "{";
        for (std::size_t member = 0; bulk.size() + text.size() < size; ++member)
            bulk += "\"m" + std::to_string(member) + "\":\"unused text\",";
        bulk.back() = '}';
        break;
    }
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
    std::vector<double> oursMs, referenceMs, ratio;
    for (auto _ : state) {
        oursMs.push_back(coldMs(ours));
        referenceMs.push_back(coldMs(reference));
        ratio.push_back(oursMs.back() / referenceMs.back());
    }
    const double fileMB = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.SetLabel(std::string(place) + ", " + kind);
    state.counters["fileMiB"] = fileMB;
    bench::reportSpread(state, "readMs", oursMs);
    bench::reportSpread(state, "parseMs", referenceMs);
    bench::reportSpread(state, "xParse", ratio);
    // The file's own bytes are in memory while it is read: they count with what the read adds.
    const double peak = peakMB(ours) + fileMB;
    state.counters["readPeakMiB"] = peak;
    state.counters["xFile"] = peak / fileMB; // budget: <= 3
}
BENCHMARK(BM_ReadFileWithUnusedBulk)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Budget: any file at most 3x its size in peak resident memory (xFile), the file's own bytes
// counted, refused files included. Here 60 MiB of nesting, refused at the reader's depth limit:
// finding the place of the refusal reads on through the file, and keeps nothing per level.
static void BM_RefuseDeepNesting(benchmark::State& state) {
    QuietDiagnostics quiet;
    const std::string text(60u * 1024u * 1024u, '[');
    auto ours = [&] {
        if (decodeConfigurationFile(text)) std::abort();
    };
    std::vector<double> oursMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ours();
        oursMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double fileMB = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    bench::reportSpread(state, "refuseMs", oursMs);
    const double peak = peakMB(ours) + fileMB;
    state.counters["refusePeakMiB"] = peak;
    state.counters["xFile"] = peak / fileMB; // budget: <= 3
}
BENCHMARK(BM_RefuseDeepNesting)->Unit(benchmark::kMillisecond)->Iterations(3);
