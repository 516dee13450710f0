// The whole rule document of the largest configuration (LargestConfiguration.h), against
// nlohmann's parse of the same document. Budget: generating it at most 0.2x nlohmann's parse of it
// into nlohmann::json (BM_RuleDocumentAgainstParse takes the ratio within one run).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>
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

// Generation and parse next to each other in every iteration; the ratio's median (xParse) and its
// quartiles. Budget: xParse <= 0.2.
static void BM_RuleDocumentAgainstParse(benchmark::State& state) {
    const QuietDiagnostics quiet;
    auto configuration = bench::largestConfiguration();
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::string document = keymapAndCombo_allApp(*configuration, kNow);
        const auto generated = Clock::now();
        auto parsed = nlohmann::json::parse(document);
        const auto done = Clock::now();
        benchmark::DoNotOptimize(parsed);
        ratios.push_back(std::chrono::duration<double>(generated - start).count() /
                         std::chrono::duration<double>(done - generated).count());
    }
    std::sort(ratios.begin(), ratios.end());
    const auto at = [&](double fraction) {
        return ratios[static_cast<std::size_t>(fraction * static_cast<double>(ratios.size() - 1))];
    };
    state.counters["xParse"] = at(0.5); // budget: <= 0.2
    state.counters["xParseQ1"] = at(0.25);
    state.counters["xParseQ3"] = at(0.75);
}
BENCHMARK(BM_RuleDocumentAgainstParse)->Unit(benchmark::kMillisecond)->Iterations(15);
