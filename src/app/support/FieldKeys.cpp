#include "app/support/FieldKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include "views/widgets/ModelTextField.h"

namespace kq {
namespace {

bool isRedoKey(const QKeyCombination& key) {
    const QKeySequence pressed(key);
    return QKeySequence::keyBindings(QKeySequence::Redo).contains(pressed) ||
           pressed == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
}

// The field's own history, or nothing for a widget that is no editable text field.
struct OwnHistory {
    void (*undo)(QWidget*) = nullptr;
    void (*redo)(QWidget*) = nullptr;
};

OwnHistory ownHistory(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget); line && !line->isReadOnly())
        return {[](QWidget* w) { static_cast<QLineEdit*>(w)->undo(); },
                [](QWidget* w) { static_cast<QLineEdit*>(w)->redo(); }};
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget); plain && !plain->isReadOnly())
        return {[](QWidget* w) { static_cast<QPlainTextEdit*>(w)->undo(); },
                [](QWidget* w) { static_cast<QPlainTextEdit*>(w)->redo(); }};
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget); rich && !rich->isReadOnly())
        return {[](QWidget* w) { static_cast<QTextEdit*>(w)->undo(); },
                [](QWidget* w) { static_cast<QTextEdit*>(w)->redo(); }};
    return {};
}

class UndoKeyRouter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool override = event->type() == QEvent::ShortcutOverride;
        if ((!override && event->type() != QEvent::KeyPress) || !watched->isWidgetType()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isUndoOrRedoKey(key->keyCombination())) return false;
        auto* widget = static_cast<QWidget*>(watched);
        const OwnHistory own = ownHistory(widget);
        // A button, a list, the drawn keyboard: nothing claims the keys, the window's shortcut runs.
        if (!own.undo) return false;
        if (undoKeysTarget(widget) == UndoKeysTarget::window) {
            // Not claimed, so the window's shortcut runs; and when there is nothing to undo, the
            // key press does not fall through to the field's own history either.
            if (override) event->ignore();
            return true;
        }
        // The field's: claimed, so no shortcut of the window runs, and done here, so that
        // Ctrl+Shift+Z is redo whatever the platform binds.
        if (override) {
            event->accept();
            return true;
        }
        (isRedoKey(key->keyCombination()) ? own.redo : own.undo)(widget);
        return true;
    }
};

} // namespace

UndoKeysTarget undoKeysTarget(const QWidget* focus) {
    return ownHistory(focus).undo && !editsModel(focus) ? UndoKeysTarget::field : UndoKeysTarget::window;
}

void routeUndoKeys() {
    static QPointer<UndoKeyRouter> router;
    if (router || !QCoreApplication::instance()) return;
    router = new UndoKeyRouter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(router);
}

bool isUndoOrRedoKey(const QKeyCombination& key) {
    const QKeySequence pressed(key);
    return QKeySequence::keyBindings(QKeySequence::Undo).contains(pressed) || isRedoKey(key);
}

bool isTextEditingKey(const QKeySequence& keys) {
    for (const auto standard : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::SelectAll,
                                QKeySequence::Delete, QKeySequence::Backspace})
        if (QKeySequence::keyBindings(standard).contains(keys)) return true;
    return false;
}

} // namespace kq
