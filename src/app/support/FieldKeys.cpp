#include "app/support/FieldKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace kq {
namespace {

// Declines the field's claim on the undo and redo keys, so the shortcut reaches the window.
class UndoKeysToWindow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool override = event->type() == QEvent::ShortcutOverride;
        if (override || event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (isUndoOrRedoKey(key->keyCombination())) {
                // Not claimed, so the window's shortcut runs; and when there is nothing to undo,
                // the key press does not fall through to the field's own history either.
                if (override) event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

UndoKeysToWindow& filter() {
    static auto* instance = new UndoKeysToWindow(QCoreApplication::instance());
    return *instance;
}

} // namespace

bool isUndoOrRedoKey(const QKeyCombination& key) {
    const QKeySequence pressed(key);
    for (const auto standard : {QKeySequence::Undo, QKeySequence::Redo})
        for (const QKeySequence& binding : QKeySequence::keyBindings(standard))
            if (binding == pressed) return true;
    return pressed == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
}

bool isTextEditingKey(const QKeySequence& keys) {
    for (const auto standard : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::SelectAll,
                                QKeySequence::Delete, QKeySequence::Backspace})
        if (QKeySequence::keyBindings(standard).contains(keys)) return true;
    return false;
}

void leaveUndoToWindow(QWidget* field) {
    if (field) field->installEventFilter(&filter());
}

} // namespace kq
