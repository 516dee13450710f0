#pragma once

// The template keyboard with three combos and three macros, for tests that move through the
// combo list, the macro list and a macro's steps.

#include <memory>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "model/actions/Combo.h"
#include "model/actions/ComboCollection.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"

namespace kq::test {

// Three combos of 3, 2 and 1 keys (shown in that order) and three macros m0, m1 and m2, of which
// m0 plays B, C and D; the first combo and m0 selected.
inline std::shared_ptr<Configuration> templateWithCombosAndMacros(SelectedTab tab) {
    auto configuration = AppFixture::templateConfiguration(tab);
    const auto keys = configuration->keymap()->enabledKeysWithoutSpacers();
    ComboArray::Combos combos;
    for (std::size_t n = 3; n >= 1; --n) {
        auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
        std::vector<CustomUUID> ids;
        for (std::size_t k = 0; k < n; ++k) ids.push_back(CustomUUID{keys[k + 20]->id()});
        combo->setSimultaneouses(std::move(ids));
        combos.push_back(combo);
    }
    configuration->currentComboArrayBinding().set(combos);
    MacroCollection::Macros macros;
    for (int m = 0; m < 3; ++m) {
        ToDetail_macroCollection::Steps steps;
        if (m == 0)
            for (auto letter : {ToKeycode::LetterKeys::b, ToKeycode::LetterKeys::c, ToKeycode::LetterKeys::d})
                steps.push_back(std::make_shared<ToDetail_macro>(ToKeycode(letter)));
        macros.push_back(
            std::make_shared<Macro>("m" + std::to_string(m), std::nullopt, ToDetail_macroCollection::make(steps)));
    }
    configuration->macroCollection()->setCollection(macros);
    configuration->selections()->setCombo(combos[0]);
    configuration->selections()->setMacro(macros[0]);
    return configuration;
}

} // namespace kq::test
