// Importing a big file keeps the window working: the file is read, unpacked and built on a worker,
// the window's events go on meanwhile, an import of more than half a second shows its progress,
// and the configuration arrives as one step of undo. Cancelling drops it; closing waits for it.

#include "AppFixture.h"
#include "../core/CapturedDiagnostics.h"
#include "UserPointer.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>

using namespace kq;
using kq::test::AppFixture;

namespace {

// A configuration with ten million numbers in a member that reading skips: 20 MB to read.
void writeBigFile(const QString& file) {
    Json json = kq::test::smallConfiguration("Big")->toJson();
    std::string bytes = json.dump();
    bytes.pop_back();
    bytes += ",\"padding\":[";
    bytes.reserve(bytes.size() + 20'000'010);
    for (int i = 0; i < 10'000'000; ++i) bytes += i ? ",1" : "1";
    bytes += "]}";
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes.data(), qint64(bytes.size()));
}

QProgressDialog* importProgress(KeyquiltApp& app) {
    const auto found = app.window().findChildren<QProgressDialog*>(QStringLiteral("importProgress"));
    return found.isEmpty() ? nullptr : found.front();
}

} // namespace

class ImportWorkerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(files_.isValid());
        writeBigFile(bigFile());
    }

    void aBigFileIsReadBesideTheWindow() {
        AppFixture f;
        KeyquiltApp& app = f.start();

        // The window's own timers keep firing while the file is read and built.
        int ticks = 0;
        qint64 longestGap = 0;
        bool progressShown = false;
        QElapsedTimer clock;
        qint64 lastTick = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            longestGap = std::max(longestGap, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
            if (QProgressDialog* progress = importProgress(app)) progressShown = progressShown || progress->isVisible();
        });
        ticker.start(20);
        f.dialogs.answers = {bigFile()};
        clock.start();
        f.content().importMenuAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(f.model().configurationCount(), 1, 120000);
        const qint64 took = clock.elapsed();
        ticker.stop();
        longestGap = std::max(longestGap, took - lastTick);
        const QString figures =
            QStringLiteral("%1 ticks of 20 ms in %2 ms, longest gap %3 ms").arg(ticks).arg(took).arg(longestGap);
        qInfo("%s", qPrintable(figures));
        // Reading on the window's thread would stall the timers for most of the import.
        QVERIFY2(ticks >= took / 20 / 4, qPrintable(figures));
        QVERIFY2(longestGap < std::max<qint64>(took / 2, 300), qPrintable(figures));
        if (took > 800) QVERIFY2(progressShown, qPrintable(QStringLiteral("no progress in %1 ms").arg(took)));
        else qInfo("the import took %lld ms, too short to show its progress", took);
        QTRY_VERIFY(app.window().findChildren<QProgressDialog*>(QStringLiteral("importProgress")).isEmpty());

        QCOMPARE(f.rowNames(), QStringList{"Big"});
        QVERIFY(!f.content().alert());
        QAction* undo = f.windowAction(QKeySequence::Undo);
        QCOMPARE(undo->text(), QStringLiteral("Undo Import \"Big\""));
        undo->trigger();
        QCOMPARE(f.model().configurationCount(), 0);
        QVERIFY(!undo->isEnabled());
    }

    // Cancel in the progress window: the import ends without a configuration, an alert or a step
    // of undo.
    void cancellingDropsTheImport() {
        kq::test::CapturedDiagnostics diagnostics;
        AppFixture f;
        KeyquiltApp& app = f.start();
        f.dialogs.answers = {bigFile()};
        f.content().importMenuAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(
            (importProgress(app) && importProgress(app)->isVisible()) || f.model().configurationCount() > 0, 20000);
        if (f.model().configurationCount() > 0) QSKIP("the import ended before its progress showed");
        QPointer<QProgressDialog> progress = importProgress(app);
        QPushButton* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        kq::test::pointerClick(kq::test::screenPoint(cancel));
        QTRY_VERIFY(!progress || !progress->isVisible());
        // The worker finishes its read; what it built is dropped.
        QTRY_VERIFY_WITH_TIMEOUT(!importProgress(app), 120000);
        QTRY_VERIFY_WITH_TIMEOUT(QString::fromStdString(diagnostics.text()).contains("Import cancelled"), 20000);
        QCOMPARE(f.model().configurationCount(), 0);
        QVERIFY(!f.content().alert());
        QVERIFY(!f.windowAction(QKeySequence::Undo)->isEnabled());
    }

    // Closing the window, and the application going, while a worker reads: the window waits for
    // it, and nothing it built reaches a window that is gone.
    void closingWhileImportingIsSafe() {
        AppFixture f;
        KeyquiltApp& app = f.start();
        f.dialogs.answers = {bigFile()};
        f.content().importMenuAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(importProgress(app), 20000);
        app.window().close();
        f.app.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

private:
    QString bigFile() const { return files_.filePath(QStringLiteral("big.json")); }
    QTemporaryDir files_;
};

QTEST_MAIN(ImportWorkerTest)
#include "import_worker_test.moc"
