#pragma once

// The largest configuration the benchmarks measure, shared by every benchmark and by
// keyquilt_export_cli --largest.

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/document/Configuration.h"

namespace kq::bench {

// The largest configuration: 366 keys over three devices (330 row keys and the four arrow keys of
// each of the nine blocks), every one of their 90 targets set with both halves, tap/hold timings
// and modifiers; one combo of keys of the keyboard in each of the 90 combo lists and a handful of
// user macros. It can be exported whole. `scale` multiplies its keys (for measuring growth): the
// row keys grow so that the whole keyboard holds exactly 366 × scale keys.
inline std::shared_ptr<Configuration> largestConfiguration(int scale = 1) {
    constexpr int kArrowKeys = 36;
    const int kRowKeys = 366 * scale - kArrowKeys;
    constexpr int kBlocks = 9;
    std::array<Rows::RowLists, kBlocks> blocks;
    for (int i = 0; i < kRowKeys; ++i) {
        const int block = i % kBlocks;
        const int row = (i / kBlocks) % kRowCount;
        const auto letter = static_cast<LetterKeys>(i % 26);
        blocks[static_cast<std::size_t>(block)][static_cast<std::size_t>(row)].push_back(std::make_shared<KeyboardKey>(
            FromKeycode(letter), 1.0 + (i % 4) * 0.25, KeyShape::square, false, KeycodeRegion::ANSI));
    }
    std::array<std::shared_ptr<Rows>, kBlocks> rows;
    for (int b = 0; b < kBlocks; ++b)
        rows[static_cast<std::size_t>(b)] =
            Rows::make(std::move(blocks[static_cast<std::size_t>(b)]), true, RowIndex::row5);
    auto device = [&](Devices section, int first) {
        auto d = std::make_shared<DeviceRows>(section, rows[first], rows[first + 1], rows[first + 2],
                                              KeyboardSize::fullSize, section == Devices::main);
        return d;
    };
    auto keymap = std::make_shared<Keymap>(
        device(Devices::other, 0), device(Devices::main, 3), device(Devices::mouse, 6), KeycodeRegion::JIS,
        std::make_shared<DeviceSections>(DeviceSet{Devices::other, Devices::main, Devices::mouse}));
    auto configuration = std::make_shared<Configuration>("largest", keymap);

    const OutputAndDisplay tap(ToKeycode::LetterKeys::q, "Q", false, Layer::layer0);
    const OutputAndDisplay hold(ToKeycode::LayerKeys::layer3, "layer3", true, Layer::layer3);
    WithModifier shift;
    shift.setIsWithModifier(true);
    shift.setIsWithShift(true);
    const WithModifier none;
    int keys = 0;
    for (Devices d : kAllDevices) {
        const auto& deviceRows = keymap->deviceRows(d);
        for (const auto& block : {deviceRows->mainRows(), deviceRows->subRows(), deviceRows->tenkeyRows()}) {
            for (const auto& key : block->orderedRows()) {
                ++keys;
                for (SpecificCondition condition : allConditions())
                    for (Layer layer : allLayers()) {
                        ToDetail& target = *key->toDetail(condition, layer);
                        target.applyTap(tap, shift);
                        target.applyHold(hold, none);
                        target.setIsTapHoldEnabled(true);
                        target.setTapHoldType(TapHoldType::duration);
                        target.setIs_lazy(true);
                        target.setIs_held_down_threshold_enabled(true);
                        target.setTo_if_held_down_threshold_milliseconds(180);
                    }
            }
        }
    }
    if (keys != 366 * scale) throw std::logic_error("the largest configuration should have 366 keys per scale");

    // Combos of two to four keys of the keyboard, so that the configuration can be exported.
    const auto keyList = keymap->enabledKeysWithoutSpacers();
    int list = 0;
    for (SpecificCondition condition : allConditions())
        for (Layer layer : allLayers()) {
            auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
            combo->toDetail()->applyTap(tap, shift);
            std::vector<CustomUUID> ids;
            for (int k = 0; k < 2 + list % 3; ++k)
                ids.push_back(CustomUUID{keyList[static_cast<std::size_t>(list * 7 + k * 31) % keyList.size()]->id()});
            combo->setSimultaneouses(std::move(ids));
            configuration->comboCollection()->comboArray(condition, layer)->setArray({combo});
            ++list;
        }
    MacroCollection::Macros macros;
    for (int m = 0; m < 20; ++m) {
        ToDetail_macroCollection::Steps steps;
        for (int s = 0; s < 5; ++s) steps.push_back(std::make_shared<ToDetail_macro>(static_cast<LetterKeys>(s + m)));
        macros.push_back(std::make_shared<Macro>("macro " + std::to_string(m), std::nullopt,
                                                 ToDetail_macroCollection::make(std::move(steps))));
    }
    configuration->macroCollection()->setCollection(std::move(macros));
    configuration->selections()->setKeyboardKey(keymap->main()->mainRows()->orderedKeys(RowIndex::row1).front());
    return configuration;
}

} // namespace kq::bench
