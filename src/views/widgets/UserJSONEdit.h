#pragma once

// The box of a key's or a combo's custom JSON text. It holds at most maxUserJSONLength
// characters, counted as the reader counts them, and never cuts JSON: a paste, drop or keystroke
// that would take the text past the limit is left out whole, before the box takes it (a paste of
// many megabytes costs no more than counting it), and the box says why in a tool tip.

#include <QPlainTextEdit>

#include <string>

namespace kq {

class UserJSONEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit UserJSONEdit(QWidget* parent = nullptr);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Whether `inserted` fits in place of the selection; says why not when it does not.
    bool fits(QStringView inserted);
};

// Shows the model's text in `box` without writing it (only when it differs, so typing keeps its
// cursor). A text longer than the box holds (a row stored before the limit) is not loaded into it:
// the box shows a note instead, and what is typed or pasted there replaces the text.
void showUserJSON(QPlainTextEdit* box, const std::string& text);

} // namespace kq
