#pragma once

// The view state of a configuration as the undo history sees it. Every member of its Selections
// (tab, layer, condition slot, the selected key, combo, macro and step, the palette tabs) is where
// the user looks, not what they made: a step that only changes these is not kept in the history,
// and every kept step remembers where the user was when it was made (tab, layer, condition slot
// and selection), so that undoing or redoing it shows the edit where it was made.

#include <memory>

#include "keycodes/Layer.h"
#include "model/document/ConditionSlot.h"
#include "model/document/SelectedTab.h"

namespace kq {

class Combo;
class KeyboardKey;
class Macro;
class Selections;
class ToDetail_macro;
struct UndoStep;

struct SelectionSnapshot {
    SelectedTab tab = SelectedTab::remap;
    Layer layer = Layer::layer0;
    SpecificCondition condition = SpecificCondition::condition0;
    std::shared_ptr<KeyboardKey> keyboardKey;
    std::shared_ptr<Combo> combo;
    std::shared_ptr<Macro> macro;
    std::shared_ptr<ToDetail_macro> toDetail_macro;

    static SelectionSnapshot of(const Selections& selections);
    // Writes back what differs (observed writes, recorded like any other: callers replaying a
    // step pause the recording).
    void restore(Selections& selections) const;

    friend bool operator==(const SelectionSnapshot&, const SelectionSnapshot&) = default;
};

// Whether every write of the step is to a Selections: the step only changes where the user looks.
bool onlyChangesViewState(const UndoStep& step);

} // namespace kq
