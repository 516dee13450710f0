#include <benchmark/benchmark.h>

#include <string>

#include "LargestConfiguration.h"
#include "model/document/Configuration.h"

using namespace kq;
using kq::bench::largestConfiguration;

namespace {

const std::string& largestFile() {
    static const std::string text = largestConfiguration()->toJson().dump();
    return text;
}

} // namespace

// Budget: reading and writing the largest file (this benchmark) takes at most twice what nlohmann
// needs to parse and dump the same bytes (BM_NlohmannPlainParseDump below).

// Our coding, bytes to bytes: parse and decode the file, then encode and write it again.
static void BM_ConfigurationFileDecodeEncode(benchmark::State& state) {
    const std::string& text = largestFile();
    for (auto _ : state) {
        auto configuration = Configuration::fromJson(Json::parse(text));
        std::string written = configuration->toJson().dump();
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ConfigurationFileDecodeEncode)->Unit(benchmark::kMillisecond)->MinTime(3);

// Our coding alone, between the JSON value and the model.
static void BM_ConfigurationModelDecodeEncode(benchmark::State& state) {
    const Json json = Json::parse(largestFile());
    for (auto _ : state) {
        auto configuration = Configuration::fromJson(json);
        Json written = configuration->toJson();
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_ConfigurationModelDecodeEncode)->Unit(benchmark::kMillisecond);

// The yardsticks: nlohmann's parse and dump of the same bytes, into its plain JSON type (the budget's)
// and into our ordered Json type.
static void BM_NlohmannOrderedParseDump(benchmark::State& state) {
    const std::string& text = largestFile();
    for (auto _ : state) {
        std::string written = Json::parse(text).dump();
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_NlohmannOrderedParseDump)->Unit(benchmark::kMillisecond)->MinTime(3);

static void BM_NlohmannPlainParseDump(benchmark::State& state) {
    const std::string& text = largestFile();
    for (auto _ : state) {
        std::string written = nlohmann::json::parse(text).dump();
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_NlohmannPlainParseDump)->Unit(benchmark::kMillisecond)->MinTime(3);
