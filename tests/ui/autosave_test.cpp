#include "../core/store/FullDisk.h"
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
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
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

namespace autosave_test {

// A store and its library, with configurations stored and opened from their rows, as the window
// opens them.
struct StoredLibrary {
    kq::test::TempDir dir;
    kq::ConfigurationStore store{dir / "configurations.sqlite"};
    kq::ConfigurationLibrary library{store};

    // Stores a new configuration of each name and opens them all.
    std::vector<std::shared_ptr<kq::Configuration>> open(std::initializer_list<const char*> names) {
        library.reload();
        std::vector<kq::Uuid> ids;
        for (const char* name : names)
            ids.push_back(library.entries()[library.insert(kq::test::richConfiguration(name))].id);
        library.reload();
        std::vector<std::shared_ptr<kq::Configuration>> opened;
        for (const kq::Uuid& id : ids) opened.push_back(library.load(id).configuration);
        return opened;
    }
};

// Holds the first write of a library's store on the store's thread until it is released.
class HeldWrite {
public:
    explicit HeldWrite(kq::ConfigurationLibrary& library)
        : library_(library), released_(release_.get_future().share()) {
        library_.setBeforeWrite([this] {
            if (writing_.exchange(true)) {
                if (later_) later_();
                return;
            }
            // Bounded: a write put back on the window's thread fails its test here instead of
            // holding the window, and every test after it, for good.
            if (released_.wait_for(60s) != std::future_status::ready) heldTooLong_ = true;
        });
    }
    ~HeldWrite() {
        release();
        library_.finishSaves();
        library_.setBeforeWrite({});
    }
    HeldWrite(const HeldWrite&) = delete;
    HeldWrite& operator=(const HeldWrite&) = delete;

    bool writing() const { return writing_; }
    // Whether the held write gave up waiting for its release.
    bool heldTooLong() const { return heldTooLong_; }
    // Called before each write that comes after the held one (set it before the release).
    void beforeLaterWrites(std::function<void()> call) { later_ = std::move(call); }
    void release() {
        if (!releasedOnce_.exchange(true)) release_.set_value();
    }

private:
    kq::ConfigurationLibrary& library_;
    std::promise<void> release_;
    std::shared_future<void> released_;
    std::atomic<bool> writing_ = false;
    std::atomic<bool> releasedOnce_ = false;
    std::atomic<bool> heldTooLong_ = false;
    std::function<void()> later_;
};

} // namespace autosave_test

class AutosaveTest : public QObject {
    Q_OBJECT
private slots:
    // A burst of edits is saved once, after the burst; nothing is saved before that.
    void savesOnceAfterABurst() {
        std::vector<kq::Uuid> saved;
        kq::Autosave autosave([&](const kq::Uuid& id) { saved.push_back(id); }, nullptr, 100ms, 2000ms);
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
        connect(&autosave, &kq::Autosave::saveFailed, this, [&] { dirtyWhenReported = autosave.isDirty(first); });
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
        QCOMPARE(
            refusals[0][1].toString(),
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
        autosave_test::StoredLibrary stored;
        kq::ConfigurationStore& store = stored.store;
        kq::ConfigurationLibrary& library = stored.library;
        const auto configuration = stored.open({"Library"}).front();
        QVERIFY(configuration);
        const kq::Uuid id = configuration->id();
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

    // A click on the window makes a save being written on the store's thread step aside until the
    // window has answered it, and then the save lands: a click before the write, and one while
    // SQLite writes the row; a window that keeps drawing (an animation) does not hold the save back;
    // quitting while the window answers waits for the writes, not for the window.
    void aWriteStepsAsideWhileTheWindowAnswersAClick() {
        autosave_test::StoredLibrary stored;
        kq::ConfigurationLibrary& library = stored.library;
        const auto configuration = stored.open({"Aside"}).front();
        QVERIFY(configuration);
        const kq::Uuid id = configuration->id();
        const auto key = configuration->keymap()->main()->mainRows()->orderedKeys(kq::RowIndex::row1).front();
        // Read through a connection of its own: the store's is the writer's while it waits.
        const auto rowHoldsTheEdits = [&] {
            return kq::test::RawDb(stored.dir / "configurations.sqlite").coding(id.text()) ==
                   configuration->toJson(kq::JsonForm::lossless).dump();
        };
        // While animating, it asks for a frame at every turn of the event loop.
        struct Drawn : QWidget {
            int frames = 0;
            void paintEvent(QPaintEvent*) override { ++frames; }
        } window;
        QTimer animation;
        animation.setInterval(0);
        connect(&animation, &QTimer::timeout, &window, qOverload<>(&QWidget::update));
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Saves only when asked here.
        kq::Autosave autosave(library, nullptr, 600'000ms, 600'000ms, 0ms);
        const auto click = [&] { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 50)); };

        const struct Case {
            const char* what;
            bool animating;
            bool whileSqliteWrites; // clicked once the write has begun, else before it
            double unitSize;
        } cases[] = {
            {"a still window", false, false, 1.25},
            {"a window that keeps drawing", true, false, 1.5},
            {"a click while SQLite writes the row", false, true, 2.25},
        };
        for (const Case& c : cases) {
            if (c.animating) {
                animation.start();
                const int before = window.frames;
                QTRY_VERIFY_WITH_TIMEOUT(window.frames > before + 2, 10000);
            } else {
                animation.stop();
            }
            key->setUnitSize(c.unitSize);
            // Held where the store's thread last looks between the parts of the save: past it, only
            // SQLite's own reads and writes step aside.
            std::optional<autosave_test::HeldWrite> held;
            if (c.whileSqliteWrites) held.emplace(library);
            else click();
            std::atomic<bool> written = false;
            QVERIFY(library.saveInBackground(id, [&](const auto& outcome) { written = outcome.written; }));
            if (held) {
                QTRY_VERIFY_WITH_TIMEOUT(held->writing(), 10000);
                click();
                held->release();
            }
            QVERIFY2(library.answeringInput(), c.what);
            // Without turning the event loop: the window is still answering the click.
            const auto bound = std::chrono::steady_clock::now() + 30s;
            while (!library.steppingAside() && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
            QVERIFY2(library.steppingAside(), "the write did not step aside within 30 s");
            QVERIFY2(!written.load() && !rowHoldsTheEdits(), "written while the window answers");
            QTRY_VERIFY2_WITH_TIMEOUT(!library.answeringInput(), c.what, 10000);
            QTRY_VERIFY2_WITH_TIMEOUT(written.load(), c.what, 10000);
            held.reset();
            library.finishSaves();
            QVERIFY2(rowHoldsTheEdits(), c.what);
        }

        click();
        key->setUnitSize(1.75);
        autosave.markDirty(id);
        QVERIFY(library.answeringInput());
        QVERIFY(autosave.flushAll());
        QVERIFY(rowHoldsTheEdits());
    }

    // An edit made while a save is being written, where the write ends before that edit is due (the
    // user's input puts it off), is saved by quitting: the row holds it.
    void anEditMadeDuringAWriteIsSavedByQuitting() {
        autosave_test::StoredLibrary stored;
        kq::ConfigurationStore& store = stored.store;
        kq::ConfigurationLibrary& library = stored.library;
        const auto configuration = stored.open({"Edited"}).front();
        QVERIFY(configuration);
        const kq::Uuid id = configuration->id();
        kq::ChangeHub::instance().setEditedConfiguration(configuration);
        const auto editing = qScopeGuard([] { kq::ChangeHub::instance().setEditedConfiguration(nullptr); });
        autosave_test::HeldWrite held(library);
        {
            // Due at once; while the user's input goes on, a save waits for a pause that does not come.
            kq::Autosave autosave(library, nullptr, 1ms, 1h, 1h);
            const auto releasing = qScopeGuard([&] { held.release(); }); // before the autosave waits for it
            autosave.followModelChanges(true);
            const auto key = configuration->keymap()->main()->mainRows()->orderedKeys(kq::RowIndex::row1).front();
            key->setUnitSize(1.25);
            QTRY_VERIFY_WITH_TIMEOUT(held.writing(), 10000);
            const std::string firstEdit = configuration->toJson(kq::JsonForm::lossless).dump();

            QWidget window;
            QTest::keyClick(&window, Qt::Key_Shift); // the user's input
            key->setUnitSize(1.5);                   // while the first save is written
            held.release();
            library.finishSaves();
            QVERIFY2(!held.heldTooLong(), "the held write waited on the window's thread");
            QCoreApplication::processEvents();
            // The write ended before the edit made during it was due: the row holds the first edit.
            QVERIFY(*store.loadCoding(id) == firstEdit);
            QVERIFY(autosave.isDirty(id));

            QVERIFY(autosave.flushAll()); // quitting
            QVERIFY(*store.loadCoding(id) == configuration->toJson(kq::JsonForm::lossless).dump());
            QVERIFY(!autosave.hasPendingSaves());
            autosave.followModelChanges(false);
        }
        kq::ConfigurationLibrary again(store);
        again.reload();
        QCOMPARE(again.load(id)
                     .configuration->keymap()
                     ->main()
                     ->mainRows()
                     ->orderedKeys(kq::RowIndex::row1)
                     .front()
                     ->unitSize(),
                 1.5);
    }

    // Two saves queued behind a write that is running, one of another configuration and one of the
    // same: each is written and each is told, whether the writes work or the disk is full (also
    // where it fills once the running write is done, so that only the queued ones fail).
    void twoSavesQueuedBehindARunningWriteAreBothTold_data() {
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("afterTheRunningWrite");
        QTest::newRow("written") << false << false;
        QTest::newRow("the disk full") << true << false;
        QTest::newRow("the disk full after the running write") << true << true;
    }
    void twoSavesQueuedBehindARunningWriteAreBothTold() {
        QFETCH(bool, full);
        QFETCH(bool, afterTheRunningWrite);
        autosave_test::StoredLibrary stored;
        kq::ConfigurationStore& store = stored.store;
        kq::ConfigurationLibrary& library = stored.library;
        const auto opened = stored.open({"A", "B"});
        const auto first = opened[0];
        const auto other = opened[1];
        QVERIFY(first && other);
        const kq::Uuid a = first->id();
        const kq::Uuid b = other->id();
        std::optional<kq::test::FullDisk> disk;
        if (full) disk.emplace(stored.dir.path());
        std::atomic<bool> filled = false;
        autosave_test::HeldWrite held(library); // its last writes done before the disk goes
        {
            kq::Autosave autosave(library, nullptr, 1ms, 1h, 0ms);
            const auto releasing = qScopeGuard([&] { held.release(); }); // before the autosave waits for it
            QSignalSpy failures(&autosave, &kq::Autosave::saveFailed);
            const auto keyOf = [](const kq::Configuration& configuration) {
                return configuration.keymap()->main()->mainRows()->orderedKeys(kq::RowIndex::row1).front();
            };
            // A's save is written and held; B's and A's next are queued behind it.
            keyOf(*first)->setUnitSize(1.25);
            autosave.markDirty(a);
            QTRY_VERIFY_WITH_TIMEOUT(held.writing(), 10000);
            keyOf(*other)->setUnitSize(1.75);
            autosave.markDirty(b);
            keyOf(*first)->setUnitSize(1.5);
            autosave.markDirty(a);
            QTRY_VERIFY_WITH_TIMEOUT(library.writesWaiting() == 2, 10000);
            if (afterTheRunningWrite)
                held.beforeLaterWrites([&] {
                    if (!filled.exchange(true)) disk->refuseEveryWrite();
                });
            else if (disk) disk->refuseEveryWrite();
            held.release();
            if (full) {
                // Both told: each configuration is marked with why it was not saved.
                QTRY_VERIFY_WITH_TIMEOUT(autosave.saveProblem(a) && autosave.saveProblem(b), 10000);
                QVERIFY(failures.size() >= 2);
                QVERIFY2(autosave.saveProblem(b)->contains(QStringLiteral("the disk is full")),
                         qPrintable(*autosave.saveProblem(b)));
                // Tried again, they are written once there is room.
                disk->makeRoom();
            }
            // Both written, and both told: nothing is waiting to be saved or to be heard of.
            QTRY_VERIFY_WITH_TIMEOUT(!autosave.hasPendingSaves(), 10000);
            QVERIFY(!autosave.saveProblem(a) && !autosave.saveProblem(b));
            QVERIFY(*store.loadCoding(a) == first->toJson(kq::JsonForm::lossless).dump());
            QVERIFY(*store.loadCoding(b) == other->toJson(kq::JsonForm::lossless).dump());
            QVERIFY2(!held.heldTooLong(), "the held write waited on the window's thread");
        }
    }

    // A write that fails while a later save of the same configuration waits behind it is not told:
    // the later one writes what it did not, and works once the disk has room. Told, the failure
    // would raise the alert and leave the configuration marked unsaved, saved as it is.
    void aFailedWriteThatALaterOneMakesGoodIsNotTold() {
        autosave_test::StoredLibrary stored;
        kq::ConfigurationStore& store = stored.store;
        kq::ConfigurationLibrary& library = stored.library;
        const auto configuration = stored.open({"A"}).front();
        QVERIFY(configuration);
        const kq::Uuid id = configuration->id();
        kq::test::FullDisk disk(stored.dir.path());
        // The first write waits to be let go, on a full disk; the disk has room by the second.
        std::promise<void> release;
        const auto released = release.get_future().share();
        std::atomic<int> writes = 0;
        library.setBeforeWrite([&] {
            if (writes++ == 0) released.wait();
            else disk.makeRoom();
        });
        bool letGo = false;
        {
            kq::Autosave autosave(library, nullptr, 1ms, 1h, 0ms);
            const auto releasing = qScopeGuard([&] {
                if (!letGo) release.set_value();
            });
            QSignalSpy failures(&autosave, &kq::Autosave::saveFailed);
            const auto key = configuration->keymap()->main()->mainRows()->orderedKeys(kq::RowIndex::row1).front();
            key->setUnitSize(1.25);
            autosave.markDirty(id);
            QTRY_VERIFY_WITH_TIMEOUT(writes.load() == 1, 10000);
            key->setUnitSize(1.5);
            autosave.markDirty(id);
            QTRY_VERIFY_WITH_TIMEOUT(library.writesWaiting() == 1, 10000);
            disk.refuseEveryWrite();
            letGo = true;
            release.set_value();
            library.finishSaves();
            QTRY_VERIFY_WITH_TIMEOUT(!autosave.hasPendingSaves(), 10000);
            QCOMPARE(writes.load(), 2);
            QVERIFY(failures.isEmpty());
            QVERIFY(!autosave.saveProblem(id));
            QVERIFY(*store.loadCoding(id) == configuration->toJson(kq::JsonForm::lossless).dump());
        }
        library.setBeforeWrite({});
    }
};

QTEST_MAIN(AutosaveTest)
#include "autosave_test.moc"
