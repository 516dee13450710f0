#include "views/widgets/UserJSONEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolTip>

#include "model/Limits.h"
#include "views/widgets/ShownTextLimit.h"

namespace kq {

UserJSONEdit::UserJSONEdit(QWidget* parent) : QPlainTextEdit(parent) {}

bool UserJSONEdit::fits(QStringView inserted) {
    const auto limit = qsizetype(maxUserJSONLength);
    // In UTF-16 units, which are never fewer than characters: most edits are decided here,
    // without counting.
    const QTextCursor cursor = textCursor();
    const qsizetype selected = cursor.selectionEnd() - cursor.selectionStart();
    const qsizetype units = document()->characterCount() - 1; // less the closing paragraph mark
    if (units - selected + inserted.size() <= limit) return true;
    const qsizetype characters =
        codePointCount(toPlainText()) - codePointCount(cursor.selectedText()) + codePointCount(inserted);
    if (characters <= limit) return true;
    // After the edit has run its course, so the tool tip is not closed by its event; under the line
    // being edited, where the user looks, not under the whole box.
    QTimer::singleShot(0, this, [box = QPointer<UserJSONEdit>(this), characters] {
        if (!box) return;
        const QPoint at = box->viewport()->mapToGlobal(box->cursorRect().bottomLeft());
        QToolTip::showText(at, QString::fromStdString(userJSONTooLongNotice(std::size_t(characters))), box);
    });
    return false;
}

void UserJSONEdit::insertFromMimeData(const QMimeData* source) {
    // A paste, a drop and a middle-click paste come here before anything is inserted.
    if (source && source->hasText() && !isReadOnly() && !fits(source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void UserJSONEdit::keyPressEvent(QKeyEvent* event) {
    if (!isReadOnly()) {
        QString typed;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) typed = QStringLiteral("\n");
        else if (event->key() == Qt::Key_Tab && !tabChangesFocus()) typed = QStringLiteral("\t");
        else if (!event->text().isEmpty() && event->text().front().category() != QChar::Other_Control &&
                 !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            typed = event->text();
        if (!typed.isEmpty() && !fits(typed)) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void UserJSONEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!isReadOnly() && !event->commitString().isEmpty() && !fits(event->commitString())) {
        // The composition ends without its text.
        QInputMethodEvent withoutText(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&withoutText);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void showUserJSON(QPlainTextEdit* box, const std::string& text) {
    const std::size_t limit = maxUserJSONLength;
    // A character takes at most four bytes: a longer text is over the limit without counting.
    if (text.size() > limit && (text.size() > 4 * limit || characterCount(text) > limit)) {
        if (!box->document()->isEmpty()) {
            const QSignalBlocker blocker(box);
            box->clear();
        }
        box->setPlaceholderText(QStringLiteral("This custom JSON text takes %1, more than the %2 characters this box "
                                               "holds. It is kept as it is; what you type or paste here replaces it.")
                                    .arg(QString::fromStdString(sizeInMiB(text.size())))
                                    .arg(limit));
        return;
    }
    box->setPlaceholderText(QString());
    const QString shown = QString::fromStdString(text);
    if (box->toPlainText() != shown) {
        const QSignalBlocker blocker(box);
        box->setPlainText(shown);
    }
}

} // namespace kq
