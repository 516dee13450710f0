// A store that cannot be written loses no edit: the first failed save says so in one alert, later
// ones only mark the configuration in the list, leaving asks what to do with the edits, a stop
// names what it could not save, and once the fault is gone the edits are saved.

#include "../core/CapturedDiagnostics.h"
#include "AppFixture.h"
#include "StoreFaults.h"
#include "app/QuitOnSignals.h"
#include "store/ConfigurationFileCoding.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <iostream>
#include <sstream>
#include <utility>

#include <signal.h>
#include <unistd.h>

using namespace kq;
using kq::test::AppFixture;
using kq::test::FailingWrites;
using kq::test::SmallFileSystem;

namespace {

// Answers the question about unsaved edits each time it shows, in turn: a button's text, or
// "Escape". Each answer may first run a step (such as ending the fault).
class Answers : public QObject {
public:
    struct Answer {
        QString button;
        std::function<void()> before = {};
    };
    explicit Answers(std::vector<Answer> answers) : answers_(std::move(answers)) {
        connect(&timer_, &QTimer::timeout, this, &Answers::look);
        timer_.start(20);
    }
    int asked = 0;
    QStringList buttons; // the visible buttons of the last question, left to right
    QString text;        // its informative text
    QString copyFailure; // the text of the alert that a copy could not be written, which is closed

private:
    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->objectName() == QLatin1String("copyFailedAlert") && box->isVisible()) {
            copyFailure = box->text() + QLatin1Char('\n') + box->informativeText();
            box->buttons().front()->click();
            return;
        }
        if (!box || box->objectName() != QLatin1String("unsavedQuestion") || !box->isVisible()) return;
        ++asked;
        buttons.clear();
        QList<QAbstractButton*> shown;
        for (QAbstractButton* button : box->buttons())
            if (button->isVisible()) shown << button;
        std::sort(shown.begin(), shown.end(),
                  [](auto* a, auto* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
        for (QAbstractButton* button : shown) buttons << button->text().remove(QLatin1Char('&'));
        text = box->informativeText();
        if (answers_.empty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        Answer answer = std::move(answers_.front());
        answers_.erase(answers_.begin());
        if (answer.before) answer.before();
        if (answer.button == QLatin1String("Escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : shown)
            if (button->text().remove(QLatin1Char('&')) == answer.button) return button->click();
        qWarning("no button %s", qPrintable(answer.button));
        QTest::keyClick(box, Qt::Key_Escape);
    }

    std::vector<Answer> answers_;
    QTimer timer_;
};

QMessageBox* saveAlert(KeyquiltApp& app) {
    for (MainWindow* window : app.windows())
        if (auto* box = window->findChild<QMessageBox*>(QStringLiteral("saveFailedAlert")); box && box->isVisible())
            return box;
    return nullptr;
}

double storedKeySize(KeyquiltApp& app, const Uuid& id) {
    const auto stored = app.store().loadCoding(id);
    return stored ? Json::parse(*stored).at("displayKeySize").get<double>() : -1;
}

// Opens `id` and edits its key size (65 stored) to 90 while every write fails.
void editWhileWritesFail(AppFixture& f, KeyquiltApp& app, FailingWrites& writes, const Uuid& id) {
    f.clickRow(id);
    writes.setFailing(true);
    app.viewModel().configuration()->setDisplayKeySize(90);
}

QString storePathText(const AppFixture& f) { return QString::fromStdString(f.storePath().string()); }

} // namespace

class SaveFailureTest : public QObject {
    Q_OBJECT
private slots:
    // The same story with writes refused by SQLite's file layer and on a file system that is full.
    void failedSavesAreShownOnceAndKeptUntilTheyWork_data() {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("writes refused") << false;
        QTest::newRow("full file system") << true;
    }
    void failedSavesAreShownOnceAndKeptUntilTheyWork() {
        QFETCH(bool, fullDisk);
        FailingWrites writes;
        AppFixture f;
        std::unique_ptr<SmallFileSystem> disk;
        if (fullDisk) {
            disk = std::make_unique<SmallFileSystem>(f.storePath().parent_path(), 4u << 20);
            if (!disk->mounted())
                QSKIP(qPrintable(QStringLiteral("cannot mount a small file system: ") + disk->whyNot()));
        }
        // The application ends before its file system goes.
        struct CloseFirst {
            AppFixture& f;
            ~CloseFirst() { f.app.reset(); }
        } closeFirst{f};
        const auto fault = [&](bool on) {
            if (!fullDisk) return writes.setFailing(on);
            if (on) disk->fill();
            else disk->free();
        };
        const Uuid id = f.seed({"Kept"}).front();
        KeyquiltApp& app = f.start();
        f.clickRow(id);
        QSignalSpy failures(&app.autosave(), &Autosave::saveFailed);
        const QModelIndex row = f.model().indexOf(id);
        test::CapturedDiagnostics printed;
        auto countPrinted = [&printed](const QString& line) {
            return QString::fromStdString(printed.text()).count(line);
        };

        // The first failure: one alert saying what failed, where the store is, and that the edits
        // are kept and saving goes on; the row is marked.
        fault(true);
        app.viewModel().configuration()->setDisplayKeySize(90);
        QTRY_VERIFY_WITH_TIMEOUT(saveAlert(app), 10000);
        QMessageBox* alert = saveAlert(app);
        QVERIFY2(alert->informativeText().contains(QStringLiteral("full")), qPrintable(alert->informativeText()));
        // The store's path, once.
        QCOMPARE(alert->informativeText().count(storePathText(f)), 1);
        QVERIFY(alert->informativeText().contains(QStringLiteral("keeps your edits in memory")));
        QVERIFY(!row.data(ConfigurationListModel::SaveProblemRole).toString().isEmpty());
        QVERIFY(row.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Not saved")));
        alert->buttons().front()->click();
        QTRY_VERIFY(!saveAlert(app));

        // Later failures keep the mark and raise no other alert.
        const int before = int(failures.size());
        app.viewModel().configuration()->setDisplayKeySize(95);
        QTRY_VERIFY_WITH_TIMEOUT(failures.size() >= before + 2, 10000);
        QVERIFY(!saveAlert(app));
        // The log says so when saving starts to fail, not at every retry.
        QCOMPARE(countPrinted(QStringLiteral("Failed to save configuration \"Kept\": ")), 1);
        QVERIFY(!row.data(ConfigurationListModel::SaveProblemRole).toString().isEmpty());
        QCOMPARE(storedKeySize(app, id), 65.0);
        QVERIFY(app.autosave().hasPendingSaves());
        app.window().grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/save_failure_marked_row.png"));

        // Quitting asks; a retry while the fault lasts asks again; once it is gone, a retry saves
        // and lets Keyquilt quit.
        Answers answers({{QStringLiteral("Retry")}, {QStringLiteral("Retry"), [&] { fault(false); }}});
        app.quitAction()->trigger();
        QCOMPARE(answers.asked, 2);
        answers.buttons.sort(); // their order is the platform's
        QCOMPARE(answers.buttons, (QStringList{"Export a Copy\u2026", "Quit Without Saving", "Retry"}));
        QVERIFY(answers.text.contains(QStringLiteral("\u201CKept\u201D")));
        QCOMPARE(answers.text.count(storePathText(f)), 1);
        QVERIFY(!app.autosave().hasPendingSaves());
        QCOMPARE(countPrinted(QStringLiteral("Saved configuration \"Kept\" again")), 1);
        QCOMPARE(countPrinted(QStringLiteral("Failed to save configuration")), 1);
        QCOMPARE(storedKeySize(app, id), 95.0);
        QVERIFY(row.data(ConfigurationListModel::SaveProblemRole).toString().isEmpty());
        f.app.reset();
    }

    // Closing the last window with edits that cannot be saved asks the same question; each
    // answer does what it says.
    void closingTheWindowAsks_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<double>("stored"); // the key size in the store at the end
        QTest::newRow("escape stays, and saves once the fault is gone") << "Escape" << false << 90.0;
        QTest::newRow("quit without saving") << "Quit Without Saving" << true << 65.0;
        QTest::newRow("export a copy") << "Export a Copy\u2026" << true << 65.0;
    }
    void closingTheWindowAsks() {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        QFETCH(double, stored);
        FailingWrites writes;
        AppFixture f;
        const Uuid id = f.seed({"Kept"}).front();
        KeyquiltApp& app = f.start();
        editWhileWritesFail(f, app, writes, id);
        QTRY_VERIFY_WITH_TIMEOUT(saveAlert(app), 10000);
        saveAlert(app)->buttons().front()->click();
        const QString copy = f.dir.filePath(QStringLiteral("copy.json"));
        f.dialogs.saveAnswers = {copy};

        Answers answers({{answer}});
        QCOMPARE(app.window().close(), closes);
        QCOMPARE(answers.asked, 1);
        if (!closes) {
            QVERIFY(app.window().isVisible());
            QVERIFY(app.autosave().hasPendingSaves());
            writes.setFailing(false);
            QTRY_VERIFY_WITH_TIMEOUT(!app.autosave().hasPendingSaves(), 10000);
        } else {
            QVERIFY(!app.autosave().hasPendingSaves());
        }
        QCOMPARE(storedKeySize(app, id), stored);
        if (answer.startsWith(QStringLiteral("Export"))) {
            QCOMPARE(f.dialogs.proposedName, QStringLiteral("Kept.json"));
            const auto read = loadConfigurationFile(copy.toStdString());
            QVERIFY2(read, read.error.c_str());
            QCOMPARE(read.configuration->displayKeySize(), 90.0);
        }
        f.app.reset();
    }

    // A copy that cannot be written says so with its path and the reason, and the question comes
    // back; the old file there is left as it was.
    void aCopyThatCannotBeWrittenNamesItsFile() {
        FailingWrites writes;
        AppFixture f;
        SmallFileSystem disk(f.dir.filePath(QStringLiteral("full")).toStdString(), 64u << 10);
        if (!disk.mounted()) QSKIP(qPrintable(QStringLiteral("cannot mount a small file system: ") + disk.whyNot()));
        struct CloseFirst {
            AppFixture& f;
            ~CloseFirst() { f.app.reset(); }
        } closeFirst{f};
        const QString copy = f.dir.filePath(QStringLiteral("full/copy.json"));
        {
            QFile earlier(copy);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("an older copy");
        }
        disk.fill();
        const Uuid id = f.seed({"Kept"}).front();
        KeyquiltApp& app = f.start();
        editWhileWritesFail(f, app, writes, id);
        QTRY_VERIFY_WITH_TIMEOUT(saveAlert(app), 10000);
        saveAlert(app)->buttons().front()->click();
        f.dialogs.saveAnswers = {copy};

        Answers answers({{QStringLiteral("Export a Copy\u2026")}, {QStringLiteral("Quit Without Saving")}});
        QVERIFY(app.window().close());
        QCOMPARE(answers.asked, 2);
        QVERIFY2(answers.copyFailure.startsWith(QStringLiteral("The copy could not be written.\n")),
                 qPrintable(answers.copyFailure));
        QVERIFY2(answers.copyFailure.contains(QDir::toNativeSeparators(copy)), qPrintable(answers.copyFailure));
        QVERIFY2(answers.copyFailure.contains(QStringLiteral("No space left on device")),
                 qPrintable(answers.copyFailure));
        QFile kept(copy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("an older copy"));
        writes.setFailing(false);
        f.app.reset();
    }

    // Asked to stop while saves fail, Keyquilt tries once more and names on standard error what it
    // could not save, and where.
    void aStopSaysWhatWasNotSaved() {
        FailingWrites writes;
        AppFixture f;
        const Uuid id = f.seed({"Kept"}).front();
        KeyquiltApp& app = f.start();
        editWhileWritesFail(f, app, writes, id);
        QTRY_VERIFY_WITH_TIMEOUT(saveAlert(app), 10000);

        QuitOnSignals quitOnSignals;
        app.followStopRequests(quitOnSignals);
        std::ostringstream said;
        std::streambuf* standardError = std::cerr.rdbuf(said.rdbuf());
        QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
        QTimer::singleShot(10000, qApp, &QCoreApplication::quit); // in case the signal is lost
        QCoreApplication::exec();
        std::cerr.rdbuf(standardError);

        const QString text = QString::fromStdString(said.str());
        QVERIFY2(text.contains(QStringLiteral("\u201CKept\u201D")), qPrintable(text));
        QVERIFY(text.contains(storePathText(f)));
        QVERIFY(text.contains(QStringLiteral("full")));
        QVERIFY(app.stoppedWithUnsavedEdits());
        QVERIFY(!app.autosave().hasPendingSaves());
        writes.setFailing(false);
        QCOMPARE(storedKeySize(app, id), 65.0);
        f.app.reset();
    }
};

QTEST_MAIN(SaveFailureTest)
#include "save_failure_test.moc"
