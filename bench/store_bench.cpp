#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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

namespace {

// The bytes this process has handed to write() and its kin so far (what SQLite asked the system
// to write, log and file alike): the difference over a save is what the save wrote.
std::uint64_t bytesWrittenSoFar() {
    std::ifstream io("/proc/self/io");
    std::string field;
    std::uint64_t value = 0;
    while (io >> field >> value)
        if (field == "wchar:") return value;
    return 0;
}

// The edits a person makes, as the benchmarks below time them.
enum class UserEdit {
    target,    // a key's target given a key of another length (palette click)
    combo,     // a combo list given a new combo
    macroStep, // a step of a macro given another key
    rename,    // the configuration renamed
};

// Makes edit number `n` of `kind` on `configuration`: each one changes something the one before
// did not (another key, list or step), and every other one changes a text's length.
void makeUserEdit(Configuration& configuration, UserEdit kind, std::size_t n) {
    static const OutputAndDisplay shorter(ToKeycode::LetterKeys::z, "Z", false, Layer::layer0);
    static const OutputAndDisplay longer(ToKeycode::ModifierKeys::left_shift, "⇧", true, Layer::layer0);
    // Over `places` things edited in turn, each gets the other key of the two each time round.
    const auto given = [n](std::size_t places) -> const OutputAndDisplay& {
        return (n + n / places) % 2 ? shorter : longer;
    };
    switch (kind) {
    case UserEdit::target: {
        const auto keys = configuration.keymap()->enabledKeysWithoutSpacers();
        keys[(n * 37) % keys.size()]
            ->toDetail(SpecificCondition::condition4, Layer::layer6)
            ->applyTap(given(keys.size()), {});
        break;
    }
    case UserEdit::combo: {
        const auto keys = configuration.keymap()->enabledKeysWithoutSpacers();
        auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
        combo->toDetail()->applyTap(given(kConditionCount * kLayerCount), {});
        combo->setSimultaneouses(
            {CustomUUID{keys[n % keys.size()]->id()}, CustomUUID{keys[(n + 1) % keys.size()]->id()}});
        const auto condition = allConditions()[n % kConditionCount];
        const auto layer = allLayers()[(n / kConditionCount) % kLayerCount];
        configuration.comboCollection()->comboArray(condition, layer)->setArray({combo});
        break;
    }
    case UserEdit::macroStep: {
        const auto& macros = configuration.macroCollection()->collection();
        const auto& steps = macros[n % macros.size()]->toDetailCollection()->collection();
        const OutputAndDisplay& to = given(macros.size() * steps.size());
        steps[(n / macros.size()) % steps.size()]->setOutputAndDisplay(
            std::make_shared<OutputAndDisplay>(to.output(), to.display(), to.isSFSymbol(), to.layerKey()));
        break;
    }
    case UserEdit::rename:
        configuration.setName((n % 2 ? "largest " : "the largest configuration ") + std::to_string(n));
        break;
    }
}

const char* userEditName(UserEdit kind) {
    switch (kind) {
    case UserEdit::target: return "target";
    case UserEdit::combo: return "combo";
    case UserEdit::macroStep: return "macroStep";
    case UserEdit::rename: return "rename";
    }
    return "";
}

} // namespace

// Budget: one autosave of the largest configuration in at most 100 ms, writing a few kilobytes
// with SQLite's own overhead. The edits a person makes (UserEdit, first argument), one at a time
// (1) or a burst of them saved together (20): the edits, then the save, which codes the keys and
// lists written since the last one, compares them with what the store holds and writes the parts
// that changed with the configuration's rest, in one synced transaction. `bytesPerSave` is what
// the saves handed to the system to write, log and folding it into the file included.
static void BM_AutosaveLargestConfiguration(benchmark::State& state) {
    OpenLargest open;
    const auto kind = static_cast<UserEdit>(state.range(0));
    const auto burst = static_cast<std::size_t>(state.range(1));
    state.SetLabel(userEditName(kind));
    std::size_t n = 0;
    bool written = true;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < burst; ++i) makeUserEdit(*open.configuration, kind, n++);
        const std::uint64_t before = bytesWrittenSoFar();
        written = open.library.save(open.id) && written;
        bytes += bytesWrittenSoFar() - before;
    }
    if (!written) state.SkipWithError("an edit was not saved");
    state.counters["bytesPerSave"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    state.counters["coding_MB"] = static_cast<double>(open.store->loadCoding(open.id)->size()) / 1e6;
}
BENCHMARK(BM_AutosaveLargestConfiguration)
    ->ArgsProduct({{int(UserEdit::target), int(UserEdit::combo), int(UserEdit::macroStep), int(UserEdit::rename)},
                   {1, 20}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The part of that save the window's thread does: the coding of what changed, handed to the
// store's thread, which puts the parts together and writes them (outside the count).
static void BM_AutosaveLargestOnTheWindowsThread(benchmark::State& state) {
    OpenLargest open;
    std::size_t n = 0;
    bool started = true;
    for (auto _ : state) {
        makeUserEdit(*open.configuration, UserEdit::target, n++);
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
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<ConfigurationLibrary>(*store);
        library->reload();
        const auto configuration = library->load(id).configuration;
        state.ResumeTiming();
        makeUserEdit(*configuration, UserEdit::target, n++);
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
