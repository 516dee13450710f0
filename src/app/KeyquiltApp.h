#pragma once

// The application: the store of configurations (owned by this process alone), the shared view
// model, undo and autosave, and its windows. Made once by main(); tests make their own over a
// temporary store.

#include <QObject>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "app/HostedViews.h"
#include "store/AutosaveScheduler.h"

class QAction;

namespace kq {

class Autosave;
class ConfigurationLibrary;
class ConfigurationListModel;
class ConfigurationStore;
class ContentView;
class ExportDesktop;
class ExportMarkWatch;
class FileDialogs;
class LibraryEditor;
class MainWindow;
class ModelWatcher;
class QuitOnSignals;
class StoreLock;
class UndoBridge;
class ViewModel;
class WindowSettings;

class KeyquiltApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Where the store lives; its folder is created when missing.
        std::filesystem::path storePath;
        HostedViews views = HostedViews::placeholders();
        // The open and save panels; the desktop's when not given.
        FileDialogs* fileDialogs = nullptr;
        // Opens links and shows saved files; the desktop's when not given.
        ExportDesktop* desktop = nullptr;
        // The file that keeps the window's place, the inspector and the panels' folders between
        // runs; nothing is kept without one.
        QString settingsPath;
        // How long the autosave waits after an edit, and at most, before it saves.
        AutosaveScheduler::Duration autosaveQuiet = AutosaveScheduler::defaultQuiet;
        AutosaveScheduler::Duration autosaveMaxDelay = AutosaveScheduler::defaultMaxDelay;
    };

    // The store's file in the user's data folder.
    static std::filesystem::path defaultStorePath();

    // Takes the store's lock, opens the store and builds the first window (not shown yet). Throws
    // StoreInUse when another Keyquilt keeps the store (which is then not touched), and StoreError
    // when the store cannot be opened or read.
    explicit KeyquiltApp(Options options);
    // Takes over a store opened at start with the lock that keeps it (see openStoreAtStart).
    KeyquiltApp(Options options, std::unique_ptr<StoreLock> lock, std::unique_ptr<ConfigurationStore> store);
    // Keeps the window's place and saves what is still unsaved.
    ~KeyquiltApp() override;

    // The first window still open, and its content.
    MainWindow& window();
    ContentView& contentView();
    // Every open window, oldest first.
    std::vector<MainWindow*> windows() const;

    ViewModel& viewModel() { return *viewModel_; }
    ConfigurationLibrary& library() { return *library_; }
    ConfigurationListModel& listModel() { return *listModel_; }
    LibraryEditor& libraryEditor() { return *libraryEditor_; }
    // Once every save under way is written.
    ConfigurationStore& store();
    Autosave& autosave() { return *autosave_; }
    UndoBridge& undo() { return *undo_; }
    WindowSettings& settings() { return *settings_; }
    // The File menu's "New Window" and "Quit", shared by every window.
    QAction* newWindowAction() const { return newWindowAction_; }
    QAction* quitAction() const { return quitAction_; }

    void show();
    // Opens another window on the same view model and key recorder: it shows the same
    // configuration as the others.
    MainWindow* newWindow();
    // Ends the application as closing its last window does, unless edits could not be saved and
    // the user chooses to stay (see confirmQuit).
    void quit();

    // Saves what is unsaved before the application ends. When a save fails, asks what to do:
    // "Retry", "Export a Copy…" (the unsaved configurations written as files elsewhere) or "Quit
    // Without Saving"; Escape stays. True when the application may end.
    bool confirmQuit(QWidget* parent);

    // The process was asked to stop: saves what is unsaved once more and says on standard error
    // what could not be saved (that is then given up). True when everything was saved.
    bool saveBeforeStop();
    // Runs saveBeforeStop when `requests` says the process is asked to stop.
    void followStopRequests(QuitOnSignals& requests);
    // A stop request came while edits could not be saved; they were given up.
    bool stoppedWithUnsavedEdits() const { return stoppedWithUnsavedEdits_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class QuitChoice { retry, exportCopy, quitWithoutSaving, stay };
    QuitChoice askAboutUnsaved(QWidget* parent);
    // Writes each unsaved configuration as a file the user chooses; true when all were written.
    bool exportUnsavedCopies(QWidget* parent);
    // Gives up the unsaved edits: nothing tries to save them any more.
    void dropUnsaved();
    // What is unsaved, one line per configuration: its name and why its save failed.
    QStringList unsavedLines() const;
    // A configuration's name as messages show it.
    QString nameOf(const Uuid& id) const;
    // A message about saving, with the store's path after it unless it names the store itself.
    QString withStorePath(const QString& text) const;
    void saveFailed(const QString& message);
    // Tells once that a configuration is too large to be saved: `problem` says how large, and
    // `opened` whether it just opened so (else an edit made it so).
    void tellTooLarge(const Uuid& id, const QString& problem, bool opened);
    MainWindow* activeWindow() const;
    MainWindow* makeWindow();
    void keepWindowState(const MainWindow& window);
    void configurationChanged();

    Options options_;
    std::unique_ptr<StoreLock> lock_;
    std::unique_ptr<ConfigurationStore> store_;
    std::unique_ptr<ConfigurationLibrary> library_;
    std::unique_ptr<ModelWatcher> watcher_;
    std::unique_ptr<ConfigurationListModel> listModel_;
    std::unique_ptr<ViewModel> viewModel_;
    std::unique_ptr<UndoBridge> undo_;
    std::unique_ptr<ExportMarkWatch> exportMarks_;
    std::unique_ptr<Autosave> autosave_;
    std::unique_ptr<LibraryEditor> libraryEditor_;
    std::unique_ptr<WindowSettings> settings_;
    QAction* newWindowAction_ = nullptr;
    QAction* quitAction_ = nullptr;
    std::vector<QPointer<MainWindow>> windows_;
    // The alert of a failing save, shown once until saving works again.
    bool saveAlertShown_ = false;
    // The configurations told to be too large to be saved, until one is saved again.
    std::set<Uuid> toldTooLarge_;
    // Set once the application has decided to end: no more questions or alerts.
    bool quitting_ = false;
    bool stoppedWithUnsavedEdits_ = false;
};

} // namespace kq
