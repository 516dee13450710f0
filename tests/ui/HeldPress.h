#pragma once

// Holding a press for a time, as a person does, on a busy machine: the time alone is not enough,
// as the event loop may come back only after it and never run a timer that fell due in it (a long
// press), so the hold goes on until every such timer has run. Or the other way: the window busy the
// whole time, the event loop never run, so no timer runs before the release comes and only the
// time stamps of the press and its release can tell how long it was.

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace kq::test {

// The clock of the input events the tests stamp, in milliseconds.
inline quint64 inputTime() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return 1'000 + quint64(clock.elapsed());
}

enum class WhileHeld { loopRuns, windowBusy };

inline void holdPast(int ms, WhileHeld meanwhile = WhileHeld::loopRuns) {
    if (meanwhile == WhileHeld::windowBusy) {
        QThread::msleep(ulong(ms));
        return;
    }
    QTest::qWait(ms);
    const auto overdue = [ms] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QTimer* timer : top->findChildren<QTimer*>())
                if (timer->isActive() && timer->isSingleShot() && timer->interval() > 0 && timer->interval() <= ms &&
                    timer->remainingTime() == 0)
                    return true;
        return false;
    };
    if (!QTest::qWaitFor([&] { return !overdue(); }, 10000)) qWarning("a timer due within the hold never ran");
}

} // namespace kq::test
