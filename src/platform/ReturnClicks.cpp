/*
 * Translates Return and Enter key events into Space events sent to the same focused button,
 * through a single event filter on the application object that sees events before their receivers
 * do.
 */
#include "platform/ReturnClicks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace kq {
namespace {

// Only a QPushButton is left out in a dialog; a check box there still qualifies.
bool clicksOnReturn(const QObject* watched) {
    const auto* button = qobject_cast<const QAbstractButton*>(watched);
    if (!button || button != QApplication::focusWidget()) return false;
    return !(qobject_cast<const QPushButton*>(button) && qobject_cast<const QDialog*>(button->window()));
}

class ReturnClicks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // Keypad Enter carries KeypadModifier, so that bit is masked off; Shift+Return still fails
        // the test.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !clicksOnReturn(watched)) return false;
        // The button's own Space: pressed down on the press, clicked on the release, a repeat
        // ignored, all as the button does it.
        QKeyEvent space(key->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
        space.setTimestamp(key->timestamp());
        // This Space passes through the same filter again, which lets it by because its key is not
        // Return or Enter.
        QApplication::sendEvent(watched, &space);
        key->setAccepted(space.isAccepted());
        // If the button refuses the Space, false lets the original key event go on to it.
        return space.isAccepted();
    }
};

} // namespace

void makeReturnClickButtons() {
    // Needs qApp to exist at the first call; later calls install nothing.
    static ReturnClicks* filter = [] {
        auto* made = new ReturnClicks(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    (void)filter;
}

} // namespace kq
