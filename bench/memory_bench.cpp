// Heap taken by the model, as counters (glibc's count of bytes in use, before and after): a
// default key with its 90 targets, one default target, a new configuration from the start
// template, the largest configuration built and read
// back from its coding, and the parsed JSON of that coding.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "LargestConfiguration.h"
#include "model/ChangeHub.h"
#include "model/document/KeymapTemplates.h"
#include "store/ConfigurationLibrary.h"

using namespace kq;

namespace {

double heapInUse() { return static_cast<double>(mallinfo2().uordblks); }

// Makes `count` values with `make` and reports the heap each holds. Many at once, since freed small
// blocks kept for reuse still count as in use.
template <class Make>
void measure(benchmark::State& state, int count, Make&& make) {
    double bytes = 0;
    for (auto _ : state) {
        const double before = heapInUse();
        std::vector<decltype(make())> made;
        made.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) made.push_back(make());
        bytes = (heapInUse() - before) / count;
        benchmark::DoNotOptimize(made.data());
    }
    state.counters["KB"] = bytes / 1024.0;
}

} // namespace

static void BM_MemoryOfDefaultKey(benchmark::State& state) {
    measure(state, 100, [] {
        return std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::a), 1.0, KeyShape::square, false,
                                             KeycodeRegion::ANSI);
    });
}
BENCHMARK(BM_MemoryOfDefaultKey)->Unit(benchmark::kMillisecond);

static void BM_MemoryOfDefaultTarget(benchmark::State& state) {
    measure(state, 1000, [] { return std::make_shared<ToDetail>(); });
}
BENCHMARK(BM_MemoryOfDefaultTarget)->Unit(benchmark::kMillisecond);

// A new configuration from the 221-key start template: its targets are all defaults, shared.
static void BM_MemoryOfTemplateConfiguration(benchmark::State& state) {
    measure(state, 10, [] {
        return makeTemplateConfiguration(KeyboardProduct::builtin_keyboard, KeycodeRegion::ANSI, KeyboardSize::fullSize,
                                         true);
    });
}
BENCHMARK(BM_MemoryOfTemplateConfiguration)->Unit(benchmark::kMillisecond);

static void BM_MemoryOfLargestConfigurationBuilt(benchmark::State& state) {
    measure(state, 1, [] { return bench::largestConfiguration(); });
}
BENCHMARK(BM_MemoryOfLargestConfigurationBuilt)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_MemoryOfLargestConfigurationRead(benchmark::State& state) {
    auto built = bench::largestConfiguration();
    const std::string coding = ConfigurationLibrary::encode(*built);
    const Uuid id = built->id();
    built.reset();
    measure(state, 1, [&] { return ConfigurationLibrary::decode(coding, id); });
    state.counters["coding_MB"] = static_cast<double>(coding.size()) / 1e6;
}
BENCHMARK(BM_MemoryOfLargestConfigurationRead)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_MemoryOfLargestCodingParsed(benchmark::State& state) {
    const std::string coding = ConfigurationLibrary::encode(*bench::largestConfiguration());
    measure(state, 1, [&] { return Json::parse(coding); });
}
BENCHMARK(BM_MemoryOfLargestCodingParsed)->Unit(benchmark::kMillisecond)->Iterations(3);
