#include "app/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QtTest>

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithTitle() {
        kq::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Keyquilt"));
        QVERIFY(window.width() > 400);
        QVERIFY(window.height() > 300);
        const QImage shot = window.grab().toImage();
        QVERIFY(!shot.isNull());
        shot.save(QStringLiteral(KEYQUILT_BUILD_DIR "/main_window.png"));
    }

    // The real executable starts, stays up, and starts again after it was ended.
    void executableStartsTwice() {
        for (int i = 0; i < 2; ++i) {
            QProcess app;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("XDG_DATA_HOME"), QDir::tempPath() + QStringLiteral("/keyquilt-start-test"));
            app.setProcessEnvironment(env);
            app.start(QStringLiteral(KEYQUILT_APP_PATH), {});
            QVERIFY(app.waitForStarted(10000));
            QVERIFY(!app.waitForFinished(1500));
            QCOMPARE(app.state(), QProcess::Running);
            app.terminate();
            QVERIFY(app.waitForFinished(10000));
        }
    }

    void opensTwiceInARow() {
        for (int i = 0; i < 2; ++i) {
            auto* window = new kq::MainWindow;
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            window->close();
            delete window;
        }
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
