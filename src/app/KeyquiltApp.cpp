#include "app/KeyquiltApp.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>

#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "app/ViewModel.h"
#include "app/exporting/ExportToKarabiner.h"
#include "app/library/ConfigurationListModel.h"
#include "app/library/LibraryEditor.h"
#include "app/support/Autosave.h"
#include "app/support/ModelWatcher.h"
#include "app/support/StoreLock.h"
#include "app/support/UndoBridge.h"
#include "app/support/WindowSettings.h"
#include "model/Diagnostics.h"
#include "model/document/Configuration.h"
#include "platform/FileDialogs.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"

namespace kq {

namespace {
// How far a new window sits from the one it was opened from.
constexpr int kCascade = 28;
} // namespace

std::filesystem::path KeyquiltApp::defaultStorePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::filesystem::path(QFile::encodeName(folder).toStdString()) / "configurations.sqlite";
}

KeyquiltApp::KeyquiltApp(Options options) : options_(std::move(options)) {
    std::error_code ignored; // a folder that cannot be made shows up as a store that cannot open
    std::filesystem::create_directories(options_.storePath.parent_path(), ignored);
    // Before the store is opened at all: a second Keyquilt leaves it alone.
    lock_ = std::make_unique<StoreLock>(options_.storePath);
    lock_->acquire();
    store_ = std::make_unique<ConfigurationStore>(options_.storePath);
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
    libraryEditor_ = std::make_unique<LibraryEditor>(*listModel_, *viewModel_, *undo_, *autosave_);
    connect(libraryEditor_.get(), &LibraryEditor::failed, this, [this](const QString& message) {
        printDiagnostic(message.toStdString());
        // In the window the user works in.
        const auto open = windows();
        if (open.empty()) return;
        MainWindow* shown = open.front();
        for (MainWindow* window : open)
            if (window->isActiveWindow()) shown = window;
        shown->contentView()->showAlert(message);
    });

    settings_ = std::make_unique<WindowSettings>(options_.settingsPath);
    if (!options_.fileDialogs) FileDialogs::setPanelFolders(settings_.get());
    if (!options_.fileDialogs) options_.fileDialogs = &FileDialogs::system();
    if (!options_.desktop) options_.desktop = &ExportDesktop::system();

    newWindowAction_ = new QAction(tr("New Window"), this);
    newWindowAction_->setObjectName(QStringLiteral("newWindow"));
    newWindowAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(newWindowAction_, &QAction::triggered, this, &KeyquiltApp::newWindow);
    quitAction_ = new QAction(tr("Quit"), this);
    quitAction_->setObjectName(QStringLiteral("quit"));
    quitAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitAction_->setMenuRole(QAction::QuitRole);
    connect(quitAction_, &QAction::triggered, this, &KeyquiltApp::quit);

    connect(viewModel_.get(), &ViewModel::configurationChanged, this, &KeyquiltApp::configurationChanged);

    MainWindow* first = makeWindow();
    if (const QByteArray geometry = settings_->geometry(); !geometry.isEmpty()) first->restoreGeometry(geometry);
    first->contentView()->setInspectorPresented(settings_->inspectorPresented());
}

KeyquiltApp::~KeyquiltApp() {
    autosave_->flushAll();
    autosave_->followModelChanges(false);
    if (const auto open = windows(); !open.empty()) keepWindowState(*open.front());
    settings_->sync();
    for (const QPointer<MainWindow>& window : windows_) delete window.data();
    windows_.clear();
    if (!options_.fileDialogs || options_.fileDialogs == &FileDialogs::system()) FileDialogs::setPanelFolders(nullptr);
}

MainWindow* KeyquiltApp::makeWindow() {
    auto* window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    ContentView::Shared shared{*viewModel_, *watcher_, *listModel_, *libraryEditor_, *options_.fileDialogs,
                               *options_.desktop};
    window->setContentView(new ContentView(shared, options_.views, window));
    window->setUndoActions(undo_->createUndoAction(window), undo_->createRedoAction(window));
    window->setApplicationActions(newWindowAction_, quitAction_);
    connect(window, &MainWindow::closing, this, [this, window] { keepWindowState(*window); });
    windows_.emplace_back(window);
    return window;
}

std::vector<MainWindow*> KeyquiltApp::windows() const {
    std::vector<MainWindow*> open;
    for (const QPointer<MainWindow>& window : windows_)
        if (window) open.push_back(window.data());
    return open;
}

MainWindow& KeyquiltApp::window() { return *windows().front(); }

ContentView& KeyquiltApp::contentView() { return *window().contentView(); }

void KeyquiltApp::show() {
    for (MainWindow* window : windows()) window->show();
}

MainWindow* KeyquiltApp::newWindow() {
    const auto open = windows();
    MainWindow* window = makeWindow();
    if (!open.empty()) {
        // A step down and right of the last window, wholly on its screen: where the step would
        // leave the screen, the window goes back to that screen's edge.
        const MainWindow* from = open.back();
        const QScreen* screen = from->screen() ? from->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), from->frameGeometry().size());
        const QSize frame = from->frameGeometry().size() - from->size(); // title bar and borders
        const QSize size = from->size().boundedTo(available.size() - frame).expandedTo(window->minimumSize());
        window->resize(size);
        QPoint at = from->pos() + QPoint(kCascade, kCascade);
        if (at.x() + size.width() + frame.width() > available.right() + 1) at.setX(available.left());
        if (at.y() + size.height() + frame.height() > available.bottom() + 1) at.setY(available.top());
        at.setX(std::max(at.x(), available.left()));
        at.setY(std::max(at.y(), available.top()));
        window->move(at);
    }
    window->show();
    window->activateWindow();
    return window;
}

void KeyquiltApp::quit() {
    // The event loop ends; what is unsaved is saved as the application winds down.
    QCoreApplication::quit();
}

void KeyquiltApp::keepWindowState(const MainWindow& window) {
    settings_->setGeometry(window.saveGeometry());
    if (const ContentView* content = window.contentView())
        settings_->setInspectorPresented(content->isInspectorPresented());
}

void KeyquiltApp::configurationChanged() {
    // Edits are recorded into the history of the configuration on show; the placeholder has none.
    if (viewModel_->isPlaceholder())
        undo_->setActiveConfiguration(std::nullopt);
    else
        undo_->setActiveConfiguration(viewModel_->configuration()->id());
}

} // namespace kq
