#include "model/document/SelectionSnapshot.h"

#include "model/ChangeHub.h"
#include "model/document/Selections.h"

namespace kq {

SelectionSnapshot SelectionSnapshot::of(const Selections& selections) {
    return {selections.keyboardKey(), selections.combo(), selections.macro(), selections.toDetail_macro()};
}

void SelectionSnapshot::restore(Selections& selections) const {
    if (keyboardKey && selections.keyboardKey() != keyboardKey) selections.setKeyboardKey(keyboardKey);
    if (combo && selections.combo() != combo) selections.setCombo(combo);
    if (macro && selections.macro() != macro) selections.setMacro(macro);
    if (toDetail_macro && selections.toDetail_macro() != toDetail_macro) selections.setToDetail_macro(toDetail_macro);
}

bool onlySelects(const UndoStep& step) {
    if (step.changes.empty()) return false;
    for (const Change& change : step.changes) {
        if (dynamic_cast<const Selections*>(change.object.get()) == nullptr) return false;
        const Field field = change.field;
        if (field != Selections::keyboardKeyField && field != Selections::comboField &&
            field != Selections::macroField && field != Selections::toDetail_macroField)
            return false;
    }
    return true;
}

} // namespace kq
