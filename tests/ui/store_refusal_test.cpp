// A damaged store or a lock left behind, as the user meets them at start: a lock file whatever it
// holds keeps nobody out unless a live Keyquilt holds it; a store that refuses says what happened
// and offers a way on besides quitting, through buttons a user clicks; the refused file is never
// changed, and the configurations that can still be read open in the new store.

#include "../core/store/DamagedStores.h"
#include "../core/store/FileRights.h"
#include "../core/store/FullDisk.h"
#include "StoreFaults.h"
#include "AppFixture.h"
#include "UserPointer.h"
#include "app/support/StoreOpening.h"
#include "store/StoreRecovery.h"
#include "store/StoreLock.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

using namespace kq;
using kq::test::AppFixture;

namespace refusal_test {

namespace fs = std::filesystem;

// Answers each alert of the start as a user does: notes what it says and which buttons it shows,
// and clicks the button named by the next answer with the pointer, through its window.
class StartAnswers : public QObject {
public:
    struct Seen {
        QString name;
        QString text;
        QString informative;
        QString details;
        QStringList buttons; // visible, left to right
    };

    explicit StartAnswers(QStringList answers) : answers_(std::move(answers)) {
        connect(&timer_, &QTimer::timeout, this, &StartAnswers::look);
        timer_.start(20);
    }
    std::vector<Seen> seen;
    std::function<void(QMessageBox&)> onShow; // runs on each alert before it is answered

    // Answers no more alerts.
    void stop() { timer_.stop(); }

private:
    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == answered_) return;
        answered_ = box;
        QList<QAbstractButton*> shown;
        for (QAbstractButton* button : box->buttons())
            if (button->isVisible() && !button->text().contains(QStringLiteral("Details"))) shown << button;
        std::sort(shown.begin(), shown.end(),
                  [](auto* a, auto* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
        Seen alert{box->objectName(), box->text(), box->informativeText(), box->detailedText(), {}};
        for (QAbstractButton* button : shown) alert.buttons << button->text().remove(QLatin1Char('&'));
        seen.push_back(alert);
        if (onShow) onShow(*box);
        const QString answer = answers_.isEmpty() ? QStringLiteral("Quit") : answers_.takeFirst();
        if (answer == QLatin1String("Escape")) return QTest::keyClick(box, Qt::Key_Escape);
        for (QAbstractButton* button : shown)
            if (button->text().remove(QLatin1Char('&')) == answer)
                return kq::test::pointerClick(kq::test::screenPoint(button));
        qWarning("no button %s; pressing Escape", qPrintable(answer));
        QTest::keyClick(box, Qt::Key_Escape);
    }

    QStringList answers_;
    QTimer timer_;
    QPointer<QMessageBox> answered_;
};

// What is written to standard error while it lives (or until stop()).
class CapturedStandardError {
public:
    CapturedStandardError() : previous_(std::cerr.rdbuf(said_.rdbuf())) {}
    ~CapturedStandardError() { stop(); }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;
    void stop() {
        if (previous_) std::cerr.rdbuf(std::exchange(previous_, nullptr));
    }
    QString text() const { return QString::fromStdString(said_.str()); }

private:
    std::ostringstream said_;
    std::streambuf* previous_;
};

KeyquiltApp& startWith(AppFixture& f, StartedStore& started) {
    KeyquiltApp::Options options;
    options.storePath = f.storePath();
    options.fileDialogs = &f.dialogs;
    options.desktop = &f.desktop;
    options.settingsPath = f.settingsPath();
    options.views = f.views;
    f.app = std::make_unique<KeyquiltApp>(std::move(options), std::move(started.lock), std::move(started.store));
    f.app->show();
    if (!QTest::qWaitForWindowExposed(&f.app->window())) qWarning("window not exposed");
    return *f.app;
}

std::set<std::string> entriesOf(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

void zeroPage(const fs::path& store, std::size_t page) {
    std::string bytes = kq::test::readBytes(store);
    std::fill(bytes.begin() + std::ptrdiff_t((page - 1) * kq::test::kStorePage),
              bytes.begin() + std::ptrdiff_t(page * kq::test::kStorePage), '\0');
    kq::test::writeBytes(store, bytes);
}

std::size_t tableRoot(const fs::path& store) {
    kq::test::RawDb raw(store);
    return std::size_t(raw.integer("SELECT rootpage FROM sqlite_schema WHERE name = 'configurations'"));
}

// The store as it was set aside, if it was.
std::optional<fs::path> setAsidePath(const fs::path& store) {
    for (const auto& entry : fs::directory_iterator(store.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("configurations-set-aside-", 0) == 0 && entry.path().extension() == ".sqlite")
            return entry.path();
    }
    return std::nullopt;
}

std::set<std::string> healthy(std::set<std::string> lost = {}) {
    std::set<std::string> names;
    for (const auto& name : kq::test::kDamagedStoreNames)
        if (!lost.count(name)) names.insert(name);
    return names;
}

enum class ReadOnly { nothing, file, folder };

struct Case {
    const char* label;
    std::function<void(const fs::path& store, const std::vector<Uuid>& ids)> make;
    ReadOnly readOnly;
    QString says;        // in the alert; empty when Keyquilt starts without one
    QStringList buttons; // offered, left to right
    QString click;
    // What the list holds afterwards: every name the store held but these.
    std::set<std::string> lost;
    bool someLost = false; // which ones depends on where the pages were
};

const QStringList kAllChoices = {QStringLiteral("Copy to New Store"), QStringLiteral("Start Empty"),
                                 QStringLiteral("Quit")};
const QString kCopy = QStringLiteral("Copy to New Store");

std::vector<Case> cases() {
    using namespace kq::test;
    const auto lockFile = [](const std::string& bytes) {
        return [bytes](const fs::path& store, const std::vector<Uuid>&) {
            writeBytes(StoreLock::lockPathFor(store), bytes);
        };
    };
    return {
        {"lock empty", lockFile(""), ReadOnly::nothing, {}, {}, {}, {}},
        {"lock garbage", lockFile(std::string("\xde\xad\0\x01 not a number", 17)), ReadOnly::nothing, {}, {}, {}, {}},
        {"lock of an ended owner", lockFile(std::to_string(endedProcess()) + "\n"), ReadOnly::nothing, {}, {}, {}, {}},
        {"store truncated",
         [](const auto& store, const auto&) {
             foldIntoFile(store);
             cutInHalf(store);
         },
         ReadOnly::nothing,
         QStringLiteral("is damaged"),
         kAllChoices,
         kCopy,
         {},
         true},
        {"header damaged",
         [](const auto& store, const auto&) {
             foldIntoFile(store);
             damageHeader(store);
         },
         ReadOnly::nothing,
         QStringLiteral("is not a database file"),
         kAllChoices,
         kCopy,
         {}},
        {"header damaged, started empty",
         [](const auto& store, const auto&) {
             foldIntoFile(store);
             damageHeader(store);
         },
         ReadOnly::nothing, QStringLiteral("is not a database file"), kAllChoices, QStringLiteral("Start Empty"),
         healthy()},
        {"an overflow page zeroed",
         [](const auto& store, const auto&) {
             foldIntoFile(store);
             zeroCharliesOverflowPage(store);
         },
         ReadOnly::nothing,
         QStringLiteral("is damaged"),
         kAllChoices,
         kCopy,
         {"Charlie"}},
        // Pages SQLite cannot find its way past, while the rows' own pages are whole.
        {"the schema page zeroed",
         [](const auto& store, const auto&) {
             foldIntoFile(store);
             zeroPage(store, 1);
         },
         ReadOnly::nothing,
         QStringLiteral("is not a database file"),
         kAllChoices,
         kCopy,
         {}},
        {"the table's root page zeroed",
         [](const auto& store, const auto&) {
             foldIntoFile(store);
             zeroPage(store, tableRoot(store));
         },
         ReadOnly::nothing,
         QStringLiteral("is damaged"),
         kAllChoices,
         kCopy,
         {}},
        {"an index page damaged",
         [](const auto& store, const auto& ids) {
             foldIntoFile(store);
             damageIndexEntry(store, ids[2]);
         },
         ReadOnly::nothing,
         QStringLiteral("is damaged"),
         kAllChoices,
         kCopy,
         {}},
        {"a hot journal",
         [](const auto& store, const auto&) { leaveHotJournal(store); },
         ReadOnly::nothing,
         {},
         {},
         {},
         {}},
        // A sound store that cannot be written is named for what it is, and nothing is set aside.
        {"a hot journal in a read-only file",
         [](const auto& store, const auto&) { leaveHotJournal(store); },
         ReadOnly::file,
         QStringLiteral("could not be rolled back: the store is read-only"),
         {QStringLiteral("Quit")},
         QStringLiteral("Quit"),
         {}},
        {"a foreign log",
         [](const auto& store, const auto&) { putForeignLog(store); },
         ReadOnly::nothing,
         QStringLiteral("-wal\" beside it that does not belong to it"),
         kAllChoices,
         kCopy,
         {}},
        {"a read-only file",
         [](const auto&, const auto&) {},
         ReadOnly::file,
         QStringLiteral("is read-only"),
         {QStringLiteral("Quit")},
         QStringLiteral("Quit"),
         {}},
        {"a read-only folder",
         [](const auto&, const auto&) {},
         ReadOnly::folder,
         QStringLiteral("cannot be written"),
         {QStringLiteral("Quit")},
         QStringLiteral("Quit"),
         {}},
        {"a read-only folder holding a lock file",
         lockFile("1\n"),
         ReadOnly::folder,
         QStringLiteral("cannot be written"),
         {QStringLiteral("Quit")},
         QStringLiteral("Quit"),
         {}},
        {"an unknown file format version",
         [](const auto& store, const auto&) {
             foldIntoFile(store, false);
             std::string bytes = readBytes(store);
             bytes[18] = 3;
             writeBytes(store, bytes);
         },
         ReadOnly::nothing,
         QStringLiteral("file format that this version of Keyquilt does not know"),
         kAllChoices,
         kCopy,
         {}},
        // Named for the encoding its header gives, not with the schema's names read in it.
        {"the header's text encoding changed",
         [](const auto& store, const auto&) {
             foldIntoFile(store);
             std::string bytes = readBytes(store);
             bytes[59] = 2;
             writeBytes(store, bytes);
         },
         ReadOnly::nothing,
         QStringLiteral("its header gives the text encoding UTF-16le"),
         kAllChoices,
         kCopy,
         {}},
        {"an overflow page zeroed, quit",
         [](const auto& store, const auto&) {
             foldIntoFile(store);
             zeroCharliesOverflowPage(store);
         },
         ReadOnly::nothing,
         QStringLiteral("is damaged"),
         kAllChoices,
         QStringLiteral("Quit"),
         {}},
        // Escape means Quit, never the default button.
        {"an overflow page zeroed, Escape",
         [](const auto& store, const auto&) {
             foldIntoFile(store);
             zeroCharliesOverflowPage(store);
         },
         ReadOnly::nothing,
         QStringLiteral("is damaged"),
         kAllChoices,
         QStringLiteral("Escape"),
         {}},
    };
}

// The fixture's store with five configurations, all in the main file, and one overflow page of
// Charlie's coding zeroed: a store that opens, then fails SQLite's checks.
std::filesystem::path damagedStoreOfFive(const AppFixture& f) {
    const auto store = f.storePath();
    fs::create_directories(store.parent_path());
    kq::test::writeFiveConfigurations(store);
    kq::test::foldIntoFile(store);
    kq::test::zeroCharliesOverflowPage(store);
    return store;
}

} // namespace refusal_test

class StoreRefusalTest : public QObject {
    Q_OBJECT
private slots:
    // At a real start the store is opened ahead, on a thread, while Qt starts: what follows a
    // refusal is the same either way.
    void aDamagedStoreOrLockLeavesAWayOn_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("ahead");
        const auto all = refusal_test::cases();
        for (std::size_t i = 0; i < all.size(); ++i) QTest::newRow(all[i].label) << int(i) << false;
        // One of each way on: a lock, a copy, starting empty, a journal rolled back, quitting.
        const std::set<std::string> ahead = {"lock of an ended owner", "an overflow page zeroed",
                                             "header damaged, started empty", "a hot journal", "a read-only folder"};
        for (std::size_t i = 0; i < all.size(); ++i)
            if (ahead.count(all[i].label)) QTest::addRow("%s, opened ahead", all[i].label) << int(i) << true;
    }
    void aDamagedStoreOrLockLeavesAWayOn() {
        using namespace refusal_test;
        QFETCH(int, row);
        QFETCH(bool, ahead);
        const Case damaged = cases()[std::size_t(row)];
        AppFixture f;
        const fs::path store = f.storePath();
        fs::create_directories(store.parent_path());
        const std::vector<Uuid> ids = kq::test::writeFiveConfigurations(store);
        damaged.make(store, ids);
        const auto before = kq::test::storeBytes(store);

        StartAnswers answers({damaged.click});
        std::optional<StartedStore> started;
        CapturedStandardError said;
        {
            std::unique_ptr<kq::test::ReadOnlyPlace> readOnly;
            if (damaged.readOnly != ReadOnly::nothing) {
                readOnly = std::make_unique<kq::test::ReadOnlyPlace>(
                    damaged.readOnly == ReadOnly::file ? store : store.parent_path());
                if (!readOnly->holds()) QSKIP("this process writes read-only files all the same");
            }
            if (ahead) {
                StoreOpeningAhead opening(store);
                started = openStoreAtStart(store, &opening);
            } else {
                started = openStoreAtStart(store);
            }
        }
        answers.stop();
        said.stop();

        if (damaged.says.isEmpty()) {
            QVERIFY2(answers.seen.empty(),
                     qPrintable(answers.seen.empty() ? QString() : answers.seen.front().informative));
            QVERIFY(started);
        } else {
            QCOMPARE(answers.seen.size(), std::size_t(1));
            const auto& alert = answers.seen.front();
            QCOMPARE(alert.name, QStringLiteral("storeErrorAlert"));
            QCOMPARE(alert.text, QStringLiteral("Keyquilt cannot open its configurations."));
            QVERIFY2(alert.informative.contains(damaged.says), qPrintable(alert.informative));
            QVERIFY2(!alert.informative.contains(QStringLiteral("readonly")), qPrintable(alert.informative));
            // No text read in a wrong encoding (the quotes around the buttons' names aside).
            for (const QChar c : alert.informative) QVERIFY2(c.unicode() < 0x2100, qPrintable(alert.informative));
            QCOMPARE(alert.buttons, damaged.buttons);
            // Standard error says what the alert says.
            const QString printed = said.text();
            QVERIFY2(printed.contains(alert.informative), qPrintable(printed));
            QVERIFY2(!printed.contains(QStringLiteral("Nothing can be copied")), qPrintable(printed));
        }

        if (damaged.click == QLatin1String("Quit") || damaged.click == QLatin1String("Escape")) {
            // Nothing moved or changed, and Keyquilt stops. (Reading a store in write-ahead mode,
            // SQLite may make its empty log beside it.)
            QVERIFY(!started);
            auto after = kq::test::storeBytes(store);
            if (!before.count("-wal") && after.count("-wal") && after.at("-wal").empty()) after.erase("-wal");
            QCOMPARE(after, before);
            QVERIFY(!setAsidePath(store));
            return;
        }
        QVERIFY(started);
        const auto aside = setAsidePath(store);
        if (!damaged.click.isEmpty()) {
            // Set aside byte for byte, with the files beside it.
            QVERIFY(aside);
            for (const auto& [suffix, bytes] : before)
                QVERIFY2(kq::test::readBytes(aside->string() + suffix) == bytes, suffix.c_str());
        } else if (damaged.readOnly == ReadOnly::nothing && !std::string(damaged.label).starts_with("a hot journal")) {
            QCOMPARE(kq::test::storeBytes(store).at(""), before.at(""));
        }

        KeyquiltApp& app = refusal_test::startWith(f, *started);
        // Every configuration that could be read is listed and opens.
        std::set<std::string> listed;
        for (const QString& name : f.rowNames()) listed.insert(name.toStdString());
        if (damaged.someLost) {
            QVERIFY(!listed.empty());
            QVERIFY(listed.size() < 5);
            for (const auto& name : listed) QVERIFY(healthy().count(name));
        } else {
            QCOMPARE(listed, healthy(damaged.lost));
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (!listed.count(kq::test::kDamagedStoreNames[i])) continue;
            f.clickRow(ids[i]);
            QVERIFY(!f.content().alert() || !f.content().alert()->isVisible());
            QCOMPARE(app.viewModel().configuration()->name(), kq::test::kDamagedStoreNames[i]);
        }

        // What was done is told over the window, once it is up.
        QMessageBox* report = showStartReport(&app.window(), *started);
        QCOMPARE(bool(report), !damaged.click.isEmpty());
        if (!report) return;
        QTRY_VERIFY(report->isVisible());
        const QString told = report->informativeText();
        QVERIFY2(told.contains(QString::fromStdString(aside->string())), qPrintable(told));
        if (damaged.click == kCopy && damaged.lost.empty() && !damaged.someLost)
            QVERIFY2(told.startsWith(QStringLiteral("All 5 configurations were copied")), qPrintable(told));
        if (damaged.click == kCopy && !damaged.lost.empty()) {
            QVERIFY2(told.startsWith(QStringLiteral("4 of 5 configurations were copied")), qPrintable(told));
            QVERIFY2(told.contains(QStringLiteral("This one could not be read: \u201CCharlie\u201D")),
                     qPrintable(told));
            QVERIFY2(report->detailedText().startsWith(QStringLiteral("\u201CCharlie\u201D: ")),
                     qPrintable(report->detailedText()));
        }
        if (damaged.someLost) {
            // The rows whose pages are gone are counted, and named by their ids in the details (after
            // any named one that lost parts of its coding).
            QVERIFY2(told.contains(QStringLiteral("could not be read, not even their names.")) ||
                         told.contains(QStringLiteral("could not be read, not even its name.")),
                     qPrintable(told));
            QVERIFY2(report->detailedText().contains(QStringLiteral("\n(name lost, id ")) ||
                         report->detailedText().startsWith(QStringLiteral("(name lost, id ")),
                     qPrintable(report->detailedText()));
        }
        if (damaged.click != kCopy)
            QVERIFY2(told.startsWith(QStringLiteral("Keyquilt starts with no configurations.")), qPrintable(told));
        if (damaged.click == kCopy && !damaged.lost.empty()) {
            report->grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/store_refusal_report.png"));
        }
        QPointer<QMessageBox> shown = report;
        kq::test::pointerClick(kq::test::screenPoint(report->buttons().front()));
        QTRY_VERIFY(shown.isNull() || !shown->isVisible());
    }

    // A live Keyquilt on the store: the second one says so, names it, and leaves the store alone.
    void aLiveOwnerKeepsTheStore() {
        AppFixture f;
        const auto store = f.storePath();
        std::filesystem::create_directories(store.parent_path());
        kq::test::writeFiveConfigurations(store);
        const auto before = kq::test::storeBytes(store);
        kq::test::LockHolder holder(store);
        QVERIFY(holder.held());
        refusal_test::StartAnswers answers({QStringLiteral("OK")});
        QVERIFY(!openStoreAtStart(store));
        QCOMPARE(answers.seen.size(), std::size_t(1));
        const auto& alert = answers.seen.front();
        QCOMPARE(alert.name, QStringLiteral("alreadyRunningAlert"));
        QCOMPARE(alert.text, QStringLiteral("Keyquilt is already running."));
        QVERIFY2(alert.informative.startsWith(
                     QStringLiteral("Another Keyquilt (process %1) is using the configurations at\n%2\n")
                         .arg(holder.pid())
                         .arg(QString::fromStdString(store.string()))),
                 qPrintable(alert.informative));
        QCOMPARE(alert.buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(kq::test::storeBytes(store), before);
        answers.stop();
        {
            // Found by the opening begun ahead, it is told the same way.
            refusal_test::StartAnswers again({QStringLiteral("OK")});
            StoreOpeningAhead opening(store);
            QVERIFY(!openStoreAtStart(store, &opening));
            QCOMPARE(again.seen.size(), std::size_t(1));
            QCOMPARE(again.seen.front().name, QStringLiteral("alreadyRunningAlert"));
            QCOMPARE(kq::test::storeBytes(store), before);
        }

        // Gone the way a crash goes, it keeps nobody out.
        holder.kill();
        refusal_test::StartAnswers none({});
        auto started = openStoreAtStart(store);
        QVERIFY(started);
        QVERIFY(none.seen.empty());
    }

    // The alert of a damaged store, for a person to look at; the copy is its default button.
    void theRefusalAlertOffersTheCopyFirst() {
        AppFixture f;
        const auto store = refusal_test::damagedStoreOfFive(f);
        refusal_test::StartAnswers answers({QStringLiteral("Quit")});
        QString defaultButton;
        answers.onShow = [&](QMessageBox& box) {
            if (box.defaultButton()) defaultButton = box.defaultButton()->text();
            box.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/store_refusal_alert.png"));
        };
        QVERIFY(!openStoreAtStart(store));
        QCOMPARE(defaultButton, QStringLiteral("Copy to New Store"));
        QVERIFY(
            answers.seen.front().informative.contains(QStringLiteral("copies the 5 configurations it still lists")));
    }

    // Damage in the index that the start does not see: opening the row names the damage, which
    // is noted, so the next start offers the copy.
    void damageInTheIndexIsNamedWhenTheRowOpens() {
        AppFixture f;
        const auto store = f.storePath();
        std::filesystem::create_directories(store.parent_path());
        const auto ids = kq::test::writeFiveConfigurations(store);
        kq::test::foldIntoFile(store, false);
        kq::test::damageIndexEntry(store, ids[4]);
        f.start();
        QCOMPARE(f.rowNames().size(), 5);
        f.clickRow(ids[4]);
        QTRY_VERIFY(f.content().alert());
        const QString message = f.content().alert()->informativeText();
        QVERIFY2(message.contains(QStringLiteral("is damaged: its index does not find")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("no longer stored")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("offers to copy")), qPrintable(message));
        f.app.reset();

        refusal_test::StartAnswers answers({QStringLiteral("Copy to New Store")});
        auto started = openStoreAtStart(store);
        QVERIFY(started);
        QCOMPARE(answers.seen.size(), std::size_t(1));
        KeyquiltApp& app = refusal_test::startWith(f, *started);
        QCOMPARE(f.rowNames().size(), 5);
        f.clickRow(ids[4]);
        QCOMPARE(app.viewModel().configuration()->name(), std::string("Echo"));
    }

    // A row whose id is damaged is offered the copy like other damage, and comes under a fresh id.
    void aRowWithADamagedIdIsOfferedTheCopy() {
        AppFixture f;
        const auto store = f.storePath();
        std::filesystem::create_directories(store.parent_path());
        const auto ids = kq::test::writeFiveConfigurations(store);
        {
            kq::test::RawDb raw(store);
            raw.exec("UPDATE configurations SET id = 'not-a-uuid' WHERE id = '" + ids[1].text() + "'");
        }
        refusal_test::StartAnswers answers({refusal_test::kCopy});
        auto started = openStoreAtStart(store);
        answers.stop();
        QCOMPARE(answers.seen.size(), std::size_t(1));
        const auto& alert = answers.seen.front();
        QVERIFY2(alert.informative.contains(QStringLiteral("the identifier of \u201CBravo\u201D is not valid")),
                 qPrintable(alert.informative));
        QCOMPARE(alert.buttons, refusal_test::kAllChoices);
        QVERIFY(started);
        std::vector<StoredRowProblem> problems;
        std::set<std::string> names;
        for (const auto& row : started->store->list(&problems)) {
            names.insert(row.name);
            if (row.name == "Bravo") QVERIFY(row.id != ids[1]);
        }
        QVERIFY(problems.empty());
        QCOMPARE(names, refusal_test::healthy());
    }

    // A full disk at start is no damage, as the system tells it: after a clean quit the log's index
    // must be made anew (an I/O error whose system error is ENOSPC), after a crash the mark of an
    // open session must be written to the log (SQLITE_FULL), on a disk that refuses every write
    // both. It is named, nothing is set aside or offered to be, and once there is room again Try
    // Again opens the store as it was; Escape quits. The same where the first try was the opening
    // begun ahead, on its thread.
    void aFullDiskAtStartAsksToTryAgain_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ahead");
        const char* states[] = {"after a clean quit", "after a crash", "every write refused"};
        for (int state = 0; state < 3; ++state) {
            QTest::addRow("%s, room made, Try Again", states[state]) << state << QStringLiteral("Try Again") << false;
            QTest::addRow("%s, room made, Try Again, opened ahead", states[state])
                << state << QStringLiteral("Try Again") << true;
        }
        QTest::newRow("after a clean quit, Escape") << 0 << QStringLiteral("Escape") << false;
        QTest::newRow("after a crash, Escape, opened ahead") << 1 << QStringLiteral("Escape") << true;
    }
    void aFullDiskAtStartAsksToTryAgain() {
        QFETCH(int, state);
        QFETCH(QString, answer);
        QFETCH(bool, ahead);
        AppFixture f;
        const auto store = f.storePath();
        std::filesystem::create_directories(store.parent_path());
        kq::test::writeFiveConfigurations(store);
        if (state == 1) kq::test::leaveStoreOpen(store);
        const std::string before = kq::test::readBytes(store);
        kq::test::FullDisk disk(store.parent_path());
        if (state == 2) disk.refuseEveryWrite();
        else disk.fill();
        refusal_test::StartAnswers answers({answer});
        answers.onShow = [&](QMessageBox& box) {
            disk.makeRoom();
            box.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/store_disk_full_alert.png"));
        };
        std::optional<StoreOpeningAhead> opening;
        if (ahead) opening.emplace(store);
        auto started = openStoreAtStart(store, opening ? &*opening : nullptr);
        answers.stop();
        QVERIFY(disk.refusals() > 0);
        QCOMPARE(answers.seen.size(), std::size_t(1));
        const auto& alert = answers.seen.front();
        QCOMPARE(alert.name, QStringLiteral("storeDiskFullAlert"));
        QCOMPARE(alert.text, QStringLiteral("The disk is full."));
        QVERIFY2(alert.informative.startsWith(
                     QStringLiteral("Keyquilt cannot open its configurations: the disk is full.\n") +
                     QString::fromStdString(store.string()) + QStringLiteral("\n")),
                 qPrintable(alert.informative));
        QVERIFY2(alert.informative.contains(QStringLiteral("Nothing was set aside or changed.")),
                 qPrintable(alert.informative));
        QVERIFY2(alert.informative.contains(QStringLiteral(" MB of free space")), qPrintable(alert.informative));
        QCOMPARE(alert.buttons, (QStringList{QStringLiteral("Try Again"), QStringLiteral("Quit")}));
        QVERIFY(!refusal_test::setAsidePath(store));
        QVERIFY(kq::test::readBytes(store) == before);
        if (answer == QLatin1String("Escape")) {
            QVERIFY(!started);
            return;
        }
        QVERIFY(started);
        QVERIFY(started->report.isEmpty());
        QCOMPARE(started->store->list().size(), std::size_t(5));
    }

    // A store that fails SQLite's checks on a disk with no room to spare may have failed for want of
    // room: the full disk is named first, and only once there is room is the store called damaged.
    // On a real, small file system (when this process may mount one).
    void aDamagedStoreOnAFullDiskAsksForRoomFirst() {
        AppFixture f;
        const auto store = f.storePath();
        kq::test::SmallFileSystem disk(store.parent_path(), 4u << 20);
        if (!disk.mounted()) QSKIP(qPrintable(QStringLiteral("cannot mount a small file system: ") + disk.whyNot()));
        kq::test::writeFiveConfigurations(store);
        kq::test::foldIntoFile(store);
        kq::test::zeroCharliesOverflowPage(store);
        const auto before = kq::test::storeBytes(store);
        disk.fill();
        refusal_test::StartAnswers answers({QStringLiteral("Try Again"), QStringLiteral("Quit")});
        answers.onShow = [&](QMessageBox& box) {
            if (box.objectName() == QLatin1String("storeDiskFullAlert")) disk.free();
        };
        QVERIFY(!openStoreAtStart(store));
        answers.stop();
        QCOMPARE(answers.seen.size(), std::size_t(2));
        QCOMPARE(answers.seen.front().name, QStringLiteral("storeDiskFullAlert"));
        // A full disk never reads as having a megabyte free.
        QVERIFY2(answers.seen.front().informative.contains(QStringLiteral("; less than 1 MB is free.")),
                 qPrintable(answers.seen.front().informative));
        QCOMPARE(answers.seen.back().name, QStringLiteral("storeErrorAlert"));
        QVERIFY2(answers.seen.back().informative.contains(QStringLiteral("is damaged")),
                 qPrintable(answers.seen.back().informative));
        QCOMPARE(kq::test::storeBytes(store), before);
        QVERIFY(!refusal_test::setAsidePath(store));
    }

    // The copy of a refused store is read from a snapshot: where the temporary folder and the
    // store's folder have no room for it, the disk is full (naming the temporary folder), not a
    // store that cannot be read; once there is room, Try Again offers the copy, which brings back
    // every configuration that reads. On real file systems too, when this process may mount them.
    void aSnapshotThatDoesNotFitAsksToTryAgain_data() {
        QTest::addColumn<bool>("realFileSystems");
        QTest::newRow("the system refuses the writes") << false;
        QTest::newRow("full file systems") << true;
    }
    void aSnapshotThatDoesNotFitAsksToTryAgain() {
        namespace fs = std::filesystem;
        QFETCH(bool, realFileSystems);
        AppFixture f;
        const fs::path root = f.dir.path().toStdString();
        const fs::path temporary = root / "temporary";
        const auto store = f.storePath();
        std::unique_ptr<kq::test::SmallFileSystem> storeDisk;
        std::unique_ptr<kq::test::SmallFileSystem> temporaryDisk;
        if (realFileSystems) {
            storeDisk = std::make_unique<kq::test::SmallFileSystem>(store.parent_path(), 16u << 20);
            temporaryDisk = std::make_unique<kq::test::SmallFileSystem>(temporary, 2u << 20);
            if (!storeDisk->mounted() || !temporaryDisk->mounted())
                QSKIP(qPrintable(QStringLiteral("cannot mount a small file system: ") + storeDisk->whyNot()));
        }
        std::filesystem::create_directories(store.parent_path());
        const kq::test::TemporaryFolder snapshots(temporary);
        // The five and a large one, so that the store's disk can have room to spare and still not
        // room for a copy of the store.
        kq::test::writeFiveConfigurations(store);
        {
            ConfigurationStore writable(store);
            std::string coding = ConfigurationLibrary::encode(*kq::test::smallConfiguration("Large"));
            coding.append(3'000'000, ' ');
            writable.insert(Uuid::random(), "Large", coding);
        }
        kq::test::foldIntoFile(store);
        kq::test::zeroCharliesOverflowPage(store);
        const auto before = kq::test::storeBytes(store);
        std::optional<kq::test::FullDisk> disk;
        if (realFileSystems) {
            temporaryDisk->fill();
            std::ofstream filler(store.parent_path() / "filler", std::ios::binary);
            const std::string block(64 << 10, 'x');
            while (freeRoom(store.parent_path()).value_or(0) > 1'500'000)
                filler.write(block.data(), std::streamsize(block.size())).flush();
        } else {
            disk.emplace(root);
            disk->leaveRoom(std::filesystem::file_size(store) / 2);
        }
        refusal_test::StartAnswers answers({QStringLiteral("Try Again"), refusal_test::kCopy});
        answers.onShow = [&](QMessageBox& box) {
            if (box.objectName() != QLatin1String("storeDiskFullAlert")) return;
            box.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/store_snapshot_full_alert.png"));
            if (disk) disk->makeRoom();
            if (storeDisk) std::filesystem::remove(store.parent_path() / "filler");
            if (temporaryDisk) temporaryDisk->free();
        };
        auto started = openStoreAtStart(store);
        answers.stop();
        QCOMPARE(answers.seen.size(), std::size_t(2));
        const auto& full = answers.seen.front();
        QCOMPARE(full.name, QStringLiteral("storeDiskFullAlert"));
        // Each place it could be read in, with what it needs there: room made in either will do.
        QVERIFY2(full.informative.startsWith(
                     QStringLiteral("The configuration store could not be copied to be read: there "
                                    "is no room for its copy in\n") +
                     QString::fromStdString(temporary.string()) + QStringLiteral(": it needs about ")),
                 qPrintable(full.informative));
        QVERIFY2(full.informative.contains(QStringLiteral("\n") + QString::fromStdString(store.string()) +
                                           QStringLiteral(": it needs about ")),
                 qPrintable(full.informative));
        QVERIFY2(full.informative.contains(QStringLiteral("Make room in one of these places")),
                 qPrintable(full.informative));
        QVERIFY2(!full.informative.contains(QStringLiteral("could not be read.")), qPrintable(full.informative));
        QCOMPARE(answers.seen.back().name, QStringLiteral("storeErrorAlert"));
        QVERIFY(started);
        QCOMPARE(started->store->list().size(), std::size_t(5));
        QVERIFY2(started->report.startsWith(QStringLiteral("5 of 6 configurations were copied")),
                 qPrintable(started->report));
        QCOMPARE(kq::test::storeBytes(*refusal_test::setAsidePath(store)), before);
        QVERIFY(std::filesystem::is_empty(temporary) ||
                refusal_test::entriesOf(temporary) == std::set<std::string>{"filler"});
        started.reset();
    }

    // A full disk during the copy, from its first write or from a later one (the rows before it
    // written): named as such, with nothing set aside, nothing counted as unreadable, and the
    // refused store as it was; Try Again once there is room copies all.
    void aFullDiskDuringTheCopyAsksToTryAgain_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("fullAtWrite"); // of the new store's log; 0: full from the start
        QTest::newRow("room made, Try Again") << QStringLiteral("Try Again") << 0;
        QTest::newRow("Quit") << QStringLiteral("Quit") << 0;
        for (const int write : {2, 40, 100}) // (the copy of the four writes about 130)
            QTest::addRow("full at the log's write %d, room made, Try Again", write)
                << QStringLiteral("Try Again") << write;
        QTest::newRow("full at the log's write 40, Quit") << QStringLiteral("Quit") << 40;
    }
    void aFullDiskDuringTheCopyAsksToTryAgain() {
        QFETCH(QString, answer);
        QFETCH(int, fullAtWrite);
        AppFixture f;
        const auto store = refusal_test::damagedStoreOfFive(f);
        const auto before = kq::test::storeBytes(store);
        kq::test::FullDisk disk(store.parent_path());
        refusal_test::StartAnswers answers({refusal_test::kCopy, answer});
        // The disk fills as the copy is chosen, and has room again by the time it is said.
        answers.onShow = [&](QMessageBox& box) {
            if (box.objectName() != QLatin1String("storeErrorAlert")) disk.makeRoom();
            else if (fullAtWrite) disk.fillAtWrite(kq::test::StoreFile::wal, fullAtWrite);
            else disk.fill();
        };
        auto started = openStoreAtStart(store);
        answers.stop();
        QCOMPARE(answers.seen.size(), std::size_t(2));
        const auto& full = answers.seen.back();
        QCOMPARE(full.name, QStringLiteral("storeDiskFullAlert"));
        QVERIFY2(full.informative.startsWith(QStringLiteral("The new store did not fit")),
                 qPrintable(full.informative));
        QVERIFY2(!full.informative.contains(QStringLiteral("could not be read")), qPrintable(full.informative));
        QCOMPARE(full.buttons, (QStringList{QStringLiteral("Try Again"), QStringLiteral("Quit")}));
        QVERIFY(disk.refusals() > 0);
        if (answer == QLatin1String("Quit")) {
            QVERIFY(!started);
            QVERIFY(!refusal_test::setAsidePath(store));
            QCOMPARE(kq::test::storeBytes(store), before);
            for (const auto& name : refusal_test::entriesOf(store.parent_path()))
                QVERIFY2(name.find(".cop") == std::string::npos, name.c_str());
            return;
        }
        QVERIFY(started);
        QCOMPARE(started->store->list().size(), std::size_t(4));
        QVERIFY2(started->report.startsWith(QStringLiteral("4 of 5 configurations were copied")),
                 qPrintable(started->report));
    }

    // The room a copy takes is asked for before anything is written: on a disk with less free room
    // than that, the alert says how much it needs, and once that much is free, Try Again makes the
    // copy. On a real, small file system (when this process may mount one).
    void theRoomForTheCopyIsAskedForFirst() {
        AppFixture f;
        const auto store = f.storePath();
        kq::test::SmallFileSystem disk(store.parent_path(), 16u << 20);
        if (!disk.mounted()) QSKIP(qPrintable(QStringLiteral("cannot mount a small file system: ") + disk.whyNot()));
        // A large configuration beside the five, and the disk left with less room than it.
        kq::test::writeFiveConfigurations(store);
        {
            ConfigurationStore writable(store);
            std::string coding = ConfigurationLibrary::encode(*kq::test::smallConfiguration("Large"));
            coding.append(4'000'000, ' ');
            writable.insert(Uuid::random(), "Large", coding);
        }
        kq::test::makeNewer(store);
        {
            std::ofstream filler(store.parent_path() / "filler", std::ios::binary);
            const std::string block(1 << 20, 'x');
            while (freeRoom(store.parent_path()).value_or(0) > 6'000'000)
                filler.write(block.data(), std::streamsize(block.size())).flush();
        }
        refusal_test::StartAnswers answers({refusal_test::kCopy, QStringLiteral("Try Again")});
        std::optional<std::uintmax_t> freeWhenAsked;
        answers.onShow = [&](QMessageBox& box) {
            if (box.objectName() != QLatin1String("storeDiskFullAlert")) return;
            freeWhenAsked = freeRoom(store.parent_path());
            std::filesystem::remove(store.parent_path() / "filler");
        };
        auto started = openStoreAtStart(store);
        answers.stop();
        QCOMPARE(answers.seen.size(), std::size_t(2));
        const auto& full = answers.seen.back();
        QCOMPARE(full.name, QStringLiteral("storeDiskFullAlert"));
        QVERIFY2(full.informative.startsWith(QStringLiteral("The new store does not fit")),
                 qPrintable(full.informative));
        // The store's file, and the large configuration in the log once more.
        const QRegularExpressionMatch room =
            QRegularExpression(QStringLiteral("It needs about (\\d+) MB of free space on that disk; (\\d+) MB is free"))
                .match(full.informative);
        QVERIFY2(room.hasMatch(), qPrintable(full.informative));
        QVERIFY2(room.captured(1).toInt() >= 8, qPrintable(full.informative));
        QVERIFY(freeWhenAsked && *freeWhenAsked < std::uintmax_t(room.captured(1).toInt()) * 1'000'000);
        QVERIFY(started);
        QCOMPARE(started->store->list().size(), std::size_t(6));
        started.reset();
    }

    // What a copy did is told at the next start when the session that made it ended before the
    // user saw it, and no more once they have.
    void theOutcomeIsToldUntilItIsSeen() {
        AppFixture f;
        const auto store = refusal_test::damagedStoreOfFive(f);
        {
            refusal_test::StartAnswers answers({refusal_test::kCopy});
            auto started = openStoreAtStart(store);
            QVERIFY(started);
            QVERIFY(!started->report.isEmpty());
            // Ends here, as a kill ends it, before the report is shown.
        }
        QString told;
        {
            refusal_test::StartAnswers none({});
            auto started = openStoreAtStart(store);
            none.stop();
            QVERIFY(started);
            QVERIFY(none.seen.empty());
            told = started->report;
            QVERIFY2(told.startsWith(QStringLiteral("4 of 5 configurations were copied")), qPrintable(told));
            QVERIFY2(told.contains(QString::fromStdString(refusal_test::setAsidePath(store)->string())),
                     qPrintable(told));
            QWidget window;
            window.resize(400, 300);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QPointer<QMessageBox> report = showStartReport(&window, *started);
            QVERIFY(report);
            QTRY_VERIFY(report->isVisible());
            kq::test::pointerClick(kq::test::screenPoint(report->buttons().front()));
            QTRY_VERIFY(report.isNull() || !report->isVisible());
        }
        refusal_test::StartAnswers none({});
        auto started = openStoreAtStart(store);
        QVERIFY(started);
        QVERIFY2(started->report.isEmpty(), qPrintable(started->report));
    }

    // A configuration that could only be copied as an earlier save left it (its newest save is in a
    // log SQLite cannot read the store with) is named so in the report, which never calls the copy
    // complete.
    void aCopyOfAnEarlierSaveIsNamedInTheReport() {
        AppFixture f;
        const auto store = f.storePath();
        std::filesystem::create_directories(store.parent_path());
        const auto ids = kq::test::writeFiveConfigurations(store);
        kq::test::leaveNewerSaveInAnUnreadableLog(store, ids[1]);
        refusal_test::StartAnswers answers({refusal_test::kCopy});
        auto started = openStoreAtStart(store);
        answers.stop();
        QVERIFY(started);
        QCOMPARE(answers.seen.size(), std::size_t(1));
        const QString told = started->report;
        QVERIFY2(told.startsWith(QStringLiteral("5 configurations were copied into a new store.\n\n"
                                                "\u201CBravo\u201D was copied as an earlier save left it: its latest "
                                                "save could not be read.")),
                 qPrintable(told));
        KeyquiltApp& app = refusal_test::startWith(f, *started);
        QMessageBox* report = showStartReport(&app.window(), *started);
        QVERIFY(report);
        QTRY_VERIFY(report->isVisible());
        report->grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/store_refusal_older_report.png"));
        QPointer<QMessageBox> shown = report;
        kq::test::pointerClick(kq::test::screenPoint(report->buttons().front()));
        QTRY_VERIFY(shown.isNull() || !shown->isVisible());
    }

    // A replacement stopped by a kill once its new store was whole (before or after the refused store
    // was set aside) is finished by the next start, which opens the copy and tells what it holds;
    // opened ahead, on its thread, or not.
    void aReplacementStoppedByAKillIsFinishedAtTheNextStart_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("ahead");
        for (const bool ahead : {false, true}) {
            QTest::addRow("the new store whole%s", ahead ? ", opened ahead" : "")
                << int(ReplacementStep::built) << ahead;
            QTest::addRow("the old store set aside%s", ahead ? ", opened ahead" : "")
                << int(ReplacementStep::setAside) << ahead;
        }
    }
    void aReplacementStoppedByAKillIsFinishedAtTheNextStart() {
        QFETCH(int, step);
        QFETCH(bool, ahead);
        AppFixture f;
        const auto store = refusal_test::damagedStoreOfFive(f);
        const auto before = kq::test::storeBytes(store);
        const pid_t child = fork();
        if (child == 0) {
            DamagedStoreReader reader(store);
            replaceStore(store, &reader, StoreClock::now(), [step](ReplacementStep reached, std::size_t) {
                if (int(reached) == step) raise(SIGKILL);
            });
            _exit(3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, qPrintable(QString::number(status)));

        refusal_test::StartAnswers none({});
        std::optional<StoreOpeningAhead> opening;
        if (ahead) opening.emplace(store);
        auto started = openStoreAtStart(store, opening ? &*opening : nullptr);
        none.stop();
        QVERIFY(started);
        QVERIFY2(none.seen.empty(), qPrintable(none.seen.empty() ? QString() : none.seen.front().informative));
        std::set<std::string> names;
        for (const auto& row : started->store->list()) names.insert(row.name);
        QCOMPARE(names, refusal_test::healthy({"Charlie"}));
        QVERIFY2(started->report.startsWith(QStringLiteral("4 of 5 configurations were copied")),
                 qPrintable(started->report));
        const auto aside = refusal_test::setAsidePath(store);
        QVERIFY(aside);
        QVERIFY2(started->report.contains(QString::fromStdString(aside->string())), qPrintable(started->report));
        QCOMPARE(kq::test::storeBytes(*aside), before);
        for (const auto& name : refusal_test::entriesOf(store.parent_path()))
            QVERIFY2(name.find(".cop") == std::string::npos, name.c_str());
    }

    // Snapshots left by a Keyquilt that was killed while it read a refused store, in the temporary
    // folder and beside the store, are removed by the next start; one of a process that runs stays.
    void aStartRemovesSnapshotsLeftByAKill_data() {
        QTest::addColumn<bool>("ahead");
        QTest::newRow("opened here") << false;
        QTest::newRow("opened ahead") << true;
    }
    void aStartRemovesSnapshotsLeftByAKill() {
        namespace fs = std::filesystem;
        QFETCH(bool, ahead);
        AppFixture f;
        const auto store = f.storePath();
        const fs::path temporary = fs::path(f.dir.path().toStdString()) / "temporary";
        const kq::test::TemporaryFolder snapshots(temporary);
        std::filesystem::create_directories(store.parent_path());
        kq::test::writeFiveConfigurations(store);
        const std::string ended = ".keyquilt-snapshot-" + std::to_string(kq::test::endedProcess()) + "-aB3dE6";
        const std::string running = ".keyquilt-snapshot-" + std::to_string(getpid()) + "-aB3dE6";
        for (const fs::path& folder : {temporary, store.parent_path()}) {
            for (const std::string& name : {ended, running}) {
                fs::create_directories(folder / name);
                kq::test::writeBytes(folder / name / "configurations.sqlite", kq::test::readBytes(store));
            }
        }
        refusal_test::StartAnswers none({});
        std::optional<StoreOpeningAhead> opening;
        if (ahead) opening.emplace(store);
        auto started = openStoreAtStart(store, opening ? &*opening : nullptr);
        none.stop();
        QVERIFY(started);
        QVERIFY(none.seen.empty());
        for (const fs::path& folder : {temporary, store.parent_path()}) {
            QVERIFY2(!fs::exists(folder / ended), (folder / ended).c_str());
            QVERIFY2(fs::exists(folder / running), (folder / running).c_str());
        }
    }

    // A store with a long path keeps its reason whole in the alert: the paths in it are shortened in
    // their middle, the store's whole path is on a line of its own, and standard error says it all.
    void aLongStorePathKeepsTheReasonWhole() {
        namespace fs = std::filesystem;
        AppFixture f;
        const fs::path store =
            f.storePath().parent_path() / std::string(90, 'p') / std::string(90, 'q') / "configurations.sqlite";
        fs::create_directories(store.parent_path());
        kq::test::writeFiveConfigurations(store);
        kq::test::leaveHotJournal(store);
        refusal_test::StartAnswers answers({QStringLiteral("Quit")});
        answers.onShow = [&](QMessageBox& box) {
            box.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/store_long_path_alert.png"));
        };
        refusal_test::CapturedStandardError said;
        {
            kq::test::ReadOnlyPlace readOnly(store);
            if (!readOnly.holds()) QSKIP("this process writes read-only files all the same");
            QVERIFY(!openStoreAtStart(store));
        }
        answers.stop();
        said.stop();
        QCOMPARE(answers.seen.size(), std::size_t(1));
        const QString& informative = answers.seen.front().informative;
        for (const char* words :
             {"has a leftover journal", "from a save that did not finish",
              "and it could not be rolled back: the store is read-only.", "Both were left unchanged."})
            QVERIFY2(informative.contains(QString::fromLatin1(words)), qPrintable(informative));
        QVERIFY2(informative.split(QLatin1Char('\n')).contains(QString::fromStdString(store.string())),
                 qPrintable(informative));
        QVERIFY2(said.text().contains(informative), qPrintable(said.text()));
    }

    // At start on a full disk, leaving exactly the room the alert names is enough: Try Again opens
    // the store, and the largest configuration it holds can be saved again.
    void theRoomAskedAtStartIsEnough() {
        namespace fs = std::filesystem;
        AppFixture f;
        const auto store = f.storePath();
        fs::create_directories(store.parent_path());
        const Uuid large = Uuid::random();
        std::string coding = ConfigurationLibrary::encode(*kq::test::smallConfiguration("Large"));
        coding.append(3'000'000, ' ');
        {
            ConfigurationStore writable(store);
            QVERIFY(writable.insert(large, "Large", coding));
        }
        kq::test::FullDisk disk(store.parent_path());
        disk.fill();
        std::optional<int> named;
        refusal_test::StartAnswers answers({QStringLiteral("Try Again")});
        answers.onShow = [&](QMessageBox& box) {
            const QRegularExpressionMatch room =
                QRegularExpression(QStringLiteral("It needs about (\\d+) MB of free space"))
                    .match(box.informativeText());
            if (!room.hasMatch()) return;
            named = room.captured(1).toInt();
            disk.leaveRoom(std::uintmax_t(*named) * 1'000'000);
        };
        refusal_test::CapturedStandardError said;
        auto started = openStoreAtStart(store);
        answers.stop();
        said.stop();
        QCOMPARE(answers.seen.size(), std::size_t(1));
        QCOMPARE(answers.seen.front().name, QStringLiteral("storeDiskFullAlert"));
        QVERIFY2(named, qPrintable(answers.seen.front().informative));
        // Standard error says what the alert says, the room it names too.
        QVERIFY2(said.text().contains(answers.seen.front().informative), qPrintable(said.text()));
        QVERIFY(started);
        // Every page of it changed: the whole coding goes through the log.
        std::replace(coding.end() - 3'000'000, coding.end(), ' ', '\n');
        try {
            QVERIFY(started->store->save(large, "Large", coding));
        } catch (const StoreError& error) {
            QFAIL(error.what());
        }
        QVERIFY(*started->store->loadCoding(large) == coding);
    }
};

QTEST_MAIN(StoreRefusalTest)
#include "store_refusal_test.moc"
