#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>

#include "app/support/AppResources.h"
#include "app/KeyquiltApp.h"
#include "app/QuitOnSignals.h"
#include "store/ConfigurationStore.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Keyquilt"));
    QApplication::setApplicationDisplayName(QStringLiteral("Keyquilt"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(kq::applicationIcon());
    // Asked to stop (a logout, `kill`, Ctrl+C in a terminal), Keyquilt quits as from its window,
    // saving what is unsaved.
    kq::QuitOnSignals quitOnSignals;

    const std::filesystem::path storePath = kq::KeyquiltApp::defaultStorePath();
    std::unique_ptr<kq::KeyquiltApp> keyquilt;
    try {
        kq::KeyquiltApp::Options options{storePath};
        options.views = kq::HostedViews::standard();
        keyquilt = std::make_unique<kq::KeyquiltApp>(std::move(options));
    } catch (const kq::StoreError& error) {
        // Without its store Keyquilt would lose every edit: say why and stop, leaving the file as it is.
        QMessageBox::critical(nullptr, QStringLiteral("Keyquilt"),
                              QStringLiteral("Keyquilt cannot open its configurations at\n%1\n\n%2")
                                  .arg(QString::fromStdString(storePath.string()), QString::fromUtf8(error.what())));
        return 1;
    }
    keyquilt->show();
    return QApplication::exec();
}
