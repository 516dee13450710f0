#include "app/support/Autosave.h"
#include "model/ModelObject.h"
#include "store/ConfigurationStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>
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
        QTRY_COMPARE_WITH_TIMEOUT(attempts, 2, 5000);
        QVERIFY(!autosave.isDirty(first));
    }

    // Model writes make every listed document due once the writes pause; each is handed to the
    // save function, which decides whether it changed. Nothing is due while none is listed.
    void modelChangesReachTheStore() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        kq::ConfigurationStore store(dir.filePath(QStringLiteral("store.sqlite")).toStdString());
        auto note = std::make_shared<Note>();
        QVERIFY(store.insert(first, "Notes", "{}"));

        std::vector<kq::Uuid> documents;
        std::vector<kq::Uuid> offered;
        kq::Autosave autosave(
            [&](const kq::Uuid& id) {
                offered.push_back(id);
                store.save(id, "Notes", "{\"title\":\"" + note->title() + "\"}");
            },
            nullptr, 50ms, 500ms);
        autosave.followModelChanges([&] { return documents; });

        note->setTitle("placeholder edit"); // no document open: the pass saves nothing
        QTRY_VERIFY_WITH_TIMEOUT(!autosave.hasPendingSaves(), 5000);
        QVERIFY(offered.empty());

        documents = {second, first};
        for (const char* title : {"s", "sa", "saved"}) note->setTitle(title);
        QVERIFY(autosave.hasPendingSaves());
        QVERIFY(offered.empty());
        QTRY_VERIFY_WITH_TIMEOUT(!autosave.hasPendingSaves(), 5000);
        QCOMPARE(offered, (std::vector<kq::Uuid>{first, second})); // once each, after the burst
        QCOMPARE(store.loadCoding(first), std::optional<std::string>("{\"title\":\"saved\"}"));

        // Quitting runs a pending pass at once.
        offered.clear();
        note->setTitle("quit");
        QVERIFY(autosave.flushAll());
        QCOMPARE(offered.size(), std::size_t(2));

        autosave.followModelChanges({});
        note->setTitle("ignored");
        QVERIFY(!autosave.hasPendingSaves());
    }
};

QTEST_MAIN(AutosaveTest)
#include "autosave_test.moc"
