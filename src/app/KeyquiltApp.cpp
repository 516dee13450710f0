#include "app/KeyquiltApp.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "app/support/Autosave.h"
#include "app/library/ConfigurationListModel.h"
#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "app/support/ModelWatcher.h"
#include "app/support/UndoBridge.h"
#include "app/ViewModel.h"
#include "model/Diagnostics.h"
#include "model/document/Configuration.h"
#include "platform/FileDialogs.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

namespace kq {

std::filesystem::path KeyquiltApp::defaultStorePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::filesystem::path(QFile::encodeName(folder).toStdString()) / "configurations.sqlite";
}

KeyquiltApp::KeyquiltApp(Options options) {
    std::error_code ignored; // a folder that cannot be made shows up as a store that cannot open
    std::filesystem::create_directories(options.storePath.parent_path(), ignored);
    store_ = std::make_unique<ConfigurationStore>(options.storePath);
    library_ = std::make_unique<ConfigurationLibrary>(*store_, ConfigurationListModel::displayOrder());
    watcher_ = std::make_unique<ModelWatcher>();
    listModel_ = std::make_unique<ConfigurationListModel>(*library_, *watcher_);
    listModel_->reload();
    viewModel_ = std::make_unique<ViewModel>();
    undo_ = std::make_unique<UndoBridge>();

    // A write makes the configuration it belongs to due; that one is saved if its coding changed.
    autosave_ = std::make_unique<Autosave>([this](const Uuid& id) { library_->save(id); });
    autosave_->followModelChanges(true);
    connect(autosave_.get(), &Autosave::saveFailed, this, [](const QString& message) {
        printDiagnostic("Failed to save configuration: " + message.toStdString());
    });

    window_ = std::make_unique<MainWindow>();
    FileDialogs& dialogs = options.fileDialogs ? *options.fileDialogs : FileDialogs::system();
    content_ = new ContentView(*viewModel_, *watcher_, *listModel_, std::move(options.views), dialogs, window_.get());
    window_->setContentView(content_);
    window_->setUndoActions(undo_->createUndoAction(window_.get()), undo_->createRedoAction(window_.get()));

    connect(viewModel_.get(), &ViewModel::configurationChanged, this, &KeyquiltApp::configurationChanged);
    connect(content_, &ContentView::aboutToDeleteConfiguration, this, [this](const Uuid& id) {
        autosave_->forget(id);
        undo_->removeConfiguration(id);
    });
}

KeyquiltApp::~KeyquiltApp() {
    autosave_->flushAll();
    autosave_->followModelChanges(false);
    window_.reset();
}

void KeyquiltApp::show() { window_->show(); }

void KeyquiltApp::configurationChanged() {
    // Edits are recorded into the history of the configuration on show; the placeholder has none.
    if (viewModel_->isPlaceholder())
        undo_->setActiveConfiguration(std::nullopt);
    else
        undo_->setActiveConfiguration(viewModel_->configuration()->id());
}

} // namespace kq
