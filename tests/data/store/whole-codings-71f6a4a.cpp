// Made whole-codings-71f6a4a.sqlite with Keyquilt at commit 71f6a4a, the last to keep each coding
// whole in its row, the way the editor fills a store: a sample layout added from the list, a
// configuration of the user's own with combos, macros, custom JSON and a condition slot, edited
// after it was added and saved again, with what it shows kept apart, and a built-in keyboard.
// It builds only against that commit (it is not part of the build):
//
//   g++ -std=c++20 -I src whole-codings-71f6a4a.cpp build/test/libkeyquilt_core.a -lsqlite3 -ldl
//   ./a.out whole-codings-71f6a4a.sqlite
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"
#include "store/SampleLayouts.h"

using namespace kq;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::filesystem::remove(argv[1]);
    ConfigurationStore store(argv[1]);
    ConfigurationLibrary library(store);
    library.reload();

    auto colemak = makeSampleConfiguration(StoredConfiguration::colemak, KeycodeRegion::ANSI);
    library.insert(colemak);

    auto own = makeTemplateConfiguration(KeyboardProduct::builtin_keyboard, KeycodeRegion::JIS,
                                         KeyboardSize::builtinSize, false);
    own->setName("かな配列 ✓ (mine)");
    const auto keys = own->keymap()->enabledKeysWithoutSpacers();
    std::fprintf(stderr, "keys %zu\n", keys.size());
    const OutputAndDisplay tap(ToKeycode::LetterKeys::q, "Q", false, Layer::layer0);
    const OutputAndDisplay hold(ToKeycode::LayerKeys::layer3, "layer3", true, Layer::layer3);
    WithModifier shift;
    shift.setIsWithShift(true);
    shift.setIsWithModifier(true);
    const WithModifier none;
    {
        ToDetail& t = *keys.front()->toDetail(SpecificCondition::condition0, Layer::layer0);
        t.applyTap(tap, shift);
        t.applyHold(hold, none);
        t.setIsTapHoldEnabled(true);
        t.setTapHoldType(TapHoldType::duration);
        t.setIs_held_down_threshold_enabled(true);
        t.setTo_if_held_down_threshold_milliseconds(180);
    }
    {
        ToDetail& t = *keys.back()->toDetail(SpecificCondition::condition2, Layer::layer4);
        t.setIsUserCustomJSONEnabled(true);
        t.setUserJSONEContent("{\"from\":{\"key_code\":\"a\"},\"to\":[{\"key_code\":\"b\"}],\"type\":\"basic\"}");
    }
    own->conditionDetailCollection()->conditionDetail(SpecificCondition::condition2)->setName("テキスト編集");
    own->conditionDetailCollection()->conditionDetail(SpecificCondition::condition2)->setValue("com.apple.TextEdit");
    own->conditionDetailCollection()->conditionDetail(SpecificCondition::condition2)->setIsEnabled(true);
    for (auto [condition, layer, n] : {std::tuple{SpecificCondition::condition0, Layer::layer0, 2},
                                       std::tuple{SpecificCondition::condition2, Layer::layer1, 3}}) {
        ComboArray::Combos combos;
        for (int c = 0; c < n; ++c) {
            auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
            combo->toDetail()->applyTap(tap, shift);
            combo->setSimultaneouses({CustomUUID{keys[c]->id()}, CustomUUID{keys[c + 1]->id()}});
            combo->setIsThresholdEnabled(c % 2 == 0);
            combos.push_back(combo);
        }
        own->comboCollection()->comboArray(condition, layer)->setArray(std::move(combos));
    }
    MacroCollection::Macros macros;
    for (int m = 0; m < 2; ++m) {
        ToDetail_macroCollection::Steps steps;
        for (int s = 0; s < 3; ++s) steps.push_back(std::make_shared<ToDetail_macro>(static_cast<LetterKeys>(s + m)));
        macros.push_back(std::make_shared<Macro>(m == 0 ? "挨拶" : "sign-off", std::nullopt,
                                                 ToDetail_macroCollection::make(std::move(steps))));
    }
    own->macroCollection()->setCollection(std::move(macros));
    library.insert(own);

    // Edited after it was added, and saved as the autosave saves it; what it shows kept apart.
    keys[1]->toDetail(SpecificCondition::condition0, Layer::layer2)->applyTap(tap, none);
    library.save(own->id());
    own->selections()->setKeyboardKey(keys[1]);
    library.saveViewInBackground(own->id(), {});
    library.finishSaves();

    auto blank = makeTemplateConfiguration(KeyboardProduct::builtin_keyboard, KeycodeRegion::ISO,
                                           KeyboardSize::builtinSize, true);
    blank->setName("Built-in (UK)");
    library.insert(blank);
    for (const auto& row : store.list())
        std::fprintf(stderr, "%s %s %zu\n", row.id.text().c_str(), row.name.c_str(), store.loadCoding(row.id)->size());
    return 0;
}
