#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "LargestConfiguration.h"
#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationFileCoding.h"

using namespace kq;
using kq::bench::largestConfiguration;

namespace {

const std::string& largestFile() {
    static const std::string text = largestConfiguration()->toJson().dump();
    return text;
}

} // namespace

// Budget: decoding the largest configuration file and encoding it again (this benchmark) at most
// 1.2x nlohmann's own parse and dump of those bytes (BM_NlohmannPlainParseDump below), at 1x and
// 4x the keys; BM_FileDecodeEncodeAgainstParseDump (reading_bench.cpp) takes both ratios in one run.

// Our coding, bytes to bytes, as the application reads and writes a file: decodeConfigurationFile,
// then encodeConfigurationFile.
static void BM_ConfigurationFileDecodeEncode(benchmark::State& state) {
    const std::string& text = largestFile();
    for (auto _ : state) {
        const auto read = decodeConfigurationFile(text);
        if (!read) std::abort();
        const auto written = encodeConfigurationFile(*read.configuration);
        benchmark::DoNotOptimize(written.bytes.data());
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

namespace {

// One key in the main block of the main device (each block still has its four arrow keys).
std::shared_ptr<Configuration> oneKeyConfiguration() {
    auto block = [](bool withKey) {
        Rows::RowLists rows;
        if (withKey)
            rows[0].push_back(std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::a), 1.0, KeyShape::square, false,
                                                            KeycodeRegion::ANSI));
        return Rows::make(std::move(rows), false, RowIndex::row6);
    };
    auto device = [&](Devices section, bool withKey) {
        return std::make_shared<DeviceRows>(section, block(withKey), block(false), block(false),
                                            KeyboardSize::builtinSize, false);
    };
    auto keymap = std::make_shared<Keymap>(device(Devices::other, false), device(Devices::main, true),
                                           device(Devices::mouse, false), KeycodeRegion::ANSI,
                                           std::make_shared<DeviceSections>(DeviceSet{Devices::main}));
    return std::make_shared<Configuration>("one key", keymap);
}

} // namespace

// One edit of a key as one action and its undo, in a configuration of one key (0) and in the
// largest (1), with a step sink and a listener as the application has them. Budget: flat, the
// same on both.
static void BM_ConfigurationEditAndUndo(benchmark::State& state) {
    auto configuration = state.range(0) ? largestConfiguration() : oneKeyConfiguration();
    const auto key = configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row1).front();
    ToDetail& target = *key->toDetail(SpecificCondition::condition0, Layer::layer0);
    std::vector<UndoStep> steps;
    ChangeHub& hub = ChangeHub::instance();
    auto previous = hub.setStepSink([&](UndoStep&& step) { steps.push_back(std::move(step)); });
    std::size_t notices = 0;
    auto subscription = hub.addListener([&](const Notice&) { ++notices; });
    const OutputAndDisplay z(ToKeycode::LetterKeys::z, "Z", false, Layer::layer0);
    const WithModifier none;
    for (auto _ : state) {
        {
            ActionScope action("Record Key");
            target.applyTap(z, none);
        }
        steps.back().undo();
        steps.clear();
    }
    hub.setStepSink(std::move(previous));
    benchmark::DoNotOptimize(notices);
}
BENCHMARK(BM_ConfigurationEditAndUndo)->Arg(0)->Arg(1);
