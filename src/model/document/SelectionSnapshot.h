#pragma once

// What the user has selected in a configuration (key, combo, macro, macro step), as the undo
// history sees it. Selecting something is no edit of its own: a step that only changes these
// four is not kept in the history, and every kept step remembers what was selected when it was
// made, so that undoing or redoing it shows the edit where it was made.

#include <memory>

namespace kq {

class Combo;
class KeyboardKey;
class Macro;
class Selections;
class ToDetail_macro;
struct UndoStep;

struct SelectionSnapshot {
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

// Whether every write of the step is to one of the four selected objects of a Selections.
bool onlySelects(const UndoStep& step);

} // namespace kq
