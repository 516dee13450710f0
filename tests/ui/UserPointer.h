#pragma once

// The pointer and the keyboard as a user drives them: every event goes to the window that lies on
// top at the point on the screen (a popover's own window, else the editor's), so popovers, menus,
// overlays and grabs take it as they would for a person.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace kq::test {

// The topmost visible window at a point of the screen, as the window system stacks them: a menu,
// then a popover shown by hovering, then a modal window (an alert, a sheet; the window system
// hands it the click), then a popover opened by a click, then a window over its parent (a
// dialog), then the rest.
inline QWindow* windowAt(QPoint global) {
    QWindow* found = nullptr;
    int foundRank = -1;
    const QWindow* modal = QGuiApplication::modalWindow();
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || !window->geometry().contains(global)) continue;
        const Qt::WindowType type = window->type();
        const int rank = type == Qt::Popup           ? 5
                         : type == Qt::ToolTip       ? 4
                         : window == modal           ? 3
                         : type == Qt::Tool          ? 2
                         : window->transientParent() ? 1
                                                     : 0;
        if (rank > foundRank) {
            found = window;
            foundRank = rank;
        }
    }
    return found;
}

// The centre of a widget's rectangle `local` (its whole rectangle when empty) on the screen.
inline QPoint screenPoint(const QWidget* widget, QRectF local = {}) {
    if (local.isEmpty()) local = widget->rect();
    return widget->mapToGlobal(local.center().toPoint());
}

inline void pointerClick(QPoint global, Qt::MouseButton button = Qt::LeftButton) {
    QWindow* window = windowAt(global);
    QVERIFY2(window, "nothing on the screen there");
    QTest::mouseClick(window, button, {}, window->mapFromGlobal(global));
}

inline void pointerDoubleClick(QPoint global) {
    QWindow* window = windowAt(global);
    QVERIFY2(window, "nothing on the screen there");
    QTest::mouseDClick(window, Qt::LeftButton, {}, window->mapFromGlobal(global));
}

inline void pointerMove(QPoint global) {
    QWindow* window = windowAt(global);
    QVERIFY2(window, "nothing on the screen there");
    QTest::mouseMove(window, window->mapFromGlobal(global));
}

// Moves away and back onto the point, the way a pointer comes to rest on something.
inline void pointerRestOn(QPoint global) {
    pointerMove(global + QPoint(0, 200));
    pointerMove(global);
}

// Offscreen, a window that shows takes the keyboard by a notice handled a little later, and one
// that hides gives it back to nobody (a window system gives it to the window beneath). A menu that
// closes before its notice is handled loses the keyboard to the closed menu, or to no window, and
// with it the focus of the window it came from.

// Whether the menu may be closed without losing the keyboard: offscreen, once it has it; elsewhere
// at once.
inline bool menuTookTheKeyboard(const QMenu* menu) {
    return QGuiApplication::platformName() != QLatin1String("offscreen") ||
           QGuiApplication::focusWindow() == menu->windowHandle();
}

// Gives the keyboard back to `window` once a menu has closed, where no other shown window took it
// (a dialog that a menu's item opened keeps it), and waits until the window has it.
inline void giveKeyboardBack(QWidget* window) {
    if (!window || !window->isVisible()) return;
    QApplication::processEvents(); // a notice still queued lands first
    const QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && !qobject_cast<const QMenu*>(active) && active->windowHandle() &&
        active->windowHandle()->isActive())
        return;
    window->activateWindow();
    QVERIFY2(QTest::qWaitForWindowActive(window), "the window did not get the keyboard back");
}

// Closes an open menu as a person does, once it has taken the keyboard, and gives the keyboard back
// to `window`.
inline void closeMenu(QMenu* menu, QWidget* window) {
    QVERIFY(QTest::qWaitFor([menu] { return menuTookTheKeyboard(menu); }));
    menu->close();
    QTRY_VERIFY(!menu->isVisible());
    giveKeyboardBack(window);
}

// Runs `open`, which opens a menu (one that runs its own event loop too), and returns the texts of
// its items (with " (off)" after a disabled one when `markDisabled`); then chooses the item
// `choose` in it by the keyboard, or closes it. Empty when no menu opened. Once the menu has
// closed, the window that had the keyboard before has it again.
inline QStringList menuWhile(const std::function<void()>& open, const QString& choose = {}, bool markDisabled = false) {
    QWidget* const keyboardWindow = QApplication::activeWindow();
    QStringList texts;
    bool seen = false;
    bool done = false;
    QPointer<QAction> chosen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || done) return;
        if (!seen) {
            seen = true;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator()) continue;
                texts << action->text() + (markDisabled && !action->isEnabled() ? QStringLiteral(" (off)") : QString());
                if (!choose.isEmpty() && action->text() == choose) chosen = action;
            }
        }
        if (!menuTookTheKeyboard(menu)) return;
        done = true;
        if (!chosen) {
            menu->close();
            return;
        }
        menu->setActiveAction(chosen);
        QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    });
    poll.start();
    open();
    // The menu may open well after the event that asks for it on a loaded machine: left open past
    // here, it would take the keys and the focus of what follows.
    (void)QTest::qWaitFor([&] { return seen; }, 2000);
    if (seen && !QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }))
        QTest::qFail("the menu stayed open", __FILE__, __LINE__);
    poll.stop();
    if (seen) giveKeyboardBack(keyboardWindow);
    QApplication::processEvents();
    return texts;
}

// Right-clicks at the point and returns the texts of the menu that opens (empty for none); chooses
// its item `choose`, or closes it.
inline QStringList pointerMenu(QPoint global, const QString& choose = {}) {
    return menuWhile([global] { pointerClick(global, Qt::RightButton); }, choose);
}

// Drops `mime` at the point the way the drag machinery does; returns whether it was taken.
inline bool pointerDrop(QPoint global, QMimeData* mime) {
    std::unique_ptr<QMimeData> owned(mime);
    QWindow* window = windowAt(global);
    if (!window) return false;
    const QPoint at = window->mapFromGlobal(global);
    QDragEnterEvent enter(at, Qt::CopyAction, owned.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    // As the drag machinery does: a move starts out taken when the last answer was yes.
    QDragMoveEvent move(at, Qt::CopyAction, owned.get(), Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(enter.dropAction());
    move.setAccepted(enter.isAccepted());
    QApplication::sendEvent(window, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(window, &leave);
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, owned.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

// A key as X11 and Wayland deliver it (the native scan code is the evdev code plus 8), to the
// window that has the keyboard.
inline void nativeKey(QWidget& window, Qt::Key key, quint32 evdev) {
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QKeyEvent press(QEvent::KeyPress, key, {}, evdev + 8, 0, 0, QString());
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, {}, evdev + 8, 0, 0, QString());
    QApplication::sendEvent(to, &release);
}

} // namespace kq::test
