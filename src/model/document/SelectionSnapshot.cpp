/*
 * Copies seven parts of the editor selection and later writes back those that differ. Also tells
 * whether an undo step touched selections only.
 */
#include "model/document/SelectionSnapshot.h"

#include "model/ChangeHub.h"
#include "model/document/Selections.h"

namespace kq {

SelectionSnapshot SelectionSnapshot::of(const Selections& selections) {
    return {selections.tab(),   selections.layer(), selections.condition(),     selections.keyboardKey(),
            selections.combo(), selections.macro(), selections.toDetail_macro()};
}

// Equal values are skipped, so their setters are not called. A null key, combo, macro or macro
// detail in the snapshot leaves the current choice in place instead of clearing it.
void SelectionSnapshot::restore(Selections& selections) const {
    if (selections.tab() != tab) selections.setTab(tab);
    if (selections.layer() != layer) selections.setLayer(layer);
    if (selections.condition() != condition) selections.setCondition(condition);
    if (keyboardKey && selections.keyboardKey() != keyboardKey) selections.setKeyboardKey(keyboardKey);
    if (combo && selections.combo() != combo) selections.setCombo(combo);
    if (macro && selections.macro() != macro) selections.setMacro(macro);
    if (toDetail_macro && selections.toDetail_macro() != toDetail_macro) selections.setToDetail_macro(toDetail_macro);
}

bool onlyChangesViewState(const UndoStep& step) {
    // Without this test an empty step would pass the loop and return true.
    if (step.changes.empty()) return false;
    for (const Change& change : step.changes)
        if (dynamic_cast<const Selections*>(change.object.get()) == nullptr) return false;
    return true;
}

} // namespace kq
