#pragma once

// Keys as an X server sends them to the window on top (a menu's, else the active window), with
// its key codes and its clock: a held key repeats as a release and a press of one time stamp that
// Qt leaves unflagged. The server also answers which keys are down now (KeyRepeats.h asks). The
// event loop is kept busy the while, as on a loaded machine: work in slices of 10 ms, the loop run
// between them.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWindow>
#include <QtTest>

#include <set>

#include "platform/KeyRepeats.h"

namespace kq::test {

class XKeyboard {
public:
    XKeyboard() {
        clock_.start();
        setKeyDownQuery([this](const QKeyEvent& release) -> std::optional<bool> {
            return down_.contains(release.nativeScanCode());
        });
    }
    ~XKeyboard() { setKeyDownQuery({}); }
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    // The server's clock, in milliseconds.
    quint64 now() const { return 1'000'000 + quint64(clock_.elapsed()); }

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

    void press(Qt::Key key, quint64 at) {
        down_.insert(codeOf(key));
        send(QEvent::KeyPress, key, at);
    }
    void release(Qt::Key key, quint64 at) {
        down_.erase(codeOf(key));
        send(QEvent::KeyRelease, key, at);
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
    }

    // The X key code of the keys the tests hold.
    static quint32 codeOf(Qt::Key key) {
        switch (key) {
        case Qt::Key_Space: return 65;
        case Qt::Key_Return: return 36;
        case Qt::Key_Escape: return 9;
        case Qt::Key_Delete: return 119;
        default: return 0;
        }
    }

private:
    static void send(QEvent::Type type, Qt::Key key, quint64 at) {
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* top = popup ? popup : QApplication::activeWindow();
        QVERIFY2(top && top->windowHandle(), "no window has the keyboard");
        QKeyEvent event(type, key, Qt::NoModifier, codeOf(key), 0, 0,
                        key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        event.setTimestamp(at);
        QCoreApplication::sendEvent(top->windowHandle(), &event);
    }

    QElapsedTimer clock_;
    std::set<quint32> down_;
};

} // namespace kq::test
