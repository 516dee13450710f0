#include <benchmark/benchmark.h>

#include "LargestConfiguration.h"
#include "model/document/Selections.h"
#include "views/keycap/core/KeyCellLegends.h"

using namespace kq;

namespace {

// Every key cell recomputes its keycap plan after an edit and repaints only when it changed; the
// plans of all keys of the largest configuration must stay well inside one frame (16 ms). The remap
// tab on the base layer in a condition other than the default is the costliest case: the current,
// the default-condition and up to sixteen overview targets per key.
void BM_KeyCellPlansOfLargestConfiguration(benchmark::State& state) {
    const auto configuration = bench::largestConfiguration();
    configuration->selections()->setTab(SelectedTab::remap);
    configuration->selections()->setCondition(SpecificCondition::condition3);
    const auto keys = configuration->keymap()->enabledOrderedRows();
    for (auto _ : state) {
        std::size_t legends = 0;
        for (const auto& key : keys) legends += keyCellPlan(*key, *configuration).legends.size();
        benchmark::DoNotOptimize(legends);
    }
    state.counters["keys"] = double(keys.size());
}
BENCHMARK(BM_KeyCellPlansOfLargestConfiguration)->Unit(benchmark::kMillisecond);

} // namespace
