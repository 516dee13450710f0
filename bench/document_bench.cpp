// The whole rule document of the largest configuration (LargestConfiguration.h), against
// nlohmann's parse of the same document. Budget: generating it at most 0.2x nlohmann's parse of it
// into nlohmann::json, cold against cold, and linear in the keys (the last two benchmarks, in fresh
// processes); the first two repeat the work in one process, warm, for profiling.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "FreshProcess.h"
#include "LargestConfiguration.h"
#include "QuietDiagnostics.h"
#include "export/RuleDocument.h"
#include "model/Diagnostics.h"

using namespace kq;

namespace {

constexpr std::chrono::system_clock::time_point kNow{std::chrono::seconds(1714568709)};

} // namespace

static void BM_RuleDocumentLargest(benchmark::State& state) {
    const QuietDiagnostics quiet;
    auto configuration = bench::largestConfiguration(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string document = keymapAndCombo_allApp(*configuration, kNow);
        bytes = document.size();
        benchmark::DoNotOptimize(document.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RuleDocumentLargest)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

static void BM_NlohmannParseOfLargestDocument(benchmark::State& state) {
    const std::string document = [] {
        const QuietDiagnostics quiet;
        return keymapAndCombo_allApp(*bench::largestConfiguration(), kNow);
    }();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(document));
    state.counters["bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_NlohmannParseOfLargestDocument)->Unit(benchmark::kMillisecond);

namespace {

// Fresh processes (FreshProcess.h): the rule document of the largest configuration at a scale, and
// nlohmann's parse of a file's bytes, each made ready before it is timed.
const bool kRuleDocumentChild = bench::registerChild("rule-document", [](const std::vector<std::string>& arguments) {
    setDiagnosticStream(nullptr);
    auto configuration = bench::largestConfiguration(std::stoi(arguments.at(0)));
    return std::function<void()>([configuration] {
        const std::string document = keymapAndCombo_allApp(*configuration, kNow);
        benchmark::DoNotOptimize(document.data());
    });
});
const bool kParseFileChild = bench::registerChild("parse-file", [](const std::vector<std::string>& arguments) {
    std::ifstream file(arguments.at(0), std::ios::binary);
    auto bytes = std::make_shared<std::string>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (bytes->empty()) throw std::runtime_error("no file " + arguments.at(0));
    return std::function<void()>([bytes] {
        auto parsed = nlohmann::json::parse(*bytes);
        benchmark::DoNotOptimize(parsed);
    });
});

} // namespace

// Budget (DESIGN.md): the rule document of the largest configuration at most 0.2x nlohmann's parse
// of it into nlohmann::json, cold against cold (xParse): generation and parse each in a fresh
// process of their own, alternately, the ratio taken pair by pair; the median and its quartiles.
// The same ratio from outside, whole processes less those stopped before the work, is
// xParseOutside; xParseAgreement is the one over the other (DESIGN.md: within 10 %).
static void BM_RuleDocumentAgainstParse(benchmark::State& state) {
    const QuietDiagnostics quiet;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("keyquilt-document-" + std::to_string(getpid()) + ".json");
    std::ofstream(file, std::ios::binary) << keymapAndCombo_allApp(*bench::largestConfiguration(), kNow);
    bench::FreshWork document("rule-document", {"1"}), parse("parse-file", {file.string()});
    const std::vector<double> ratios = bench::pairedRatios(state, document, parse);
    std::filesystem::remove(file);
    bench::reportSpread(state, "documentMs", document.workMs());
    bench::reportSpread(state, "parseMs", parse.workMs());
    bench::reportSpread(state, "documentMsOutside", document.outsideMs());
    bench::reportSpread(state, "parseMsOutside", parse.outsideMs());
    bench::reportSpread(state, "xParse", ratios); // budget: <= 0.2
    bench::reportOutside(state, "xParse", document, parse);
}
BENCHMARK(BM_RuleDocumentAgainstParse)->Unit(benchmark::kMillisecond)->Iterations(15);

// Budget (DESIGN.md): the rule document linear in the keys, here at 4x and 8x the keys (1,464 and
// 2,928 against 366): at most 4.4x and 8.8x the 1x time (linear with a tenth for noise), each in a
// fresh process, the three by turns (x4Time, x8Time: the medians of the pairs with the 1x run
// next to them; …Outside and …Agreement as above, from whole processes).
static void BM_RuleDocumentGrowth(benchmark::State& state) {
    bench::FreshWork once("rule-document", {"1"}), four("rule-document", {"4"}), eight("rule-document", {"8"});
    std::vector<double> x4, x8;
    int turn = 0;
    for (auto _ : state) {
        // Which scale runs first goes round, so that none always meets what another left behind.
        std::array<bench::FreshWork*, 3> order{&once, &four, &eight};
        std::rotate(order.begin(), order.begin() + turn++ % 3, order.end());
        for (bench::FreshWork* work : order)
            if (work->run() < 0) {
                state.SkipWithError("a child failed");
                return;
            }
        x4.push_back(four.workMs().back() / once.workMs().back());
        x8.push_back(eight.workMs().back() / once.workMs().back());
    }
    bench::reportSpread(state, "x1Ms", once.workMs());
    bench::reportSpread(state, "x4Ms", four.workMs());
    bench::reportSpread(state, "x8Ms", eight.workMs());
    bench::reportSpread(state, "x4Time", x4); // budget: <= 4.4
    bench::reportSpread(state, "x8Time", x8); // budget: <= 8.8
    bench::reportOutside(state, "x4Time", four, once);
    bench::reportOutside(state, "x8Time", eight, once);
}
BENCHMARK(BM_RuleDocumentGrowth)->Unit(benchmark::kMillisecond)->Iterations(15);
