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

// The document's own combo with the selected combo's id, looked up in the selected condition
// slot and layer: a selection the document no longer holds there is not written through.
std::shared_ptr<Combo> selectedComboInPlace(const Configuration& configuration) {
    if (!configuration.isComboSelected()) return nullptr;
    const Selections& selections = *configuration.selections();
    const Uuid id = selections.combo()->id();
    const auto& list = configuration.comboCollection()->comboArray(selections.condition(), selections.layer());
    for (const auto& combo : list->array())
        if (combo->id() == id) return combo;
    return nullptr;
}

bool tapRemap(Configuration& configuration, const Macro& macro) {
    Selections& selections = *configuration.selections();
    const std::shared_ptr<KeyboardKey> key = selections.keyboardKey();
    if (!configuration.isKeyboardKeySelected() || !key) return false;
    ActionScope action(kAssignMacro);
    printDiagnostic("Macro key clicked in Remap tab");
    key->toDetail(selections.condition(), selections.layer())->applyTap(macro);
    if (auto next = configuration.keymap()->keyAfter(key->id())) selections.setKeyboardKey(std::move(next));
    return true;
}

bool tapCombo(Configuration& configuration, const Macro& macro) {
    if (!configuration.isComboSelected()) return false;
    Selections& selections = *configuration.selections();
    const std::shared_ptr<Combo> selected = selections.combo();
    ActionScope action(kAssignMacro);
    printDiagnostic("Macro key clicked in Combo tab");
    // The document's own object when it holds the selection; otherwise the selected one itself.
    const std::shared_ptr<Combo> found = selectedComboInPlace(configuration);
    (found ? found : selected)->toDetail()->applyTap(macro);

    const auto& list = configuration.comboCollection()->comboArray(selections.condition(), selections.layer());
    // Not in this slot and layer: the selection stays.
    if (auto next = comboAfterFilling(*list, selected->id(), configuration.canAddCombos()))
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
    case SelectedTab::remap: return configuration.isKeyboardKeySelected();
    case SelectedTab::combo: return configuration.isComboSelected();
    case SelectedTab::macro:
    case SelectedTab::deviceEdit: return false;
    }
    return false;
}

bool longPressMacroKey(Configuration& configuration, const Macro& macro) {
    if (!isAssignableMacro(&macro) || !macroLongPressOffered(configuration)) return false;
    Selections& selections = *configuration.selections();
    if (selections.tab() == SelectedTab::remap) {
        const std::shared_ptr<KeyboardKey> key = selections.keyboardKey();
        if (!key) return false;
        ActionScope action(kAssignHoldMacro);
        printDiagnostic("long pressed");
        holdMacro(*key->toDetail(selections.condition(), selections.layer()), macro);
        return true;
    }
    const std::shared_ptr<Combo> found = selectedComboInPlace(configuration);
    ActionScope action(kAssignHoldMacro);
    holdMacro(*(found ? found : selections.combo())->toDetail(), macro);
    return true;
}

} // namespace kq
