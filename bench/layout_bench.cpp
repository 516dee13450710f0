#include <benchmark/benchmark.h>

#include <string>

#include "model/document/Keymap.h"

using namespace kq;

namespace {

// A block of `count` keys spread over five rows (as a keyboard's main block would be), plus the
// four arrow keys every block makes.
std::shared_ptr<Rows> makeBlock(int count) {
    Rows::RowLists rows;
    for (int i = 0; i < count; ++i)
        rows[static_cast<std::size_t>(i % 5)].push_back(
            std::make_shared<KeyboardKey>(FromKeycode(static_cast<LetterKeys>(i % 26)), i % 7 == 0 ? 1.5 : 1.0,
                                          KeyShape::square, i % 11 == 10, KeycodeRegion::ANSI));
    return Rows::make(std::move(rows), true, RowIndex::row5);
}

std::shared_ptr<DeviceRows> makeDevice(Devices section, int main, int sub, int tenkey, KeyboardSize size) {
    return std::make_shared<DeviceRows>(section, makeBlock(main), makeBlock(sub), makeBlock(tenkey), size, false);
}

// Three devices; `rowKeys` = keys in rows per block, the 36 arrow keys come on top.
std::shared_ptr<Keymap> makeKeymap(const int (&rowKeys)[3][3]) {
    return std::make_shared<Keymap>(
        makeDevice(Devices::other, rowKeys[0][0], rowKeys[0][1], rowKeys[0][2], KeyboardSize::builtinSize),
        makeDevice(Devices::main, rowKeys[1][0], rowKeys[1][1], rowKeys[1][2], KeyboardSize::fullSize),
        makeDevice(Devices::mouse, rowKeys[2][0], rowKeys[2][1], rowKeys[2][2], KeyboardSize::builtinSize),
        KeycodeRegion::ANSI, std::make_shared<DeviceSections>(DeviceSet{Devices::main}));
}

// The start template's shape: 58 keys in other, 109 in main, 18 in mouse, 36 arrow keys = 221.
constexpr int kStartTemplate[3][3] = {{19, 20, 19}, {69, 20, 20}, {6, 6, 6}};
// The largest layout: 330 keys in rows plus 36 arrow keys = 366.
constexpr int kLargest[3][3] = {{40, 30, 40}, {50, 30, 30}, {40, 30, 40}};

std::size_t keyCount(const Keymap& keymap) {
    std::size_t n = 0;
    for (Devices d : kAllDevices) {
        const DeviceRows& device = *keymap.deviceRows(d);
        for (const auto& block : {device.mainRows(), device.subRows(), device.tenkeyRows()}) {
            for (RowIndex row : kAllRowIndexes) n += block->rowKeys(row).size();
            n += 4;
        }
    }
    return n;
}

// Marks every target of every key customized on both halves: the largest file the layout makes.
void customizeAll(const Keymap& keymap) {
    const OutputAndDisplay output(ToKeycode(ToKeycode::LetterKeys::q), "Q", false, Layer::layer0);
    const WithModifier modifiers;
    for (Devices d : kAllDevices) {
        const DeviceRows& device = *keymap.deviceRows(d);
        for (const auto& block : {device.mainRows(), device.subRows(), device.tenkeyRows()}) {
            auto keys = block->orderedRows();
            for (const auto& arrow :
                 {block->arrow_left(), block->arrow_up(), block->arrow_down(), block->arrow_right()})
                keys.push_back(arrow);
            for (const auto& key : keys)
                for (SpecificCondition c : allConditions())
                    for (Layer l : allLayers()) {
                        key->toDetail(c, l)->applyTap(output, modifiers);
                        key->toDetail(c, l)->applyHold(output, modifiers);
                    }
        }
    }
}

} // namespace

static void BM_BuildStartTemplateSizedKeymap(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(makeKeymap(kStartTemplate));
    state.counters["keys"] = static_cast<double>(keyCount(*makeKeymap(kStartTemplate)));
}
BENCHMARK(BM_BuildStartTemplateSizedKeymap)->Unit(benchmark::kMillisecond);

static void BM_BuildLargestKeymap(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(makeKeymap(kLargest));
    state.counters["keys"] = static_cast<double>(keyCount(*makeKeymap(kLargest)));
}
BENCHMARK(BM_BuildLargestKeymap)->Unit(benchmark::kMillisecond);

// Encode to text and decode back; range(0) = 1 when every target is customized.
static void BM_EncodeDecodeLargestKeymap(benchmark::State& state) {
    const auto keymap = makeKeymap(kLargest);
    if (state.range(0)) customizeAll(*keymap);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = keymap->toJson().dump();
        bytes = text.size();
        benchmark::DoNotOptimize(Keymap::fromJson(Json::parse(text)));
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeDecodeLargestKeymap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reference for the coding: nlohmann's own parse + dump of the same text.
static void BM_ParseDumpLargestKeymapText(benchmark::State& state) {
    const auto keymap = makeKeymap(kLargest);
    if (state.range(0)) customizeAll(*keymap);
    const std::string text = keymap->toJson().dump();
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text).dump());
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseDumpLargestKeymapText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The store's lossless form of the same keymap.
static void BM_EncodeLosslessLargestKeymap(benchmark::State& state) {
    const auto keymap = makeKeymap(kLargest);
    customizeAll(*keymap);
    for (auto _ : state) benchmark::DoNotOptimize(keymap->toJson(JsonForm::lossless).dump());
}
BENCHMARK(BM_EncodeLosslessLargestKeymap)->Unit(benchmark::kMillisecond);
