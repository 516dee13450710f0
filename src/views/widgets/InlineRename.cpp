#include "views/widgets/InlineRename.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

namespace kq {

// Ends a rename at a press of any button elsewhere in the field's window: a click on something
// that takes no focus (an empty pane, say) leaves the field as surely as one that does. Presses
// in other windows (a menu of the field's own, a popover) leave it open.
class InlineRename::PressElsewhere : public QObject {
public:
    explicit PressElsewhere(InlineRename& rename) : QObject(&rename), rename_(rename) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) return false;
        const auto* pressed = static_cast<const QWidget*>(watched);
        const QWidget* field = rename_.field_;
        if (field && pressed != field && !field->isAncestorOf(pressed) && pressed->window() == field->window())
            rename_.finish();
        return false; // the press goes on to what it was meant for
    }

private:
    InlineRename& rename_;
};

InlineRename::InlineRename(QAbstractItemView* view)
    : QObject(view), view_(view), pressElsewhere_(new PressElsewhere(*this)) {}

QLineEdit* InlineRename::field() const { return qobject_cast<QLineEdit*>(field_.data()); }

QLineEdit* InlineRename::start(const QModelIndex& row, std::function<void(const QString&)> restore) {
    if (!row.isValid()) return nullptr;
    if (QLineEdit* open = field(); open && row_ == QPersistentModelIndex(row)) {
        open->setFocus(Qt::OtherFocusReason);
        return open;
    }
    finish();
    view_->scrollTo(row);
    view_->openPersistentEditor(row);
    auto* field = qobject_cast<QLineEdit*>(view_->indexWidget(row));
    if (!field) {
        view_->closePersistentEditor(row);
        return nullptr;
    }
    field_ = field;
    row_ = QPersistentModelIndex(row);
    before_ = field->text();
    restore_ = std::move(restore);
    field->installEventFilter(this);
    QCoreApplication::instance()->installEventFilter(pressElsewhere_);
    field->selectAll();
    field->setFocus(Qt::OtherFocusReason);
    return field;
}

void InlineRename::finish(bool revert) {
    if (!field_) return;
    QCoreApplication::instance()->removeEventFilter(pressElsewhere_);
    QLineEdit* field = this->field();
    field_ = nullptr;
    const QPersistentModelIndex row = std::exchange(row_, QPersistentModelIndex());
    if (!field) { // being destroyed: the view is done with it
        emit finished();
        return;
    }
    field->removeEventFilter(this);
    // The window's focus, also while the window waits to be active again (a press can come before
    // its activation, as after a menu closes): else the focus is left on a deleted field.
    const bool hadFocus = field->window()->focusWidget() == field;
    // Written back while the focus is still in the field: one step of Undo with the typing.
    if (revert && restore_ && field->text() != before_) restore_(before_);
    restore_ = nullptr;
    // The list takes the focus before the field hides, so that it goes nowhere else meanwhile.
    if (hadFocus) view_->setFocus(Qt::OtherFocusReason);
    // The view deletes the editor later, not inside the handler that may be running on it.
    if (row.isValid()) {
        view_->closePersistentEditor(row);
    } else {
        field->deleteLater();
    }
    emit finished();
}

bool InlineRename::eventFilter(QObject* watched, QEvent* event) {
    // A field being destroyed is a line edit no more: it is left alone.
    const QLineEdit* field = this->field();
    if (!field || watched != field) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier) break;
        const bool ends = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
        // The key that started the rename, held, repeats into the field: it ends nothing.
        if (ends && key->isAutoRepeat()) return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            finish();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            finish(true);
            return true;
        }
        break;
    }
    case QEvent::ShortcutOverride: {
        // Escape ends the rename before any shortcut of the window sees it.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !(key->modifiers() & ~Qt::KeypadModifier)) event->accept();
        break;
    }
    case QEvent::FocusOut: {
        // A menu of the field's own, or another window taking over for a moment, leaves it open.
        // So does the menu bar, which gives the focus back to the field when it is left.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || reason == Qt::MenuBarFocusReason)
            break;
        finish();
        break;
    }
    case QEvent::FocusIn:
        // Back from the menu bar: the rename ends as by Return, and the list takes the focus (and
        // shows it), rather than the menu bar handing it to a field that is about to go.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MenuBarFocusReason) finish();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kq
