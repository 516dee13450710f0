#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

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
        folder_ = std::filesystem::temp_directory_path() /
                  ("keyquilt-bench-" + std::to_string(getpid()));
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
    for (int i = 0; i < 20; ++i)
        store->insert(Uuid::random(), "Configuration " + std::to_string(20 - i), coding);
    for (auto _ : state) benchmark::DoNotOptimize(store->list());
}
BENCHMARK(BM_StoreListTwentyLargest)->Unit(benchmark::kMicrosecond);
