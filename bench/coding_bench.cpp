#include <benchmark/benchmark.h>

#include <string>

#include "coding/Coding.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationFileCoding.h"

using namespace kq;

namespace {

// {"k0":0,"k1":1,...}: one object with `members` members.
std::string objectWithMembers(int members) {
    std::string text = "{";
    for (int i = 0; i < members; ++i) {
        if (i > 0) text += ',';
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i);
    }
    text += '}';
    return text;
}

} // namespace

// A hostile file of one object with 200,000 members parses in time linear in its members (a scan
// per member made it quadratic: 31 s for 160,000); 2,000,000 shows the growth. DESIGN.md gives
// this no budget of its own.
static void BM_ParseObjectWithManyMembers(benchmark::State& state) {
    const std::string text = objectWithMembers(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Json parsed = Json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseObjectWithManyMembers)->Arg(200'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);

// The common case stays as fast as before: many small objects, looked up by scanning.
static void BM_ParseManySmallObjects(benchmark::State& state) {
    std::string text = "[";
    for (int i = 0; i < 100'000; ++i) {
        if (i > 0) text += ',';
        text += R"({"keyCode":{"letter_keys":{"_0":"a"}},"display":"A","isSymbol":false,"layer":"layer0"})";
    }
    text += ']';
    for (auto _ : state) {
        Json parsed = Json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseManySmallObjects)->Unit(benchmark::kMillisecond);

// A 3.6 MB file of 20,000 bare keys is refused before any key is built (reading it took 1.8 GB).
static void BM_RefuseTwentyThousandKeys(benchmark::State& state) {
    Json file = Configuration::placeholder()->toJson();
    Json& row = file["keymap"]["main"]["mainRows"]["row1"];
    const Json key = row.at(0);
    for (int i = 0; i < 20'000; ++i) row.push_back(key);
    const std::string text = file.dump();
    for (auto _ : state) {
        const auto result = decodeConfigurationFile(text);
        if (result) state.SkipWithError("read");
        benchmark::DoNotOptimize(result.error.data());
    }
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_RefuseTwentyThousandKeys)->Unit(benchmark::kMillisecond);
