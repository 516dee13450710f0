#include "../core/store/LibraryFixtures.h"
#include "../core/store/StoreTestSupport.h"
#include "app/support/Autosave.h"
#include "model/ModelObject.h"
#include "model/document/Configuration.h"
#include "store/ConfigurationLibrary.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

class Note : public kq::ModelObject {
    KQ_PROPERTY(std::string, title, setTitle);
};

const kq::Uuid first = *kq::Uuid::parse("00000000-0000-4000-8000-000000000001");
const kq::Uuid second = *kq::Uuid::parse("00000000-0000-4000-8000-000000000002");

} // namespace

class AutosaveTest : public QObject {
    Q_OBJECT
private slots:
    // A burst of edits is saved once, after the burst; nothing is saved before that.
    void savesOnceAfterABurst() {
        std::vector<kq::Uuid> saved;
        kq::Autosave autosave([&](const kq::Uuid& id) { saved.push_back(id); }, nullptr, 100ms,
                              2000ms);
        for (int key = 0; key < 5; ++key) autosave.markDirty(first);
        QVERIFY(saved.empty());
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), std::size_t(1), 5000);
        QCOMPARE(saved[0], first);
        QVERIFY(!autosave.isDirty(first));
        QTest::qWait(250);
        QCOMPARE(saved.size(), std::size_t(1));
    }

    // A save that falls due while the user's input is being answered (saving a large configuration
    // holds the window for tens of milliseconds) waits until the input has paused; continuous
    // input does not keep it waiting past the longest delay.
    void waitsForAPauseInTheInput() {
        using Clock = std::chrono::steady_clock;
        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::vector<Clock::time_point> saves;
        {
            kq::Autosave autosave([&](const kq::Uuid&) { saves.push_back(Clock::now()); }, nullptr, 50ms, 10'000ms,
                                  400ms);
            autosave.markDirty(first);
            QTest::keyClick(&window, Qt::Key_A);
            const Clock::time_point input = Clock::now();
            QTRY_COMPARE_WITH_TIMEOUT(saves.size(), std::size_t(1), 5000);
            QVERIFY2(saves[0] - input >= 390ms, "saved while the input was being answered");
        }
        saves.clear();
        kq::Autosave autosave([&](const kq::Uuid&) { saves.push_back(Clock::now()); }, nullptr, 50ms, 600ms, 400ms);
        autosave.markDirty(first);
        // Keys 50 ms apart for three seconds, five times the longest delay: saved meanwhile.
        for (int key = 0; key < 60 && saves.empty(); ++key) {
            QTest::keyClick(&window, Qt::Key_A);
            QTest::qWait(50);
        }
        QCOMPARE(saves.size(), std::size_t(1));
    }

    // Input that reaches the window as the save falls due, queued before the save's timer fires and
    // handled after it in the same turn of the event loop, counts as input too: the save waits for
    // a pause. (The pause and the longest delay outlast the test: a save seen here did not wait.)
    void inputQueuedAsTheSaveFallsDueCounts() {
        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        struct KeySeen : QObject {
            bool seen = false;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::KeyPress) seen = true;
                return false;
            }
        } key;
        window.installEventFilter(&key);
        int saves = 0;
        // A key queued by a timer that falls due just before the save's, in the same turn.
        QTimer typing;
        typing.setSingleShot(true);
        typing.setTimerType(Qt::PreciseTimer);
        connect(&typing, &QTimer::timeout, &window, [&] {
            QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        });
        typing.start(10ms);
        kq::Autosave autosave([&](const kq::Uuid&) { ++saves; }, nullptr, 20ms, 600'000ms, 600'000ms);
        autosave.markDirty(first);
        // Both due before the event loop turns again.
        const auto due = std::chrono::steady_clock::now() + 21ms;
        while (std::chrono::steady_clock::now() < due) std::this_thread::yield();
        QTRY_VERIFY_WITH_TIMEOUT(key.seen, 5000);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(saves, 0);
        QVERIFY(autosave.isDirty(first));
        QVERIFY(autosave.flushAll());
        QCOMPARE(saves, 1);
    }

    // Quitting saves what is still dirty; a deleted configuration is not saved.
    void flushSavesEverythingAtOnce() {
        std::vector<kq::Uuid> saved;
        kq::Autosave autosave([&](const kq::Uuid& id) { saved.push_back(id); });
        autosave.markDirty(first);
        autosave.markDirty(second);
        autosave.forget(second);
        QVERIFY(autosave.flushAll());
        QCOMPARE(saved, std::vector<kq::Uuid>{first});
        QVERIFY(autosave.flushAll());
        QCOMPARE(saved.size(), std::size_t(1));
    }

    // A failed save is reported and tried again later; the configuration stays dirty until then.
    void failedSaveIsReportedAndRetried() {
        int attempts = 0;
        kq::Autosave autosave(
            [&](const kq::Uuid&) {
                if (++attempts == 1) throw std::runtime_error("disk full");
            },
            nullptr, 50ms, 500ms);
        QSignalSpy failures(&autosave, &kq::Autosave::saveFailed);
        bool dirtyWhenReported = false;
        connect(&autosave, &kq::Autosave::saveFailed, this,
                [&] { dirtyWhenReported = autosave.isDirty(first); });
        autosave.markDirty(first);
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 5000);
        QCOMPARE(failures[0][0].toString(), QStringLiteral("disk full"));
        QVERIFY(dirtyWhenReported);
        QCOMPARE(autosave.saveProblem(first), std::optional<QString>(QStringLiteral("disk full")));
        QCOMPARE(autosave.pendingSaves(), std::vector<kq::Uuid>{first});
        QTRY_COMPARE_WITH_TIMEOUT(attempts, 2, 5000);
        QVERIFY(!autosave.isDirty(first));
        // The save that worked clears the problem.
        QVERIFY(!autosave.saveProblem(first));
        QVERIFY(!autosave.anySaveProblem());
    }

    // A configuration refused as too large is said once, stays unsaved (so quitting asks) but is not
    // tried again on the timer, whose tries would refuse the same edits; its next edit tries again,
    // and one refused for another reason meanwhile is news again when it grows too large again.
    void aConfigurationTooLargeWaitsForAnEdit() {
        std::vector<std::uintmax_t> sizes{70'000'000, 71'000'000, 0, 72'000'000, 73'000'000};
        std::size_t attempts = 0;
        kq::Autosave autosave(
            [&](const kq::Uuid&) {
                const std::uintmax_t size = attempts < sizes.size() ? sizes[attempts] : 0;
                ++attempts;
                if (size) throw kq::ConfigurationTooLarge(size);
            },
            nullptr, 30ms, 300ms);
        QSignalSpy refusals(&autosave, &kq::Autosave::saveRefused);
        QSignalSpy failures(&autosave, &kq::Autosave::saveFailed);
        autosave.markDirty(first);
        QTRY_COMPARE_WITH_TIMEOUT(refusals.size(), 1, 5000);
        QCOMPARE(refusals[0][1].toString(),
                 QStringLiteral("The configuration would take 66.8 MiB, more than the 64 MiB a configuration may take."));
        QVERIFY(failures.isEmpty());
        QVERIFY(autosave.isTooLarge(first));
        QVERIFY(autosave.isDirty(first));
        QCOMPARE(autosave.pendingSaves(), std::vector<kq::Uuid>{first});
        QCOMPARE(autosave.saveProblem(first), std::optional<QString>(refusals[0][1].toString()));
        // No retry on the timer.
        QTest::qWait(400);
        QCOMPARE(attempts, std::size_t(1));
        // The next edit tries again; still too large: the problem follows, nothing is said again.
        autosave.markDirty(first);
        QTRY_COMPARE_WITH_TIMEOUT(attempts, std::size_t(2), 5000);
        QCOMPARE(refusals.size(), 1);
        QVERIFY(autosave.saveProblem(first)->contains(QStringLiteral("67.8 MiB")));
        // An edit that makes it small enough saves it.
        autosave.markDirty(first);
        QTRY_VERIFY_WITH_TIMEOUT(!autosave.hasPendingSaves(), 5000);
        QVERIFY(!autosave.isTooLarge(first));
        QVERIFY(!autosave.saveProblem(first));
        // Growing past the budget again is news; quitting tries it once more, and it stays unsaved
        // until the edits are given up.
        autosave.markDirty(first);
        QTRY_COMPARE_WITH_TIMEOUT(refusals.size(), 2, 5000);
        QVERIFY(!autosave.flushAll());
        QCOMPARE(attempts, std::size_t(5));
        QVERIFY(autosave.hasPendingSaves());
        autosave.forget(first);
        QVERIFY(!autosave.hasPendingSaves());
        QVERIFY(!autosave.saveProblem(first));
    }

    // A model write makes only the configuration it belongs to due, once the writes pause; writes
    // that belong to none (or to the placeholder) make nothing due.
    void modelWritesMakeOnlyTheirConfigurationDue() {
        auto a = kq::test::smallConfiguration("A");
        auto b = kq::test::smallConfiguration("B");
        std::vector<kq::Uuid> saved;
        kq::Autosave autosave([&](const kq::Uuid& id) { saved.push_back(id); }, nullptr, 50ms, 500ms);
        autosave.followModelChanges(true);
        kq::ChangeHub& hub = kq::ChangeHub::instance();

        auto loose = std::make_shared<Note>();
        loose->setTitle("no configuration");
        kq::Configuration::placeholder()->setDisplayKeySize(60);
        QVERIFY(!autosave.hasPendingSaves());

        hub.setEditedConfiguration(a);
        for (const char* title : {"s", "sa", "saved"}) loose->setTitle(title);
        a->keymap()->setKeycodeRegion(kq::KeycodeRegion::JIS);
        QVERIFY(autosave.isDirty(a->id()));
        QVERIFY(!autosave.isDirty(b->id()));
        QVERIFY(saved.empty());
        QTRY_VERIFY_WITH_TIMEOUT(!autosave.hasPendingSaves(), 5000);
        QCOMPARE(saved, std::vector<kq::Uuid>{a->id()}); // once, after the burst

        // Another configuration's root (a rename from the list), and a write scoped to it.
        saved.clear();
        b->setName("B2");
        {
            kq::ConfigurationScope scope(b);
            b->selections()->setTab(kq::SelectedTab::combo);
        }
        QVERIFY(!autosave.isDirty(a->id()));
        QVERIFY(autosave.flushAll());
        QCOMPARE(saved, std::vector<kq::Uuid>{b->id()});

        hub.setEditedConfiguration(nullptr);
        autosave.followModelChanges(false);
        a->setName("ignored");
        QVERIFY(!autosave.hasPendingSaves());
        kq::Configuration::placeholder()->setDisplayKeySize(65);
    }

    // Through a library: a save is written on the store's thread while the window goes on, an
    // edit made during that write is saved by the next one, and a change of what the user looks
    // at writes its own record and leaves the configuration clean.
    void savesThroughALibraryOffTheWindowsThread() {
        kq::test::TempDir dir;
        kq::ConfigurationStore store(dir / "configurations.sqlite");
        kq::ConfigurationLibrary library(store);
        library.reload();
        const kq::Uuid id = library.entries()[library.insert(kq::test::richConfiguration("Library"))].id;
        library.reload();
        const auto configuration = library.load(id).configuration;
        QVERIFY(configuration);
        kq::ChangeHub& hub = kq::ChangeHub::instance();
        hub.setEditedConfiguration(configuration);

        // The first write is held on its thread until the test lets it go on (within a bound); one
        // on the window's thread is noted and not held, which would hold the test with it.
        const std::thread::id window = std::this_thread::get_id();
        std::atomic<bool> held = false, onTheWindowsThread = false, heldTooLong = false;
        std::promise<void> goOn;
        auto released = goOn.get_future().share();
        library.setBeforeWrite([&] {
            if (std::this_thread::get_id() == window) {
                onTheWindowsThread = true;
                return;
            }
            if (held.exchange(true)) return;
            if (released.wait_for(60s) != std::future_status::ready) heldTooLong = true;
        });
        {
            kq::Autosave autosave(library, nullptr, 50ms, 500ms, 0ms);
            autosave.followModelChanges(true);
            // A check that fails while the write is held must not leave it held.
            bool goneOn = false;
            const auto release = qScopeGuard([&] {
                if (!goneOn) goOn.set_value();
            });
            const auto key = configuration->keymap()->main()->mainRows()->orderedKeys(kq::RowIndex::row1).front();
            key->setUnitSize(1.25);
            QVERIFY(autosave.isDirty(id));
            QTRY_VERIFY2_WITH_TIMEOUT(held.load() || onTheWindowsThread.load(), "the edit was not written", 5000);
            QVERIFY2(!onTheWindowsThread.load(), "the write ran on the window's thread");

            // While that write is held, the window's thread goes on: an edit, and a look around.
            key->setUnitSize(1.5);
            configuration->selections()->setTab(kq::SelectedTab::combo);
            QVERIFY(autosave.isViewDirty(id));
            goOn.set_value();
            goneOn = true;
            QTRY_VERIFY_WITH_TIMEOUT(!autosave.hasPendingSaves() && !autosave.isViewDirty(id), 5000);
            library.finishSaves();
            QVERIFY2(!heldTooLong.load(), "the held write was not let go on");
            QVERIFY(*store.loadCoding(id) == configuration->toJson(kq::JsonForm::lossless).dump());

            // Looking around alone leaves the configuration clean and its row as it is.
            const std::string row = *store.loadCoding(id);
            configuration->selections()->setTab(kq::SelectedTab::macro);
            QVERIFY(autosave.isViewDirty(id));
            QVERIFY2(!autosave.isDirty(id), "looking around does not make the configuration due");
            QTRY_VERIFY_WITH_TIMEOUT(!autosave.isViewDirty(id), 5000);
            library.finishSaves();
            QVERIFY(*store.loadCoding(id) == row);

            // Quitting waits for the last write.
            key->setUnitSize(1.75);
            QVERIFY(autosave.flushAll());
            QVERIFY(*store.loadCoding(id) == configuration->toJson(kq::JsonForm::lossless).dump());
            QVERIFY2(!onTheWindowsThread.load(), "a write ran on the window's thread");
            autosave.followModelChanges(false);
        }
        hub.setEditedConfiguration(nullptr);

        kq::ConfigurationLibrary again(store);
        again.reload();
        const auto reopened = again.load(id).configuration;
        QCOMPARE(reopened->selections()->tab(), kq::SelectedTab::macro);
        QCOMPARE(reopened->keymap()->main()->mainRows()->orderedKeys(kq::RowIndex::row1).front()->unitSize(), 1.75);
    }
};

QTEST_MAIN(AutosaveTest)
#include "autosave_test.moc"
