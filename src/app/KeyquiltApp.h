#pragma once

// The application: the store of configurations, the shared view model, undo and autosave, and the
// one window. Made once by main(); tests make their own over a temporary store.

#include <QObject>

#include <filesystem>
#include <memory>

#include "app/HostedViews.h"

namespace kq {

class Autosave;
class ConfigurationLibrary;
class ConfigurationListModel;
class ConfigurationStore;
class ContentView;
class FileDialogs;
class MainWindow;
class ModelWatcher;
class UndoBridge;
class ViewModel;

class KeyquiltApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Where the store lives; its folder is created when missing.
        std::filesystem::path storePath;
        HostedViews views = HostedViews::placeholders();
        // The open and save panels; the desktop's when not given.
        FileDialogs* fileDialogs = nullptr;
    };

    // The store's file in the user's data folder.
    static std::filesystem::path defaultStorePath();

    // Opens the store and builds the window (not shown yet). Throws StoreError when the store
    // cannot be opened or read.
    explicit KeyquiltApp(Options options);
    // Saves what is still unsaved.
    ~KeyquiltApp() override;

    MainWindow& window() { return *window_; }
    ContentView& contentView() { return *content_; }
    ViewModel& viewModel() { return *viewModel_; }
    ConfigurationLibrary& library() { return *library_; }
    ConfigurationListModel& listModel() { return *listModel_; }
    ConfigurationStore& store() { return *store_; }
    Autosave& autosave() { return *autosave_; }
    UndoBridge& undo() { return *undo_; }

    void show();

private:
    void configurationChanged();

    std::unique_ptr<ConfigurationStore> store_;
    std::unique_ptr<ConfigurationLibrary> library_;
    std::unique_ptr<ModelWatcher> watcher_;
    std::unique_ptr<ConfigurationListModel> listModel_;
    std::unique_ptr<ViewModel> viewModel_;
    std::unique_ptr<UndoBridge> undo_;
    std::unique_ptr<Autosave> autosave_;
    std::unique_ptr<MainWindow> window_;
    ContentView* content_ = nullptr;
};

} // namespace kq
