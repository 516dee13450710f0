#pragma once

// A configuration whose main device has five keys a…e in its first row, with the other and mouse
// devices empty: palette and macro actions walk, remap and combine these keys.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../model/document/LayoutFixtures.h"
#include "model/actions/Combo.h"
#include "model/actions/ComboCollection.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"

namespace kq::test {

struct FiveKeyFixture {
    std::vector<std::shared_ptr<KeyboardKey>> keys;
    std::shared_ptr<Configuration> configuration;

    explicit FiveKeyFixture(const std::string& name) {
        for (char c = 'a'; c <= 'e'; ++c) keys.push_back(key(letter(c)));
        auto keymap = test::keymap(device(Devices::other, emptyRows()), device(Devices::main, rows({keys})),
                                   device(Devices::mouse, emptyRows()), {Devices::main});
        configuration = std::make_shared<Configuration>(name, keymap);
    }
    Selections& selections() { return *configuration->selections(); }
    std::shared_ptr<ToDetail> target(std::size_t k, SpecificCondition condition = SpecificCondition::condition0,
                                     Layer layer = Layer::layer0) {
        return keys[k]->toDetail(condition, layer);
    }

    // A combo of the first `keyCount` keys appended to the selected slot and layer.
    std::shared_ptr<Combo> addCombo(std::size_t keyCount) {
        std::vector<CustomUUID> ids;
        for (std::size_t i = 0; i < keyCount; ++i) ids.push_back(CustomUUID{keys[i]->id()});
        auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
        combo->setSimultaneouses(ids);
        const auto& list = configuration->comboCollection()->comboArray(selections().condition(), selections().layer());
        auto combos = list->array();
        combos.push_back(combo);
        list->setArray(combos);
        return combo;
    }
    ComboArray::Combos currentCombos() {
        return configuration->comboCollection()->comboArray(selections().condition(), selections().layer())->array();
    }
};

// The ways a key leaves the keyboard on show, each with its way back: `leave` returns the key it
// took off (one of the five, or an arrow key); `says` is a word of what a palette click then says.
struct KeyOffTheKeyboard {
    const char* name;
    std::function<std::shared_ptr<KeyboardKey>(FiveKeyFixture&)> leave;
    std::function<void(FiveKeyFixture&)> comeBack;
    const char* says;

    // Takes the key off and selects it; with its target of the base layer and default slot.
    std::pair<std::shared_ptr<KeyboardKey>, std::shared_ptr<ToDetail>> leaveSelected(FiveKeyFixture& f) const {
        auto key = leave(f);
        f.selections().setKeyboardKey(key);
        auto target = key->toDetail(SpecificCondition::condition0, Layer::layer0);
        return {std::move(key), std::move(target)};
    }
};

inline std::vector<KeyOffTheKeyboard> keysOffTheKeyboard() {
    auto main = [](FiveKeyFixture& f) { return f.configuration->keymap()->main(); };
    return {
        {"its block switched off",
         [main](FiveKeyFixture& f) {
             main(f)->setIsEnableSub(true);
             main(f)->setIsEnableMain(false);
             return f.keys[1];
         },
         [main](FiveKeyFixture& f) { main(f)->setIsEnableMain(true); }, "switched off"},
        // The only device: the keyboard is empty, which is said as such.
        {"its device not in use",
         [](FiveKeyFixture& f) {
             f.configuration->keymap()->validSections()->remove(Devices::main);
             return f.keys[1];
         },
         [](FiveKeyFixture& f) { f.configuration->keymap()->validSections()->insert(Devices::main); },
         "every device was removed. Add one in the DeviceEdit tab"},
        {"an arrow key, its cluster off", [main](FiveKeyFixture& f) { return main(f)->mainRows()->arrow_up(); },
         [main](FiveKeyFixture& f) { main(f)->mainRows()->setEnableArrowKeys(true); }, "switched off"},
        {"a spacer",
         [](FiveKeyFixture& f) {
             f.keys[1]->setIsSpacer(true);
             return f.keys[1];
         },
         [](FiveKeyFixture& f) { f.keys[1]->setIsSpacer(false); }, "spacer"},
    };
}

} // namespace kq::test
