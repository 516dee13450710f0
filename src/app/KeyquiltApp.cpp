#include "app/KeyquiltApp.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <iostream>

#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "app/QuitOnSignals.h"
#include "app/exporting/ShareToFile.h"
#include "app/exporting/ExportToKarabiner.h"
#include "app/library/ConfigurationListModel.h"
#include "app/library/LibraryEditor.h"
#include "app/support/Alert.h"
#include "app/support/Autosave.h"
#include "app/support/DisplayText.h"
#include "store/StoreLock.h"
#include "app/support/UndoBridge.h"
#include "app/support/WindowSettings.h"
#include "model/Diagnostics.h"
#include "model/Limits.h"
#include "export/ExportFileName.h"
#include "export/RuleDocument.h"
#include "model/ChangeHub.h"
#include "model/document/Configuration.h"
#include "platform/FileDialogs.h"
#include "store/ConfigurationLibrary.h"
#include "store/ConfigurationStore.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewModel.h"

namespace kq {

namespace {
// How far a new window sits from the one it was opened from.
constexpr int kCascade = 28;
// How much of a configuration's name the questions about unsaved edits show.
constexpr int kNameLength = 80;

QString shownPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// Names and file errors are shown as they are, whatever they hold.
void showPlainInformativeText(QMessageBox& box) {
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
}
} // namespace

std::filesystem::path KeyquiltApp::defaultStorePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::filesystem::path(QFile::encodeName(folder).toStdString()) / "configurations.sqlite";
}

KeyquiltApp::KeyquiltApp(Options options) : KeyquiltApp(std::move(options), nullptr, nullptr) {}

KeyquiltApp::KeyquiltApp(Options options, std::unique_ptr<StoreLock> lock, std::unique_ptr<ConfigurationStore> store)
    : options_(std::move(options)), lock_(std::move(lock)), store_(std::move(store)) {
    if (!store_) {
        std::error_code ignored; // a folder that cannot be made shows up as a store that cannot open
        std::filesystem::create_directories(options_.storePath.parent_path(), ignored);
        // Before the store is opened at all: a second Keyquilt leaves it alone.
        lock_ = std::make_unique<StoreLock>(options_.storePath);
        lock_->acquire();
        store_ = std::make_unique<ConfigurationStore>(options_.storePath);
    }
    library_ = std::make_unique<ConfigurationLibrary>(*store_, ConfigurationListModel::displayOrder());
    watcher_ = std::make_unique<ModelWatcher>();
    listModel_ = std::make_unique<ConfigurationListModel>(*library_, *watcher_);
    listModel_->reload();
    viewModel_ = std::make_unique<ViewModel>();
    undo_ = std::make_unique<UndoBridge>();
    exportMarks_ = std::make_unique<ExportMarkWatch>();
    // An edit or an undo may mend what an export marked: the marks are kept on what still fails.
    // After the step has run its course; nothing is walked while nothing is marked.
    connect(
        undo_.get(), &UndoBridge::historyMoved, this,
        [this] {
            if (viewModel_->isPlaceholder()) return;
            const RecordingPause notAnEdit;
            exportMarks_->refresh(*viewModel_->configuration());
        },
        Qt::QueuedConnection);

    // A write makes the configuration it belongs to due; that one is saved if its coding changed,
    // written on the store's thread.
    autosave_ = std::make_unique<Autosave>(*library_, nullptr, options_.autosaveQuiet, options_.autosaveMaxDelay);
    autosave_->followModelChanges(true);
    connect(autosave_.get(), &Autosave::saveFailed, this, &KeyquiltApp::saveFailed);
    connect(autosave_.get(), &Autosave::saveProblemChanged, this, [this](const Uuid& id) {
        const auto problem = autosave_->saveProblem(id);
        listModel_->setSaveProblem(id, problem);
        // Logged when saving starts to fail (or fails another way), not on every retry.
        if (problem)
            printDiagnostic("Failed to save configuration " + quotedName(nameOf(id)).toStdString() + ": " +
                            problem->toStdString());
        // Saving works again: the next failure is news.
        if (!autosave_->anySaveProblem()) saveAlertShown_ = false;
        // Saved (or dropped): growing too large again is news.
        if (!problem || !autosave_->isTooLarge(id)) toldTooLarge_.erase(id);
    });
    connect(autosave_.get(), &Autosave::saveRefused, this,
            [this](const Uuid& id, const QString& message) { tellTooLarge(id, message, false); });
    // A row stored before the size budget was kept opens as it is, and says so.
    connect(listModel_.get(), &ConfigurationListModel::openedTooLarge, this, [this](const Uuid& id, quint64 size) {
        tellTooLarge(id, QString::fromStdString(overBudgetText(size, library_->sizeBudget())), true);
    });
    // A row written before the limits on shown texts is saved with them shortened, once opened.
    connect(listModel_.get(), &ConfigurationListModel::saveDue, autosave_.get(), &Autosave::markDirty);
    connect(autosave_.get(), &Autosave::saveRecovered, this, [this](const Uuid& id) {
        printDiagnostic("Saved configuration " + quotedName(nameOf(id)).toStdString() + " again");
    });
    libraryEditor_ = std::make_unique<LibraryEditor>(*listModel_, *viewModel_, *undo_, *autosave_);
    connect(libraryEditor_.get(), &LibraryEditor::failed, this, [this](const QString& title, const QString& message) {
        printDiagnostic(message.toStdString());
        // In the window the user works in.
        const auto open = windows();
        if (open.empty()) return;
        MainWindow* shown = open.front();
        for (MainWindow* window : open)
            if (window->isActiveWindow()) shown = window;
        shown->contentView()->showAlert(title, message);
    });

    settings_ = std::make_unique<WindowSettings>(options_.settingsPath);
    if (!options_.fileDialogs) FileDialogs::setPanelFolders(settings_.get());
    if (!options_.fileDialogs) options_.fileDialogs = &FileDialogs::system();
    if (!options_.desktop) options_.desktop = &ExportDesktop::system();

    newWindowAction_ = new QAction(tr("New Window"), this);
    newWindowAction_->setObjectName(QStringLiteral("newWindow"));
    newWindowAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    // Held, a command that makes or closes something acts once (KeyRepeats.h).
    newWindowAction_->setAutoRepeat(false);
    connect(newWindowAction_, &QAction::triggered, this, &KeyquiltApp::newWindow);
    quitAction_ = new QAction(tr("Quit"), this);
    quitAction_->setObjectName(QStringLiteral("quit"));
    quitAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitAction_->setAutoRepeat(false);
    quitAction_->setMenuRole(QAction::QuitRole);
    connect(quitAction_, &QAction::triggered, this, &KeyquiltApp::quit);

    connect(viewModel_.get(), &ViewModel::configurationChanged, this, &KeyquiltApp::configurationChanged);

    MainWindow* first = makeWindow();
    if (const QByteArray geometry = settings_->geometry(); !geometry.isEmpty()) first->restoreGeometry(geometry);
    first->contentView()->setInspectorPresented(settings_->inspectorPresented());
}

KeyquiltApp::~KeyquiltApp() {
    quitting_ = true;
    autosave_->flushAll();
    autosave_->followModelChanges(false);
    if (const auto open = windows(); !open.empty()) keepWindowState(*open.front());
    settings_->sync();
    for (const QPointer<MainWindow>& window : windows_) delete window.data();
    windows_.clear();
    if (!options_.fileDialogs || options_.fileDialogs == &FileDialogs::system()) FileDialogs::setPanelFolders(nullptr);
}

ConfigurationStore& KeyquiltApp::store() {
    library_->finishSaves();
    return *store_;
}

MainWindow* KeyquiltApp::makeWindow() {
    auto* window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    ContentView::Shared shared{*viewModel_,           *watcher_,        *listModel_, *libraryEditor_,
                               *options_.fileDialogs, *options_.desktop};
    window->setContentView(new ContentView(shared, options_.views, window));
    window->setUndoActions(undo_->createUndoAction(window), undo_->createRedoAction(window));
    window->setApplicationActions(newWindowAction_, quitAction_);
    connect(window, &MainWindow::closing, this, [this, window] { keepWindowState(*window); });
    window->installEventFilter(this); // closing the last window asks about unsaved edits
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
        const QRect available =
            screen ? screen->availableGeometry() : QRect(QPoint(0, 0), from->frameGeometry().size());
        const QSize frame = from->frameGeometry().size() - from->size(); // title bar and borders
        // On a screen smaller than the smallest window, the window fits the screen instead.
        window->setMinimumSize(window->minimumSize().boundedTo(available.size() - frame));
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
    if (!confirmQuit(activeWindow())) return;
    // The event loop ends; the windows close without asking again.
    QCoreApplication::quit();
}

MainWindow* KeyquiltApp::activeWindow() const {
    const auto open = windows();
    if (open.empty()) return nullptr;
    MainWindow* shown = open.front();
    for (MainWindow* window : open)
        if (window->isActiveWindow()) shown = window;
    return shown;
}

bool KeyquiltApp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && !quitting_) {
        // Only the last window ends the application; the others leave the edits to the rest.
        int visible = 0;
        for (MainWindow* window : windows()) visible += window->isVisible() ? 1 : 0;
        if (visible <= 1) {
            if (!confirmQuit(qobject_cast<QWidget*>(watched))) {
                event->ignore();
                return true;
            }
            // Nothing is left unsaved; should the application live on (another window opened
            // later), its next quit asks again.
            quitting_ = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

void KeyquiltApp::saveFailed(const QString& message) {
    // One alert for a run of failures; the list's marks follow each later one.
    if (quitting_ || saveAlertShown_) return;
    MainWindow* shown = activeWindow();
    if (!shown) return;
    saveAlertShown_ = true;
    const QString text = tr("%1\n\nKeyquilt keeps your edits in memory and keeps trying to save them. Until a save "
                            "works, the configuration is marked in the list; quitting asks what to do with the edits.")
                             .arg(withStorePath(message));
    QMessageBox* alert = openResultAlert(shown, tr("Your Changes Could Not Be Saved"), text);
    alert->setObjectName(QStringLiteral("saveFailedAlert"));
}

void KeyquiltApp::tellTooLarge(const Uuid& id, const QString& problem, bool opened) {
    if (!toldTooLarge_.insert(id).second || quitting_) return;
    MainWindow* shown = activeWindow();
    if (!shown) return;
    const auto row = library_->indexOf(id);
    const std::string fullName = row ? library_->entries()[*row].name : std::string();
    const QString name = QString::fromStdString(elidedInMiddle(fullName, kNameLength));
    const QString trim = tr("shorten or delete something (a custom JSON text, combos, macros, long legends), and it is "
                            "saved again.");
    const QString text =
        opened
            ? tr("\u201C%1\u201D was stored by an earlier version of Keyquilt and is too large to be saved now. %2 It "
                 "opens as it is, but it is not saved until it is smaller: %3")
                  .arg(name, problem, trim)
            : tr("\u201C%1\u201D was not saved. %2\n\nUndo the last change, or %3 Until then the last saved version "
                 "stays in the store, the configuration is marked in the list, and quitting asks what to do with the "
                 "edits.")
                  .arg(name, problem, trim);
    // The whole name behind "Show Details..." when the message shortened it.
    const QString details =
        characterCount(fullName) > std::size_t(kNameLength) ? QString::fromStdString(fullName) : QString();
    // Something was not (and will not be) saved: the warning icon.
    QMessageBox* alert = openResultAlert(shown, tr("Configuration Too Large"), text, details, /*failure=*/true);
    alert->setObjectName(QStringLiteral("tooLargeAlert"));
}

QString KeyquiltApp::withStorePath(const QString& text) const {
    // The store's own messages name it already.
    const QString path = shownPath(store_->path());
    if (text.contains(path)) return text;
    return text + QStringLiteral("\n\n") + tr("The configuration store is at\n%1").arg(path);
}

QString KeyquiltApp::nameOf(const Uuid& id) const {
    if (const auto row = library_->indexOf(id))
        if (!library_->entries()[*row].name.empty())
            return displayLine(QString::fromStdString(library_->entries()[*row].name), kNameLength);
    return tr("(unnamed)");
}

QStringList KeyquiltApp::unsavedLines() const {
    QStringList lines;
    for (const Uuid& id : autosave_->pendingSaves()) {
        const QString name = nameOf(id);
        const auto problem = autosave_->saveProblem(id);
        lines << (problem ? QStringLiteral("\u201C%1\u201D: %2").arg(name, *problem)
                          : QStringLiteral("\u201C%1\u201D").arg(name));
    }
    return lines;
}

bool KeyquiltApp::confirmQuit(QWidget* parent) {
    if (quitting_) return true;
    quitting_ = true; // the flush below raises no alert: the question says it all
    for (;;) {
        if (autosave_->flushAll()) return true;
        saveAlertShown_ = true;
        switch (askAboutUnsaved(parent)) {
        case QuitChoice::retry: continue;
        case QuitChoice::exportCopy:
            if (!exportUnsavedCopies(parent)) continue;
            dropUnsaved();
            return true;
        case QuitChoice::quitWithoutSaving: dropUnsaved(); return true;
        case QuitChoice::stay: quitting_ = false; return false;
        }
    }
}

KeyquiltApp::QuitChoice KeyquiltApp::askAboutUnsaved(QWidget* parent) {
    QMessageBox box(parent ? parent->window() : nullptr);
    box.setObjectName(QStringLiteral("unsavedQuestion"));
    box.setWindowTitle(QStringLiteral("Keyquilt"));
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(tr("Some edits could not be saved."));
    box.setInformativeText(withStorePath(unsavedLines().join(QLatin1Char('\n'))) + QStringLiteral("\n\n") +
                           tr("Quitting without saving loses these edits."));
    showPlainInformativeText(box);
    QPushButton* retry = box.addButton(tr("Retry"), QMessageBox::AcceptRole);
    QPushButton* exportCopy = box.addButton(tr("Export a Copy\u2026"), QMessageBox::ActionRole);
    QPushButton* discard = box.addButton(tr("Quit Without Saving"), QMessageBox::DestructiveRole);
    // Escape (or closing the question) keeps Keyquilt open with the edits.
    QPushButton* stay = box.addButton(QMessageBox::Cancel);
    stay->hide();
    box.setEscapeButton(stay);
    box.setDefaultButton(retry);
    box.exec();
    const QAbstractButton* chosen = box.clickedButton();
    if (chosen == retry) return QuitChoice::retry;
    if (chosen == exportCopy) return QuitChoice::exportCopy;
    if (chosen == discard) return QuitChoice::quitWithoutSaving;
    return QuitChoice::stay;
}

bool KeyquiltApp::exportUnsavedCopies(QWidget* parent) {
    for (const Uuid& id : autosave_->pendingSaves()) {
        const auto row = library_->indexOf(id);
        if (!row) continue;
        const auto& configuration = library_->entries()[*row].configuration;
        if (!configuration) continue; // never opened: the store holds it as it is
        const auto path = options_.fileDialogs->saveFile(parent, tr("Export a Copy"),
                                                         QString::fromStdString(exportFileName(configuration->name())),
                                                         {QStringLiteral("JSON (*.json)")});
        if (!path || path->isEmpty()) return false;
        const SavePresetResult written = writePreset(*configuration, *path);
        if (written.status != SavePresetResult::Status::saved) {
            QMessageBox failure(QMessageBox::Warning, QStringLiteral("Keyquilt"), tr("The copy could not be written."),
                                QMessageBox::Ok, parent ? parent->window() : nullptr);
            failure.setObjectName(QStringLiteral("copyFailedAlert"));
            failure.setInformativeText(fileMessage({}, written.path, written.message));
            showPlainInformativeText(failure);
            failure.exec();
            return false;
        }
        printDiagnostic("Copy of unsaved configuration written to " + path->toStdString());
    }
    return true;
}

void KeyquiltApp::dropUnsaved() {
    for (const Uuid& id : autosave_->pendingSaves()) autosave_->forget(id);
}

bool KeyquiltApp::saveBeforeStop() {
    quitting_ = true;
    if (autosave_->flushAll()) return true;
    std::cerr << "Keyquilt was asked to stop and could not save these edits to its configuration store "
              << store_->path().string() << ":\n";
    for (const QString& line : unsavedLines()) std::cerr << "  " << line.toStdString() << '\n';
    std::cerr << "They are lost." << std::endl;
    dropUnsaved();
    return false;
}

void KeyquiltApp::followStopRequests(QuitOnSignals& requests) {
    connect(&requests, &QuitOnSignals::stopRequested, this, [this] {
        if (!saveBeforeStop()) stoppedWithUnsavedEdits_ = true;
    });
}

void KeyquiltApp::keepWindowState(const MainWindow& window) {
    settings_->setGeometry(window.saveGeometry());
    if (const ContentView* content = window.contentView())
        settings_->setInspectorPresented(content->isInspectorPresented());
}

void KeyquiltApp::configurationChanged() {
    // Edits are recorded into the history of the configuration on show; the placeholder has none.
    if (viewModel_->isPlaceholder()) undo_->setActiveConfiguration(std::nullopt);
    else undo_->setActiveConfiguration(viewModel_->configuration()->id());
}

} // namespace kq
