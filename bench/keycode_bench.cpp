#include <benchmark/benchmark.h>

#include "keycodes/FromKeycode.h"
#include "keycodes/ToKeycode.h"

using namespace kq;

// Encode and decode the stored form of every key code of both families.
static void BM_KeycodeStoredFormRoundTrip(benchmark::State& state) {
    const auto from = FromKeycode::allKeys();
    const auto to = ToKeycode::allKeys();
    for (auto _ : state) {
        for (const auto& key : from) benchmark::DoNotOptimize(FromKeycode::fromJson(key.toJson()));
        for (const auto& key : to) benchmark::DoNotOptimize(ToKeycode::fromJson(key.toJson()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(from.size() + to.size()));
}
BENCHMARK(BM_KeycodeStoredFormRoundTrip);
