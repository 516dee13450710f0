#pragma once

#include <QKeySequence>

class QWidget;

namespace kq {

// Leaves Ctrl+Z and Ctrl+Shift+Z (and the platform's other undo and redo keys) in a text field to
// the window's Undo and Redo. Every edit of such a field is written to the model at once, so the
// configuration's history holds it; the field's own history would only fall out of step with it.
void leaveUndoToWindow(QWidget* field);

// Whether the key press is one of the undo or redo keys.
bool isUndoOrRedoKey(const QKeyCombination& key);

// Whether the keys are ones a text field needs for editing: copy, cut, paste, select all, delete.
bool isTextEditingKey(const QKeySequence& keys);

} // namespace kq
