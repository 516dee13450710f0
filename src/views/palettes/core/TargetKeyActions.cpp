/*
 * Sends a click or a long press on a target key to the object the current editor tab has selected.
 * Each handler first finds its target and returns false if there is none, and only then opens an
 * ActionScope, writes the item and, for a click, moves the selection. The selection is therefore
 * the state that links one click to the next. The entry points dereference
 * configuration.selections() directly, so the configuration passed in must have selections.
 */
#include "views/palettes/core/TargetKeyActions.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "model/ChangeHub.h"
#include "model/Diagnostics.h"
#include "model/actions/ComboCollection.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"

namespace kq {

namespace {

// These are the undo step names: the first for clicks in all three editing tabs, the second for
// long presses.
constexpr std::string_view kAssignKey = "Assign Key";
constexpr std::string_view kAssignHoldKey = "Assign Hold Key";

// The selected combo while the selected condition slot and layer list it: a combo of another list
// is not on show, and nothing writes to it from here.
std::shared_ptr<Combo> shownComboOrNull(const Configuration& configuration) {
    // Turns the placeholder into null, so that callers need a single test before they write.
    std::shared_ptr<Combo> shown = configuration.shownCombo();
    return shown == Combo::placeholder() ? nullptr : shown;
}

bool tapRemap(Configuration& configuration, const CustomizeKey_to& item) {
    Selections& selections = *configuration.selections();
    // Only a key the keyboard draws: one of a switched-off block is not on show.
    const std::shared_ptr<KeyboardKey> key = configuration.shownKeyboardKey();
    // Here the placeholder means that no key is on show; writing to it would change an object that
    // belongs to no keymap.
    if (key == KeyboardKey::placeholder()) return false;
    ActionScope action(kAssignKey);
    // The detail is picked by the selected condition and layer, so one key can hold a different
    // target for each pair. Moving to the next key changes neither, and repeated clicks fill the
    // same condition and layer.
    key->toDetail(selections.condition(), selections.layer())->applyTap(item);
    if (auto next = configuration.keymap()->keyAfter(key->id())) selections.setKeyboardKey(std::move(next));
    return true;
}

bool tapCombo(Configuration& configuration, const CustomizeKey_to& item) {
    const std::shared_ptr<Combo> combo = shownComboOrNull(configuration);
    if (!combo) return false;
    Selections& selections = *configuration.selections();
    ActionScope action(kAssignKey);
    printDiagnostic("ontapped");
    combo->toDetail()->applyTap(item);

    // The list is read after the combo has been filled. canAddCombos() tells comboAfterFilling()
    // whether there is room for another combo, and a null answer leaves the selection on the combo
    // just filled.
    const auto& list = configuration.comboCollection()->comboArray(selections.condition(), selections.layer());
    if (auto next = comboAfterFilling(*list, combo->id(), configuration.canAddCombos()))
        selections.setCombo(std::move(next));
    return true;
}

bool tapMacro(Configuration& configuration, const CustomizeKey_to& item) {
    if (!configuration.isMacroSelected() || !configuration.isToDetailMacroSelected()) return false;
    Selections& selections = *configuration.selections();
    // Only a macro of this configuration, and only one of its own steps.
    const std::shared_ptr<Macro> macro = configuration.macroCollection()->macro(selections.macro()->id());
    // Finding the id is not enough: the macro found must be the very object selected, or the step
    // would be written to one macro while another is selected.
    if (!macro || macro != selections.macro()) return false;
    const Uuid stepID = selections.toDetail_macro()->id();
    // This is a local copy of the list, but its pointers are shared with the macro. Filling a step
    // through it reaches the document directly, whereas adding one needs setCollection() below.
    auto steps = macro->toDetailCollection()->collection();
    const auto at = std::ranges::find_if(steps, [&](const auto& step) { return step->id() == stepID; });
    if (at == steps.end()) return false;

    ActionScope action(kAssignKey);
    printDiagnostic("clicked in macro tab");
    (*at)->apply(item);
    // With three steps and the second selected, the click fills the second, selects the third and
    // adds nothing.
    if (std::next(at) != steps.end()) {
        selections.setToDetail_macro(*std::next(at));
        return true;
    }
    // The last step: the walk goes on to a new one, while the configuration has room for it.
    if (!configuration.canAddMacroSteps()) return true;
    // From here `at` must not be used again, because push_back() may move the elements. The new
    // step is stored in the macro before it is selected, so the next click finds it by its id.
    auto added = std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::ShiftSymbols::question));
    steps.push_back(added);
    macro->toDetailCollection()->setCollection(std::move(steps));
    selections.setToDetail_macro(std::move(added));
    return true;
}

} // namespace

bool tapTargetKey(Configuration& configuration, const CustomizeKey_to& item) {
    switch (configuration.selections()->tab()) {
    case SelectedTab::remap: return tapRemap(configuration, item);
    case SelectedTab::combo: return tapCombo(configuration, item);
    case SelectedTab::macro: return tapMacro(configuration, item);
    case SelectedTab::deviceEdit: printDiagnostic("wtf"); return false;
    }
    // Reached only for a tab value that none of the cases names.
    return false;
}

bool targetKeyHoldOffered(const Configuration& configuration) {
    const SelectedTab tab = configuration.selections()->tab();
    if (!targetKeyLongPressOffered(tab)) return false;
    // Past the check above only the remap and combo tabs remain, so the second branch stands for
    // the combo tab.
    return tab == SelectedTab::remap ? configuration.isKeyboardKeyShown() : configuration.isComboShown();
}

// Uses the same lookups as a click, so a key or combo that refuses a click refuses a hold as well.
// Nothing here touches the selection, and a click after a long press fills the tap half of the
// same target.
bool longPressTargetKey(Configuration& configuration, const CustomizeKey_to& item) {
    Selections& selections = *configuration.selections();
    switch (selections.tab()) {
    case SelectedTab::remap: {
        const std::shared_ptr<KeyboardKey> key = configuration.shownKeyboardKey();
        if (key == KeyboardKey::placeholder()) return false;
        ActionScope action(kAssignHoldKey);
        printDiagnostic("long pressed");
        key->toDetail(selections.condition(), selections.layer())->applyHold(item);
        return true;
    }
    case SelectedTab::combo: {
        const std::shared_ptr<Combo> combo = shownComboOrNull(configuration);
        if (!combo) return false;
        ActionScope action(kAssignHoldKey);
        printDiagnostic("long pressed");
        combo->toDetail()->applyHold(item);
        return true;
    }
    case SelectedTab::macro:
    case SelectedTab::deviceEdit: return false;
    }
    return false;
}

} // namespace kq
