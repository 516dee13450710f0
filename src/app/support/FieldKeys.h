#pragma once

// How the window's keys meet the text fields in it.

#include <QKeySequence>

class QWidget;

namespace kq {

// Where Ctrl+Z and Ctrl+Shift+Z (and the platform's other undo and redo keys) act while `focus`
// has the keyboard focus: on the text of a field that edits nothing of the model (a search field),
// else on the window's Undo and Redo (a field marked by markEditsModel, whose every edit is in the
// configuration's history, and every control that is no text field).
enum class UndoKeysTarget { window, field };
UndoKeysTarget undoKeysTarget(const QWidget* focus);

// Routes the undo and redo keys of every text field of the application by undoKeysTarget, whatever
// the field and the platform's key bindings would do: a field's own history takes Ctrl+Shift+Z for
// redo too. Installed once, by the window.
void routeUndoKeys();

// Whether the key press is one of the undo or redo keys.
bool isUndoOrRedoKey(const QKeyCombination& key);

// Whether the keys are ones a text field needs for editing: copy, cut, paste, select all, delete.
bool isTextEditingKey(const QKeySequence& keys);

} // namespace kq
