// Leaving the application keeps the user's work: closing it, or the process being asked to stop,
// saves what the autosave had not saved yet, and the next start shows the same documents.

#include "AppFixture.h"
#include "app/QuitOnSignals.h"
#include "model/actions/DefaultMacro.h"

#include <QTimer>

#include <signal.h>
#include <unistd.h>

using namespace kq;
using kq::test::AppFixture;

namespace {

std::shared_ptr<KeyboardKey> lastKeyOfRow2(const Configuration& configuration) {
    return configuration.keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).back();
}

} // namespace

class QuitTest : public QObject {
    Q_OBJECT
private slots:
    // Edit, close, start again: the document reads back as it was left, settings that are
    // switched off and the selection included, and the selection is the document's own objects.
    void closingAndReopeningGivesTheSameDocument() {
        AppFixture f;
        Uuid id;
        std::string left;
        {
            KeyquiltApp& app = f.start();
            auto configuration = kq::test::richConfiguration("Kept");
            id = configuration->id();
            QVERIFY(f.content().insertConfiguration(configuration));
            f.clickRow(id);
            QCOMPARE(app.viewModel().configuration()->id(), id);
            const auto& opened = app.viewModel().configuration();
            ToDetail& target = *lastKeyOfRow2(*opened)->toDetail(SpecificCondition::condition1, Layer::layer1);
            target.setTapHoldType(TapHoldType::duration); // behind the tap/hold switch, which is off
            target.setIs_lazy(true);
            opened->selections()->setLayer(Layer::layer7);
            QVERIFY(app.autosave().hasPendingSaves());
            left = ConfigurationLibrary::encode(*opened);
            f.app.reset(); // closing saves; the autosave's second has not passed
        }
        {
            ConfigurationStore store(f.storePath());
            QCOMPARE(store.loadCoding(id), std::optional<std::string>(left));
        }

        KeyquiltApp& app = f.start();
        f.clickRow(id);
        const auto& reopened = app.viewModel().configuration();
        QCOMPARE(reopened->id(), id);
        QCOMPARE(ConfigurationLibrary::encode(*reopened), left);
        const ToDetail& target = *lastKeyOfRow2(*reopened)->toDetail(SpecificCondition::condition1, Layer::layer1);
        QCOMPARE(target.tapHoldType(), TapHoldType::duration);
        QVERIFY(target.is_lazy());
        QCOMPARE(reopened->selections()->layer(), Layer::layer7);
        QCOMPARE(reopened->selections()->keyboardKey(), lastKeyOfRow2(*reopened));
        QCOMPARE(reopened->selections()->macro(), reopened->macroCollection()->collection()[1]);
        QVERIFY(reopened->selections()->macro() != userMacro());
    }

    // SIGTERM and SIGINT end the event loop as a quit does, and the unsaved edit is saved. After
    // that a signal is handled as it was before (so a second one ends a hung quit).
    void stopSignalsQuitAndSave() {
        for (int signal : {SIGTERM, SIGINT}) {
            AppFixture f;
            const auto ids = f.seed({"edited"});
            KeyquiltApp& app = f.start();
            f.clickRow(ids[0]);
            QCOMPARE(app.viewModel().configuration()->id(), ids[0]);

            struct sigaction before {};
            sigaction(signal, nullptr, &before);
            QuitOnSignals quitOnSignals;
            QSignalSpy asked(&quitOnSignals, &QuitOnSignals::stopRequested);
            app.viewModel().configuration()->setDisplayKeySize(90);
            QVERIFY(app.autosave().hasPendingSaves());
            QTimer::singleShot(0, [signal] { ::kill(::getpid(), signal); });
            QTimer::singleShot(10000, qApp, &QCoreApplication::quit); // in case the signal is lost
            QCoreApplication::exec(); // returns once the signal made the application quit
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked[0][0].toInt(), signal);
            QVERIFY(!app.autosave().hasPendingSaves());
            const auto stored = app.store().loadCoding(ids[0]);
            QVERIFY(stored);
            QCOMPARE(Json::parse(*stored).at("displayKeySize").get<double>(), 90.0);

            struct sigaction now {};
            sigaction(signal, nullptr, &now);
            QVERIFY(now.sa_handler == before.sa_handler);
        }
    }
};

QTEST_MAIN(QuitTest)
#include "quit_test.moc"
