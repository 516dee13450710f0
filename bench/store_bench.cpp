#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "LargestConfiguration.h"
#include "model/ChangeHub.h"
#include "store/CodingCache.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

using namespace kq;

namespace {

// The size of the largest configuration's coding.
constexpr std::size_t largestCodingSize = 18'000'000;

// A JSON text of about `size` bytes shaped like a configuration: many small target objects.
std::string syntheticCoding(std::size_t size, int seed) {
    std::string text = "{\"name\":\"Synthetic " + std::to_string(seed) + "\",\"targets\":[";
    for (int i = 0; text.size() < size; ++i) {
        if (i > 0) text += ',';
        text += R"({"id":")" + std::to_string(seed * 1'000'000 + i) +
                R"(","tap":{"keyCode":{"letter_keys":{"_0":"a"}},"display":"A","isSymbol":false,)"
                R"("layer":"layer0"},"hold":{"keyCode":{"modifier_keys":{"_0":"left_shift"}},)"
                R"("display":"⇧","isSymbol":true,"layer":"layer1"},"isTapHoldEnabled":false})";
    }
    text += "]}";
    return text;
}

class ScratchStore {
public:
    ScratchStore() {
        folder_ = std::filesystem::temp_directory_path() / ("keyquilt-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        store_ = std::make_unique<ConfigurationStore>(folder_ / "configurations.sqlite");
    }
    ~ScratchStore() {
        store_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ConfigurationStore& operator*() { return *store_; }
    ConfigurationStore* operator->() { return store_.get(); }

private:
    std::filesystem::path folder_;
    std::unique_ptr<ConfigurationStore> store_;
};

} // namespace

// One autosave of the largest configuration (the store's share: one transaction, synced).
static void BM_StoreSaveLargestCoding(benchmark::State& state) {
    ScratchStore store;
    const Uuid id = Uuid::random();
    const std::string coding = syntheticCoding(largestCodingSize, 1);
    store->insert(id, "Largest", coding);
    for (auto _ : state) benchmark::DoNotOptimize(store->save(id, "Largest", coding));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(coding.size()));
}
BENCHMARK(BM_StoreSaveLargestCoding)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the largest coding back when it is selected.
static void BM_StoreLoadLargestCoding(benchmark::State& state) {
    ScratchStore store;
    const Uuid id = Uuid::random();
    const std::string coding = syntheticCoding(largestCodingSize, 1);
    store->insert(id, "Largest", coding);
    for (auto _ : state) benchmark::DoNotOptimize(store->loadCoding(id));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(coding.size()));
}
BENCHMARK(BM_StoreLoadLargestCoding)->Unit(benchmark::kMillisecond)->UseRealTime();

// The configuration list over twenty configurations of the largest size: it reads no coding.
static void BM_StoreListTwentyLargest(benchmark::State& state) {
    ScratchStore store;
    const std::string coding = syntheticCoding(largestCodingSize, 2);
    for (int i = 0; i < 20; ++i) store->insert(Uuid::random(), "Configuration " + std::to_string(20 - i), coding);
    for (auto _ : state) benchmark::DoNotOptimize(store->list());
}
BENCHMARK(BM_StoreListTwentyLargest)->Unit(benchmark::kMicrosecond);

// Listing and ordering a library in which one row has a 50 MB name (stored before names were
// capped): what SQLite needs to read 50 MB (about half a second), not the 4 s its sorter took.
static void BM_LibraryReloadWithHugeName(benchmark::State& state) {
    ScratchStore store;
    for (int i = 0; i < 20; ++i) store->insert(Uuid::random(), "Configuration " + std::to_string(i), "{}");
    store->insert(Uuid::random(), std::string(50'000'000, 'n'), "{}");
    ConfigurationLibrary library(*store);
    for (auto _ : state) benchmark::DoNotOptimize(library.reload());
}
BENCHMARK(BM_LibraryReloadWithHugeName)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening a store of twenty configurations of the largest size: after a clean close (0) the start
// checks the header, the schema and the table's pages; after a session that did not close it (1)
// it checks every page, reading all 300 MB.
static void BM_OpenStoreOfTwentyLargest(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("keyquilt-bench-open-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto path = folder / "configurations.sqlite";
    {
        ConfigurationStore store(path);
        const std::string coding = syntheticCoding(largestCodingSize, 3);
        for (int i = 0; i < 20; ++i) store.insert(Uuid::random(), "Configuration " + std::to_string(i), coding);
    }
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            sqlite3_exec(db, "UPDATE store_session SET is_open = 1", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            state.ResumeTiming();
        }
        ConfigurationStore opened(path);
        benchmark::DoNotOptimize(opened.openCheck());
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_OpenStoreOfTwentyLargest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest configuration stored, listed and opened, as the application has it after a click.
struct OpenLargest {
    ScratchStore store;
    ConfigurationLibrary library{*store};
    Uuid id;
    std::shared_ptr<Configuration> configuration;

    OpenLargest() {
        auto built = bench::largestConfiguration();
        id = built->id();
        store->insert(id, built->name(), ConfigurationLibrary::encode(*built));
        library.reload();
        configuration = library.load(id).configuration;
    }
};

// Budget: one autosave of the largest configuration in at most 100 ms. An edit of one target, then
// the save: coding the document (keys untouched since the last save keep their text), comparing
// it with the row and writing the row.
static void BM_AutosaveLargestConfiguration(benchmark::State& state) {
    OpenLargest open;
    const auto key = open.configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).front();
    ToDetail& target = *key->toDetail(SpecificCondition::condition4, Layer::layer6);
    bool written = true;
    for (auto _ : state) {
        target.setTo_if_alone_timeout_milliseconds(target.to_if_alone_timeout_milliseconds() + 1);
        written = open.library.save(open.id) && written;
    }
    if (!written) state.SkipWithError("an edit was not saved");
    state.counters["coding_MB"] = static_cast<double>(open.store->loadCoding(open.id)->size()) / 1e6;
}
BENCHMARK(BM_AutosaveLargestConfiguration)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of that save the window's thread does: the coding of what changed, handed to the
// store's thread, which puts the text together and writes it (outside the count).
static void BM_AutosaveLargestOnTheWindowsThread(benchmark::State& state) {
    OpenLargest open;
    const auto key = open.configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).front();
    ToDetail& target = *key->toDetail(SpecificCondition::condition4, Layer::layer6);
    bool started = true;
    for (auto _ : state) {
        target.setTo_if_alone_timeout_milliseconds(target.to_if_alone_timeout_milliseconds() + 1);
        started = open.library.saveInBackground(open.id, {}) && started;
        state.PauseTiming();
        open.library.finishSaves();
        state.ResumeTiming();
    }
    if (!started) state.SkipWithError("an edit was not saved");
}
BENCHMARK(BM_AutosaveLargestOnTheWindowsThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first autosave after opening the largest configuration: the same edit and save as above, on
// a configuration just read from the store. Its keys' texts are kept from what was read, so it
// costs what the later saves above cost (coding every key again added 150-200 ms).
static void BM_FirstAutosaveAfterOpeningLargest(benchmark::State& state) {
    ScratchStore store;
    auto built = bench::largestConfiguration();
    const Uuid id = built->id();
    store->insert(id, built->name(), ConfigurationLibrary::encode(*built));
    built.reset();
    bool written = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<ConfigurationLibrary>(*store);
        library->reload();
        const auto configuration = library->load(id).configuration;
        const auto key = configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).front();
        ToDetail& target = *key->toDetail(SpecificCondition::condition4, Layer::layer6);
        state.ResumeTiming();
        target.setTo_if_alone_timeout_milliseconds(target.to_if_alone_timeout_milliseconds() + 1);
        written = library->save(id) && written;
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
    if (!written) state.SkipWithError("an edit was not saved");
}
BENCHMARK(BM_FirstAutosaveAfterOpeningLargest)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with nothing kept: every key coded again (a configuration whose every key changed).
static void BM_AutosaveLargestConfigurationFromScratch(benchmark::State& state) {
    OpenLargest open;
    for (auto _ : state) {
        CodingCache cache;
        const std::string coding = cache.encode(*open.configuration);
        benchmark::DoNotOptimize(open.store->save(open.id, open.configuration->name(), coding));
    }
}
BENCHMARK(BM_AutosaveLargestConfigurationFromScratch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The check that finds nothing to save: after a notice from elsewhere, an unchanged document.
static void BM_AutosaveCheckUnchangedLargest(benchmark::State& state) {
    OpenLargest open;
    for (auto _ : state) benchmark::DoNotOptimize(open.library.save(open.id));
}
BENCHMARK(BM_AutosaveCheckUnchangedLargest)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening the largest stored configuration: read its row, decode it and keep its key texts (taken
// from the row's text, not coded again).
static void BM_LoadLargestConfiguration(benchmark::State& state) {
    ScratchStore store;
    auto configuration = bench::largestConfiguration();
    const Uuid id = configuration->id();
    store->insert(id, configuration->name(), ConfigurationLibrary::encode(*configuration));
    for (auto _ : state) {
        ConfigurationLibrary library(*store);
        library.reload();
        benchmark::DoNotOptimize(library.load(id).configuration);
    }
}
BENCHMARK(BM_LoadLargestConfiguration)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeping the key texts of the largest configuration when it is opened: taken from the text read
// (0), or coded afresh (1, what opening did before).
static void BM_KeepKeyTextsOfLargest(benchmark::State& state) {
    auto configuration = bench::largestConfiguration();
    const std::string coding = ConfigurationLibrary::encode(*configuration);
    const auto read = ConfigurationLibrary::decode(coding, configuration->id());
    for (auto _ : state) {
        CodingCache cache;
        if (state.range(0) == 0) {
            if (!cache.seed(*read, coding)) state.SkipWithError("not seeded");
        } else {
            benchmark::DoNotOptimize(cache.encode(*read));
        }
    }
}
BENCHMARK(BM_KeepKeyTextsOfLargest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Decoding alone, for comparison with the load above.
static void BM_DecodeLargestConfiguration(benchmark::State& state) {
    auto configuration = bench::largestConfiguration();
    const std::string coding = ConfigurationLibrary::encode(*configuration);
    for (auto _ : state) benchmark::DoNotOptimize(ConfigurationLibrary::decode(coding, configuration->id()));
}
BENCHMARK(BM_DecodeLargestConfiguration)->Unit(benchmark::kMillisecond)->UseRealTime();
