#pragma once

// Holding a press for a time, as a person does, on a busy machine: the time alone is not enough,
// as the event loop may come back only after it and never run a timer that fell due in it (a long
// press), so the hold goes on until every such timer has run.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace kq::test {

inline void holdPast(int ms) {
    QTest::qWait(ms);
    const auto overdue = [ms] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QTimer* timer : top->findChildren<QTimer*>())
                if (timer->isActive() && timer->isSingleShot() && timer->interval() > 0 &&
                    timer->interval() <= ms && timer->remainingTime() == 0)
                    return true;
        return false;
    };
    if (!QTest::qWaitFor([&] { return !overdue(); }, 10000)) qWarning("a timer due within the hold never ran");
}

} // namespace kq::test
