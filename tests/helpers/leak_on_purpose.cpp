// A widget test that leaks on purpose: the sanitizer build runs it where the widget tests run, and
// helpers/a_leak_fails.cmake passes only when the leak check stops it.

#include <QObject>
#include <QtTest>

class LeakOnPurpose : public QObject {
    Q_OBJECT

private slots:
    void leaks() {
        // Out of reach once the function returns.
        volatile int* lost = new int(1);
        (void)lost;
    }
};

QTEST_MAIN(LeakOnPurpose)
#include "leak_on_purpose.moc"
