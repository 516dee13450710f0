// The whole rule document of the largest configuration (LargestConfiguration.h), against
// nlohmann's parse of the same document. The generator should not take longer than the parse.

#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "LargestConfiguration.h"
#include "QuietDiagnostics.h"
#include "export/RuleDocument.h"

using namespace kq;

namespace {

constexpr std::chrono::system_clock::time_point kNow{std::chrono::seconds(1714568709)};

} // namespace

static void BM_RuleDocumentLargest(benchmark::State& state) {
    const QuietDiagnostics quiet;
    auto configuration = bench::largestConfiguration();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string document = keymapAndCombo_allApp(*configuration, kNow);
        bytes = document.size();
        benchmark::DoNotOptimize(document.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RuleDocumentLargest)->Unit(benchmark::kMillisecond);

static void BM_NlohmannParseOfLargestDocument(benchmark::State& state) {
    const std::string document = [] {
        const QuietDiagnostics quiet;
        return keymapAndCombo_allApp(*bench::largestConfiguration(), kNow);
    }();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(document));
    state.counters["bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_NlohmannParseOfLargestDocument)->Unit(benchmark::kMillisecond);
