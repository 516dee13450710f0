#include <benchmark/benchmark.h>

#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"

using namespace kq;

// What "Add Configuration" builds with the sheet's start values: 221 keys, 19,890 targets.
static void BM_BuildStartTemplate(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::ANSI, KeyboardSize::builtinSize, true));
}
BENCHMARK(BM_BuildStartTemplate)->Unit(benchmark::kMillisecond);

// The largest template: a full-size JIS keyboard with its function row.
static void BM_BuildFullSizeJISTemplate(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::JIS, KeyboardSize::fullSize, true));
}
BENCHMARK(BM_BuildFullSizeJISTemplate)->Unit(benchmark::kMillisecond);
