// The whole rule document of the largest configuration, against nlohmann's parse of the same
// document: three full-size devices in use, every key customised on every layer of two condition
// slots, and a few combos per layer. The generator should not take longer than the parse.

#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "QuietDiagnostics.h"
#include "export/RuleDocument.h"
#include "model/actions/Macro.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/ToDetail_multi.h"
#include "model/document/Configuration.h"

using namespace kq;

namespace {

// Keys per row of each block of a full-size device: 110 keys.
constexpr std::array<int, kRowCount> kMainRow{13, 15, 15, 14, 13, 9};
constexpr std::array<int, kRowCount> kSubRow{3, 3, 3, 0, 1, 3};
constexpr std::array<int, kRowCount> kTenkeyRow{0, 4, 4, 4, 4, 2};

std::shared_ptr<Rows> block(const std::array<int, kRowCount>& counts, int& n) {
    Rows::RowLists lists;
    for (std::size_t row = 0; row < kRowCount; ++row)
        for (int i = 0; i < counts[row]; ++i, ++n)
            lists[row].push_back(std::make_shared<KeyboardKey>(FromKeycode(static_cast<LetterKeys>(n % 26)), 1.0,
                                                               KeyShape::square, false, KeycodeRegion::ANSI));
    return Rows::make(std::move(lists), false, RowIndex::row6);
}

void customise(ToDetail& t, int form) {
    WithModifier shift;
    shift.setIsWithModifier(true);
    shift.setIsWithShift(true);
    const WithModifier none;
    const OutputAndDisplay tap(ToKeycode(ToKeycode::LetterKeys::q), "Q", false, Layer::layer0);
    const OutputAndDisplay hold(ToKeycode(ToKeycode::ModifierKeys::left_control), "control", true, Layer::layer0);
    t.applyTap(tap, form % 2 ? shift : none);
    switch (form % 4) {
    case 0: break; // plain
    case 1:        // duration with timings
        t.applyHold(hold, none);
        t.setIsTapHoldEnabled(true);
        t.setTapHoldType(TapHoldType::duration);
        t.setIs_held_down_threshold_enabled(true);
        break;
    case 2: // chord
        t.applyHold(hold, none);
        t.setIsTapHoldEnabled(true);
        break;
    case 3: { // double tap
        auto second = std::make_shared<ToDetail_multi>();
        second->applyTap(OutputAndDisplay(ToKeycode(ToKeycode::LetterKeys::w), "W", false, Layer::layer0), none);
        t.setIsMultiTapHoldEnabled(true);
        t.multiTapHoldCollection()->add(second);
        break;
    }
    }
}

std::shared_ptr<Configuration> largestConfiguration() {
    int n = 0;
    auto device = [&](Devices section) {
        auto main = block(kMainRow, n);
        auto sub = block(kSubRow, n);
        auto tenkey = block(kTenkeyRow, n);
        return std::make_shared<DeviceRows>(section, main, sub, tenkey, KeyboardSize::fullSize, section == Devices::main,
                                            std::string("834"), std::string("1452"));
    };
    auto other = device(Devices::other);
    auto main = device(Devices::main);
    auto mouse = device(Devices::mouse);
    auto keymap = std::make_shared<Keymap>(
        other, main, mouse, KeycodeRegion::ANSI,
        std::make_shared<DeviceSections>(DeviceSet{Devices::other, Devices::main, Devices::mouse}));
    auto configuration = std::make_shared<Configuration>("largest", keymap);
    configuration->conditionDetailCollection()->conditionDetail(SpecificCondition::condition1)->setIsEnabled(true);

    const auto keys = keymap->enabledKeysWithoutSpacers();
    if (keys.size() != 330) throw std::logic_error("three full devices should have 330 keys");
    int form = 0;
    for (SpecificCondition condition : {SpecificCondition::condition1, SpecificCondition::condition0})
        for (Layer layer : allLayers()) {
            for (const auto& key : keys) customise(*key->toDetail(condition, layer), form++);
            ComboArray::Combos combos;
            for (int c = 0; c < 4; ++c) {
                auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
                customise(*combo->toDetail(), c);
                std::vector<CustomUUID> ids;
                for (int k = 0; k < 2 + c % 3; ++k) ids.push_back(CustomUUID{keys[(c * 7 + k * 31) % keys.size()]->id()});
                combo->setSimultaneouses(std::move(ids));
                combos.push_back(combo);
            }
            configuration->comboCollection()->comboArray(condition, layer)->setArray(std::move(combos));
        }
    return configuration;
}

constexpr std::chrono::system_clock::time_point kNow{std::chrono::seconds(1714568709)};

} // namespace

static void BM_RuleDocumentLargest(benchmark::State& state) {
    const QuietDiagnostics quiet;
    auto configuration = largestConfiguration();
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
        return keymapAndCombo_allApp(*largestConfiguration(), kNow);
    }();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(document));
    state.counters["bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_NlohmannParseOfLargestDocument)->Unit(benchmark::kMillisecond);
