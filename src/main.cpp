#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include <iostream>
#include <memory>
#include <optional>

#include "app/KeyquiltApp.h"
#include "app/MainWindow.h"
#include "app/QuitOnSignals.h"
#include "app/support/Alert.h"
#include "app/support/AppResources.h"
#include "app/support/ApplicationSetUp.h"
#include "app/support/StoreOpening.h"
#include "app/support/WindowSettings.h"
#include "platform/FontConfigurationAhead.h"
#include "store/ConfigurationStore.h"
#include "store/StoreLock.h"

int main(int argc, char* argv[]) {
    // The store is opened (at a first start: made, with its syncs to the disk) while Qt starts;
    // its path depends only on the application's name.
    kq::nameApplication();
    const std::filesystem::path storePath = kq::KeyquiltApp::defaultStorePath();
    kq::StoreOpeningAhead storeAhead(storePath);
    // So is the font configuration, which the window's first text needs.
    kq::FontConfigurationAhead fontsAhead;
    QApplication app(argc, argv);
    kq::setUpApplication();
    // Asked to stop (a logout, `kill`, Ctrl+C in a terminal), Keyquilt quits as from its window,
    // saving what is unsaved.
    kq::QuitOnSignals quitOnSignals;

    const QString shownPath = QFile::decodeName(QByteArray::fromStdString(storePath.string()));
    // Another Keyquilt on the store, or a store that refuses and the user chose to quit: the
    // alert said why.
    std::optional<kq::StartedStore> started = kq::openStoreAtStart(storePath, &storeAhead);
    if (!started) return 1;
    // Qt loads the configuration at the window's first text, a second time if still loading.
    fontsAhead.wait();
    std::unique_ptr<kq::KeyquiltApp> keyquilt;
    try {
        kq::KeyquiltApp::Options options;
        options.storePath = storePath;
        options.views = kq::HostedViews::standard();
        options.settingsPath = kq::WindowSettings::defaultPath();
        keyquilt =
            std::make_unique<kq::KeyquiltApp>(std::move(options), std::move(started->lock), std::move(started->store));
    } catch (const kq::StoreError& error) {
        // Without its store Keyquilt would lose every edit: say why and stop, leaving the file as it is.
        std::cerr << "Keyquilt cannot open its configurations: " << error.what() << std::endl;
        const std::unique_ptr<QMessageBox> refusal(kq::makeStoreErrorAlert(shownPath, error));
        refusal->exec();
        return 1;
    }
    // A stop saves once more; what still cannot be saved is named on standard error.
    keyquilt->followStopRequests(quitOnSignals);
    keyquilt->show();
    // What was done with a store that refused, over the window.
    kq::showStartReport(&keyquilt->window(), *started);
    const int status = QApplication::exec();
    return keyquilt->stoppedWithUnsavedEdits() ? 1 : status;
}
