#pragma once

// Small configurations for the library and file tests.

#include <memory>
#include <string>

#include "model/document/Configuration.h"

namespace kq::test {

inline std::shared_ptr<Keymap> smallKeymap() {
    auto device = [](Devices section) {
        return std::make_shared<DeviceRows>(section, makeDefaultRows(), makeDefaultRows(), makeDefaultRows(),
                                            KeyboardSize::builtinSize, false);
    };
    return std::make_shared<Keymap>(device(Devices::other), device(Devices::main), device(Devices::mouse),
                                    KeycodeRegion::ANSI, std::make_shared<DeviceSections>(DeviceSet{Devices::main}));
}

inline std::shared_ptr<Configuration> smallConfiguration(const std::string& name) {
    return std::make_shared<Configuration>(name, smallKeymap());
}

inline std::shared_ptr<Macro> macroNamed(const std::string& name, ToDetail_macroCollection::Steps steps = {}) {
    return std::make_shared<Macro>(name, std::nullopt, ToDetail_macroCollection::make(std::move(steps)));
}

// A configuration with something in every corner the store keeps: settings that the file form
// leaves out because their switch is off, multi-tap steps, combos, macros with steps, the arrow
// cluster, and a selection of every kind (key, combo, macro, step, tab, layer, condition).
inline std::shared_ptr<Configuration> richConfiguration(const std::string& name) {
    auto configuration = smallConfiguration(name);
    const auto& block = configuration->keymap()->main()->mainRows();
    block->setEnableArrowKeys(true);
    block->setRowIndex_arrow(RowIndex::row4);
    block->append(
        std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::q), 1.5, KeyShape::square, false, KeycodeRegion::ANSI),
        RowIndex::row2);
    const auto key = block->orderedKeys(RowIndex::row2).back();
    key->setUnitSize(1.25);

    const OutputAndDisplay q(ToKeycode::LetterKeys::q, "Q", false, Layer::layer0);
    const OutputAndDisplay layer(ToKeycode::LayerKeys::layer3, "layer3", true, Layer::layer3);
    WithModifier shift;
    shift.setIsWithModifier(true);
    shift.setIsWithShift(true);

    // Tap/hold switched off with everything under it set.
    ToDetail& hidden = *key->toDetail(SpecificCondition::condition2, Layer::layer3);
    hidden.setTapHoldType(TapHoldType::duration);
    hidden.setIs_lazy(true);
    hidden.setIs_repeat(true);
    hidden.setTo_if_held_down_threshold_milliseconds(333);
    hidden.setTo_if_alone_timeout_milliseconds(1500);
    hidden.applyHold(layer, shift);
    hidden.setIsCustomized_hold(false); // a half switched off keeps its output
    hidden.setMacro_id_tap("か");       // a macro that the half does not play
    // is_lazy under chord, with tap/hold on (which earlier file forms left out).
    ToDetail& lazy = *key->toDetail(SpecificCondition::condition0, Layer::layer1);
    lazy.setIsTapHoldEnabled(true);
    lazy.setIs_lazy(true);
    lazy.applyTap(q, shift);
    // Multi-tap steps and threshold while multi-tap is off.
    ToDetail& multi = *key->toDetail(SpecificCondition::condition9, Layer::layer8);
    auto step = std::make_shared<ToDetail_multi>();
    step->applyTap(q, shift);
    step->setMacro_id_hold("AE000000-0000-4000-8000-000000000001");
    multi.multiTapHoldCollection()->add(step);
    multi.multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
    multi.setIsMultiTapThresholdEnabled(true);
    multi.setMultiTapThreshold(420);
    // User JSON while switched off, and an export error mark.
    ToDetail& json = *key->toDetail(SpecificCondition::condition5, Layer::layer0);
    json.setUserJSONEContent(R"({"to":[{"key_code":"a"}]})");
    json.setError(true);

    auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
    combo->toDetail()->applyTap(q, shift);
    combo->toDetail()->setIs_repeat(true);
    combo->setSimultaneouses({CustomUUID{key->id()}});
    combo->setComboThreshold(70);
    configuration->comboCollection()->comboArray(SpecificCondition::condition2, Layer::layer3)->setArray({combo});

    auto steps =
        std::vector<std::shared_ptr<ToDetail_macro>>{std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::h),
                                                     std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::i)};
    auto macro = macroNamed("greeting", steps);
    configuration->macroCollection()->setCollection({macroNamed("empty"), macro});

    Selections& selections = *configuration->selections();
    selections.setLayer(Layer::layer3);
    selections.setCondition(SpecificCondition::condition2);
    selections.setTab(SelectedTab::combo);
    selections.setKeyboardKey(key);
    selections.setCombo(combo);
    selections.setMacro(macro);
    selections.setToDetail_macro(steps[1]);
    selections.setToTab(ToTab::all);
    return configuration;
}

} // namespace kq::test
