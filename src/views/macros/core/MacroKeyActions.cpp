#include "views/macros/core/MacroKeyActions.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "model/ChangeHub.h"
#include "model/Diagnostics.h"
#include "model/actions/ComboCollection.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"

namespace kq {

namespace {

constexpr std::string_view kAssignMacro = "Assign Macro";
constexpr std::string_view kAssignHoldMacro = "Assign Hold Macro";


bool tapRemap(Configuration& configuration, const Macro& macro) {
    Selections& selections = *configuration.selections();
    // Only a key the keyboard draws: one of a switched-off block is not on show.
    const std::shared_ptr<KeyboardKey> key = configuration.shownKeyboardKey();
    if (key == KeyboardKey::placeholder()) return false;
    ActionScope action(kAssignMacro);
    printDiagnostic("Macro key clicked in Remap tab");
    key->toDetail(selections.condition(), selections.layer())->applyTap(macro);
    if (auto next = configuration.keymap()->keyAfter(key->id())) selections.setKeyboardKey(std::move(next));
    return true;
}

bool tapCombo(Configuration& configuration, const Macro& macro) {
    // Only the combo on show: one of another condition slot or layer is neither drawn nor edited.
    const std::shared_ptr<Combo> combo = configuration.shownCombo();
    if (combo == Combo::placeholder()) return false;
    Selections& selections = *configuration.selections();
    ActionScope action(kAssignMacro);
    printDiagnostic("Macro key clicked in Combo tab");
    combo->toDetail()->applyTap(macro);

    const auto& list = configuration.comboCollection()->comboArray(selections.condition(), selections.layer());
    if (auto next = comboAfterFilling(*list, combo->id(), configuration.canAddCombos()))
        selections.setCombo(std::move(next));
    return true;
}

// A long press on a macro does what one on a palette key does: the macro becomes what is sent
// while held, and tap/hold is switched on so that it is.
void holdMacro(ToDetail& target, const Macro& macro) {
    target.setIsTapHoldEnabled(true);
    target.applyHold(macro);
}

} // namespace

bool isAssignableMacro(const Macro* macro) { return macro && macro != userMacro().get(); }

bool tapMacroKey(Configuration& configuration, const Macro& macro) {
    if (!isAssignableMacro(&macro)) return false;
    switch (configuration.selections()->tab()) {
    case SelectedTab::macro: printDiagnostic("Macro key clicked in macro tab"); return false;
    case SelectedTab::deviceEdit: printDiagnostic("Macro key clicked in deviceEdit tab"); return false;
    case SelectedTab::remap: return tapRemap(configuration, macro);
    case SelectedTab::combo: return tapCombo(configuration, macro);
    }
    return false;
}

bool macroLongPressOffered(const Configuration& configuration) {
    switch (configuration.selections()->tab()) {
    case SelectedTab::remap: return configuration.isKeyboardKeyShown();
    case SelectedTab::combo: return configuration.isComboShown();
    case SelectedTab::macro:
    case SelectedTab::deviceEdit: return false;
    }
    return false;
}

bool longPressMacroKey(Configuration& configuration, const Macro& macro) {
    if (!isAssignableMacro(&macro) || !macroLongPressOffered(configuration)) return false;
    Selections& selections = *configuration.selections();
    if (selections.tab() == SelectedTab::remap) {
        const std::shared_ptr<KeyboardKey> key = configuration.shownKeyboardKey();
        ActionScope action(kAssignHoldMacro);
        printDiagnostic("long pressed");
        holdMacro(*key->toDetail(selections.condition(), selections.layer()), macro);
        return true;
    }
    ActionScope action(kAssignHoldMacro);
    holdMacro(*configuration.shownCombo()->toDetail(), macro);
    return true;
}

} // namespace kq
