#pragma once

// Keys as an X server sends them to the window on top (a menu's, else the active window), with
// its key codes and its clock, through the window-system interface as the X11 platform hands them
// in: a held key repeats as a release and a press of one time stamp that Qt leaves unflagged. The
// server also answers which keys are down now (KeyRepeats.h asks). The event loop is kept busy the
// while, as on a loaded machine: work in slices of 10 ms, the loop run between them. With the
// accessibility bridge on (support/AccessibilityBus.h), a hold ends once the bridge has handed
// back its copies of every key event.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWindow>
#include <QtTest>

#include <set>

#include "HeldPress.h"
#include "platform/KeyRepeats.h"
#include "support/AccessibilityBus.h"
#include "support/WindowSystemInput.h"

namespace kq::test {

class XKeyboard {
public:
    XKeyboard() {
        setKeyDownQuery([this](const QKeyEvent& release) -> std::optional<bool> {
            return down_.contains(release.nativeScanCode());
        });
    }
    ~XKeyboard() { setKeyDownQuery({}); }
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    // The server's clock, in milliseconds: one for the whole run, as the server's is.
    static quint64 now() { return inputTime(); }

    // Keeps the event loop busy for `ms`: 10 ms of work, the loop run, again.
    static void busy(int ms) {
        QElapsedTimer spent;
        spent.start();
        while (spent.elapsed() < ms) {
            QElapsedTimer slice;
            slice.start();
            while (slice.elapsed() < 10 && spent.elapsed() < ms) {
            }
            QCoreApplication::processEvents();
        }
    }

    // The modifiers held with every key from now on (none at first).
    void holdModifiers(Qt::KeyboardModifiers modifiers) { modifiers_ = modifiers; }

    // `delivery` queued: the event waits for the event loop's next turn, as behind a busy window.
    void press(Qt::Key key, quint64 at, Delivery delivery = Delivery::now) {
        down_.insert(codeOf(key));
        send(QEvent::KeyPress, key, at, delivery);
    }
    void release(Qt::Key key, quint64 at, Delivery delivery = Delivery::now) {
        down_.erase(codeOf(key));
        send(QEvent::KeyRelease, key, at, delivery);
    }
    // A repeat as X11 makes it: a release and a press of one time stamp, the key still down.
    void repeat(Qt::Key key, quint64 at, Delivery delivery = Delivery::now) {
        send(QEvent::KeyRelease, key, at, delivery);
        send(QEvent::KeyPress, key, at, delivery);
    }

    // `key` held: its press; the first repeat after `delayMs`, then one each `intervalMs`, `repeats`
    // in all, each a release and a press of the server's time at the release, the press sent
    // `gapMs` after the release; then the release.
    void hold(Qt::Key key, int repeats, int gapMs, int delayMs = 660, int intervalMs = 40) {
        press(key, now());
        busy(delayMs);
        for (int i = 0; i < repeats; ++i) {
            const quint64 at = now();
            send(QEvent::KeyRelease, key, at);
            busy(gapMs);
            send(QEvent::KeyPress, key, at);
            busy(intervalMs);
        }
        release(key, now());
        settleBridge();
    }

    // How many repeats X11 makes of a key held `ms` (the first after 660 ms, then every 40 ms).
    static int repeatsIn(int ms) { return ms < 660 ? 0 : 1 + (ms - 660) / 40; }

    // The X key code of the keys the tests hold.
    static quint32 codeOf(Qt::Key key) {
        switch (key) {
        case Qt::Key_Space: return 65;
        case Qt::Key_Return: return 36;
        case Qt::Key_Enter: return 104;
        case Qt::Key_Escape: return 9;
        case Qt::Key_Delete: return 119;
        case Qt::Key_Backspace: return 22;
        case Qt::Key_Left: return 113;
        case Qt::Key_Right: return 114;
        case Qt::Key_Up: return 111;
        case Qt::Key_Down: return 116;
        case Qt::Key_A: return 38;
        case Qt::Key_Q: return 24;
        case Qt::Key_W: return 25;
        case Qt::Key_E: return 26;
        case Qt::Key_O: return 32;
        case Qt::Key_Z: return 52;
        case Qt::Key_N: return 57;
        default: return 0;
        }
    }
    static QString textOf(Qt::Key key) {
        switch (key) {
        case Qt::Key_Space: return QStringLiteral(" ");
        case Qt::Key_Return:
        case Qt::Key_Enter: return QStringLiteral("\r");
        case Qt::Key_Backspace: return QStringLiteral("\b");
        case Qt::Key_Delete: return QStringLiteral("\x7f");
        case Qt::Key_A: return QStringLiteral("a");
        default: return {};
        }
    }

    // With the accessibility bridge on, returns once it has handed back what it holds.
    static void settleBridge() {
        if (onAccessibilityBus()) QVERIFY2(drainAccessibilityBridge(), "the bridge kept key events");
    }

private:
    void send(QEvent::Type type, Qt::Key key, quint64 at, Delivery delivery = Delivery::now) const {
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* top = popup ? popup : QApplication::activeWindow();
        QVERIFY2(top && top->windowHandle(), "no window has the keyboard");
        // The X11 platform hands a key to the window that has the keyboard as it reads it; a key
        // with Control types no text.
        const QString text = modifiers_ & Qt::ControlModifier ? QString() : textOf(key);
        windowSystemKey(delivery == Delivery::queued ? nullptr : top->windowHandle(), type, key, codeOf(key), text, at,
                        delivery, false, modifiers_);
    }

    std::set<quint32> down_;
    Qt::KeyboardModifiers modifiers_;
};

} // namespace kq::test
