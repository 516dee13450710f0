#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include <iostream>
#include <memory>

#include "app/KeyquiltApp.h"
#include "app/QuitOnSignals.h"
#include "app/support/Alert.h"
#include "app/support/AppResources.h"
#include "app/support/ApplicationSetUp.h"
#include "app/support/StoreLock.h"
#include "app/support/WindowSettings.h"
#include "store/ConfigurationStore.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const kq::FontListReader fonts;
    kq::setUpApplication();
    // Asked to stop (a logout, `kill`, Ctrl+C in a terminal), Keyquilt quits as from its window,
    // saving what is unsaved.
    kq::QuitOnSignals quitOnSignals;

    const std::filesystem::path storePath = kq::KeyquiltApp::defaultStorePath();
    const QString shownPath = QFile::decodeName(QByteArray::fromStdString(storePath.string()));
    std::unique_ptr<kq::KeyquiltApp> keyquilt;
    std::unique_ptr<QMessageBox> refusal;
    try {
        kq::KeyquiltApp::Options options;
        options.storePath = storePath;
        options.views = kq::HostedViews::standard();
        options.settingsPath = kq::WindowSettings::defaultPath();
        keyquilt = std::make_unique<kq::KeyquiltApp>(std::move(options));
    } catch (const kq::StoreInUse& error) {
        // Another Keyquilt keeps the store: say so and stop without touching it.
        std::cerr << error.what() << std::endl;
        refusal.reset(kq::makeAlreadyRunningAlert(shownPath));
    } catch (const kq::StoreError& error) {
        // Without its store Keyquilt would lose every edit: say why and stop, leaving the file as it is.
        std::cerr << "Keyquilt cannot open its configurations: " << error.what() << std::endl;
        refusal.reset(kq::makeStoreErrorAlert(shownPath, error));
    }
    if (refusal) {
        refusal->exec();
        return 1;
    }
    // A stop saves once more; what still cannot be saved is named on standard error.
    keyquilt->followStopRequests(quitOnSignals);
    keyquilt->show();
    const int status = QApplication::exec();
    return keyquilt->stoppedWithUnsavedEdits() ? 1 : status;
}
