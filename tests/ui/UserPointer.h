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
        const int rank = type == Qt::Popup              ? 5
                         : type == Qt::ToolTip          ? 4
                         : window == modal              ? 3
                         : type == Qt::Tool             ? 2
                         : window->transientParent()    ? 1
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

// Runs `open`, which opens a menu (one that runs its own event loop too), and returns the texts of
// its items (with " (off)" after a disabled one when `markDisabled`); then chooses the item
// `choose` in it by the keyboard, or closes it. Empty when no menu opened.
inline QStringList menuWhile(const std::function<void()>& open, const QString& choose = {}, bool markDisabled = false) {
    QStringList texts;
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || seen) return;
        seen = true;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            texts << action->text() + (markDisabled && !action->isEnabled() ? QStringLiteral(" (off)") : QString());
            if (!choose.isEmpty() && action->text() == choose) chosen = action;
        }
        if (!chosen) {
            menu->close();
            return;
        }
        menu->setActiveAction(chosen);
        QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    });
    poll.start();
    open();
    QTest::qWait(60);
    // A menu that is expected (an item to choose, or its items marked) may open later than that on
    // a loaded machine: left open past here, it would take the keys and the focus of what follows.
    if (markDisabled || !choose.isEmpty()) QTest::qWaitFor([&] { return seen; }, 2000);
    if (seen) QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 2000);
    QApplication::processEvents();
    return texts;
}

// Right-clicks at the point and returns the texts of the menu that opens (empty for none); the
// menu is closed again.
inline QStringList pointerMenu(QPoint global) {
    return menuWhile([global] { pointerClick(global, Qt::RightButton); });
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
