#include "app/MainWindow.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// A started Keyquilt under the sanitizers on a busy machine can take many seconds to get going.
constexpr int kStartingMs = 120000;

// Whether the lock beside `storePath` names `process`: it has taken the store.
bool lockNames(const QString& storePath, const QProcess& process) {
    QFile lock(storePath + QStringLiteral(".lock"));
    if (!lock.open(QIODevice::ReadOnly)) return false;
    return lock.readLine().trimmed() == QByteArray::number(process.processId());
}

// Whether `process` catches SIGTERM, as Linux tells: from then on it takes the signal as a request
// to quit. (It may have taken its store before, while Qt starts.)
bool catchesTerm(const QProcess& process) {
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (!line.startsWith("SigCgt:")) continue;
        bool read = false;
        const qulonglong caught = line.mid(7).trimmed().toULongLong(&read, 16);
        return read && (caught & (1ULL << (SIGTERM - 1))) != 0;
    }
    return false;
}

// Whether `process` has said `text` on standard error; `said` keeps what it said so far. It says
// why it refuses a store before its alert shows, once it takes SIGTERM as a request to quit.
bool hasSaid(QProcess& process, QByteArray& said, const char* text) {
    said += process.readAllStandardError();
    return said.contains(text);
}

} // namespace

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

    // Where a framed window goes: wholly on the screen's free area, frame and all, as large as it
    // was where that fits and moved no further than it must.
    void framedWindowFitsTheScreen_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("room");
        QTest::addColumn<QRect>("fitted");
        // A title bar of 20 and borders of 1 (5 below), as openbox draws them.
        const QMargins openbox(1, 20, 1, 5);
        QTest::newRow("1024x700 screen, smallest window")
            << QRect(1, 20, 1024, 700) << openbox << QRect(0, 0, 1024, 700) << QRect(1, 20, 1022, 675);
        QTest::newRow("1440x900 screen, fits as it is")
            << QRect(73, 60, 1296, 810) << openbox << QRect(0, 0, 1440, 900) << QRect(73, 60, 1296, 810);
        QTest::newRow("off to the right and below")
            << QRect(400, 300, 1200, 700) << openbox << QRect(0, 0, 1440, 900) << QRect(239, 195, 1200, 700);
        QTest::newRow("above and left of the room")
            << QRect(-50, 0, 800, 600) << openbox << QRect(0, 0, 1440, 900) << QRect(1, 20, 800, 600);
        QTest::newRow("a panel above the room")
            << QRect(1, 20, 1024, 700) << openbox << QRect(0, 32, 1024, 736) << QRect(1, 52, 1022, 700);
        QTest::newRow("unframed") << QRect(0, 0, 1100, 800) << QMargins() << QRect(0, 0, 1024, 700)
                                  << QRect(0, 0, 1024, 700);
    }
    void framedWindowFitsTheScreen() {
        QFETCH(QRect, window);
        QFETCH(QMargins, frame);
        QFETCH(QRect, room);
        QFETCH(QRect, fitted);
        QCOMPARE(kq::fitFramedWindow(window, frame, room), fitted);
    }

    // At first start the window lies wholly on the screen, its frame included, though the screen
    // is smaller than the smallest window with a frame around it.
    void firstWindowFitsTheScreen() {
        kq::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect room = window.screen()->availableGeometry();
        QVERIFY2(window.frameGeometry() != window.geometry(), "no frame to fit");
        QVERIFY2(room.width() < kq::MainWindow::kSmallestSize.width() + 2 ||
                     room.height() < kq::MainWindow::kSmallestSize.height() + 40,
                 "the screen is roomy");
        const auto text = [&] {
            const QRect f = window.frameGeometry();
            return QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                .arg(f.x())
                .arg(f.y())
                .arg(f.width())
                .arg(f.height())
                .arg(room.width())
                .arg(room.height());
        };
        QTRY_VERIFY2(room.contains(window.frameGeometry()), qPrintable(text()));
        // As large as the smallest window where the screen holds it, and no smaller than it must be.
        const QSize frame = window.frameGeometry().size() - window.size();
        const QSize most = kq::MainWindow::kSmallestSize.boundedTo(room.size() - frame);
        QVERIFY2(window.width() >= most.width() && window.height() >= most.height(), qPrintable(text()));
    }

    // The real executable starts, stays up, and starts again after it was ended.
    void executableStartsTwice() {
        // A folder of its own, so two test runs at once never meet at one store.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        for (int i = 0; i < 2; ++i) {
            QProcess app;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
            app.setProcessEnvironment(env);
            app.start(QStringLiteral(KEYQUILT_APP_PATH), {});
            QVERIFY(app.waitForStarted(10000));
            QTRY_VERIFY_WITH_TIMEOUT(catchesTerm(app), kStartingMs);
            QCOMPARE(app.state(), QProcess::Running);
            app.terminate();
            QVERIFY(app.waitForFinished(10000));
            // Asked to stop, it quits by itself (saving on the way) instead of being killed.
            QCOMPARE(app.exitStatus(), QProcess::NormalExit);
            QCOMPARE(app.exitCode(), 0);
        }
    }

    // A store it cannot use is refused: the executable reports it and ends, leaving the file as
    // it found it.
    void executableLeavesABrokenStoreAlone() {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("Keyquilt")));
        const QString storePath = data.filePath(QStringLiteral("Keyquilt/configurations.sqlite"));
        const QByteArray bytes = QByteArray("not a database, but someone's data\n").repeated(200);
        {
            QFile file(storePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.filePath(QStringLiteral("config")));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(KEYQUILT_APP_PATH), {});
        QVERIFY(app.waitForStarted(10000));
        QByteArray told;
        QTRY_VERIFY_WITH_TIMEOUT(hasSaid(app, told, "Keyquilt cannot open its configurations"), kStartingMs);
        QCOMPARE(app.state(), QProcess::Running); // the message waits for the user
        app.terminate();
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        // Said on standard error, with the store's path.
        const QString said = QString::fromUtf8(told + app.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("Keyquilt cannot open its configurations")) && said.contains(storePath),
                 qPrintable(said));
        QFile file(storePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        QCOMPARE(QDir(data.filePath(QStringLiteral("Keyquilt"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("configurations.sqlite")});
    }

    // A second Keyquilt on the same store says that Keyquilt is already running and ends without
    // touching the store. A lock left by a Keyquilt that was killed is taken over.
    void oneKeyquiltPerStore() {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const QString folder = data.filePath(QStringLiteral("Keyquilt"));
        const QString storePath = folder + QStringLiteral("/configurations.sqlite");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.filePath(QStringLiteral("config")));
        auto start = [&env](QProcess& process) {
            process.setProcessEnvironment(env);
            process.start(QStringLiteral(KEYQUILT_APP_PATH), {});
            return process.waitForStarted(10000);
        };

        QProcess first;
        QVERIFY(start(first));
        QTRY_VERIFY_WITH_TIMEOUT(lockNames(storePath, first), kStartingMs);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(storePath), 10000);
        QTest::qWait(300);
        auto snapshot = [&folder] {
            QStringList state;
            for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
                QFile file(entry.filePath());
                if (!file.open(QIODevice::ReadOnly)) continue;
                state << entry.fileName() + QLatin1Char(':') +
                             QString::fromLatin1(
                                 QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
            }
            return state;
        };
        // The first one has settled once its folder stays the same for half a second (a
        // sanitizer build on a busy machine is still writing its first files at first).
        QStringList before = snapshot();
        for (int waited = 0; waited < 20000; waited += 500) {
            QTest::qWait(500);
            const QStringList now = snapshot();
            if (now == before) break;
            before = now;
        }

        QProcess second;
        QVERIFY(start(second));
        QByteArray told;
        QTRY_VERIFY_WITH_TIMEOUT(hasSaid(second, told, "already running"), kStartingMs);
        QCOMPARE(second.state(), QProcess::Running); // the message waits for the user
        second.terminate();
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        // Said on standard error, naming the store.
        const QString refused = QString::fromUtf8(told + second.readAllStandardError());
        QVERIFY2(refused.contains(QStringLiteral("already running")) && refused.contains(folder), qPrintable(refused));
        QVERIFY(!QString::fromUtf8(second.readAllStandardOutput()).contains(QStringLiteral("already running")));
        const QStringList after = snapshot();
        QVERIFY2(after == before, qPrintable(before.join(u' ') + QStringLiteral(" -> ") + after.join(u' ')));
        QCOMPARE(first.state(), QProcess::Running);

        // Killed, the first leaves its lock behind; the next Keyquilt takes it over and runs.
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(QFile::exists(storePath + QStringLiteral(".lock")));
        QProcess third;
        QVERIFY(start(third));
        QTRY_VERIFY_WITH_TIMEOUT(lockNames(storePath, third) && catchesTerm(third), kStartingMs);
        QCOMPARE(third.state(), QProcess::Running);
        QVERIFY(!QString::fromUtf8(third.readAllStandardError()).contains(QStringLiteral("already running")));
        third.terminate();
        QVERIFY(third.waitForFinished(10000));
        QCOMPARE(third.exitStatus(), QProcess::NormalExit);
        QCOMPARE(third.exitCode(), 0);
        QVERIFY(!QFile::exists(storePath + QStringLiteral(".lock")));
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
