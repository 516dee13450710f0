#pragma once

// Text fields that write the model as the user types. Each edit session of such a field (from
// focusing it to leaving it) is one undo step named after the field, and Ctrl+Z and Ctrl+Shift+Z
// in it act on the window's Undo and Redo, not on the field's own history, which would fall out of
// step with the model. The window routes the keys by the mark set here; fields without it (search
// fields) keep their own undo.

#include <QLineEdit>
#include <QString>

#include <functional>
#include <string>

class QPlainTextEdit;
class QWidget;

namespace kq {

// Marks a field whose text is written to the model.
void markEditsModel(QWidget* field);
bool editsModel(const QWidget* field);

// Writes each edit of the user's through `write`, inside an undo step named `step` that merges
// with the field's other edits of the same session; marks the field. Programmatic changes (under
// a QSignalBlocker, or QLineEdit::setText) write nothing.
void bindTextField(QLineEdit* field, std::string step, std::function<void(const QString&)> write);
void bindTextField(QPlainTextEdit* field, std::string step, std::function<void(const QString&)> write);

// A name made of white space alone (not an empty one), which a name field does not take: it
// would show as nothing in the lists.
bool isBlankName(const QString& name);

// A field for a name the model holds. Focus that comes by Tab puts the cursor at the end of the
// name instead of selecting it all, so that a key typed next (Space, on its way elsewhere) adds to
// the name rather than replacing it.
class NameField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace kq
