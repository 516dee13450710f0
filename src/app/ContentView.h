#pragma once

// The window's content: the configuration list on the left, the editor (or the introduction, or
// a sample group's pane) in the middle, and the inspector on the right, hidden at first. From here
// configurations are selected, renamed, deleted, created in the new-configuration sheet, imported
// from a file, and macros are dropped onto them. Every window has its own content; the view model,
// the list and the library's steps of undo are shared.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "app/HostedViews.h"
#include "app/support/Alert.h"
#include "model/Uuid.h"
#include "store/ConfigurationFileCoding.h"
#include "store/ConfigurationLibrary.h"
#include "viewstate/ViewContext.h"

class QAction;
class QThread;
class QTimer;
class QMimeData;
class QSplitter;
class QStackedWidget;

namespace kq {

class ConfigurationListModel;
class ConfigurationListView;
class ConfigurationView;
class ExportDesktop;
class FileDialogs;
class LibraryEditor;
class ModelWatcher;
class SidebarColumn;
class ViewModel;

class ContentView : public QWidget {
    Q_OBJECT
public:
    // What every window's content shares.
    struct Shared {
        ViewModel& viewModel;
        ModelWatcher& watcher;
        ConfigurationListModel& model;
        LibraryEditor& library;
        FileDialogs& fileDialogs;
        ExportDesktop& desktop;
    };

    ContentView(Shared shared, HostedViews views, QWidget* parent = nullptr);
    ~ContentView() override;

    // The toolbar items: "add Config", "export configuration" (only while a configuration is
    // selected) and "toggle inspector".
    QAction* addConfigAction() const { return addConfigAction_; }
    QAction* exportAction() const;
    QAction* toggleInspectorAction() const { return toggleInspectorAction_; }

    // The File menu's items of the library: "New Configuration…" (Ctrl+N), "Import…" (Ctrl+O),
    // "Export…" (Ctrl+E) and "Share…"; the last two only while a configuration is selected.
    QAction* newConfigurationMenuAction() const { return newConfigurationAction_; }
    QAction* importMenuAction() const { return importAction_; }
    QAction* exportMenuAction() const { return exportMenuAction_; }
    QAction* shareMenuAction() const { return shareAction_; }

    ConfigurationListView* list() const { return list_; }
    ConfigurationView* editor() const { return editor_; }
    SidebarColumn* inspector() const { return inspector_; }
    bool isInspectorPresented() const;
    void setInspectorPresented(bool presented);
    // The chosen sample group's pane while it fills the detail column.
    QWidget* samplePane() const { return samplePane_; }
    QDialog* addConfigSheet() const { return addConfigSheet_; }

    // The window's alert while it is shown, and the last message it showed.
    QMessageBox* alert() const { return alert_.box(); }
    QString alertMessage() const { return alert_.message(); }
    // Shows what failed in the window's alert, titled by what failed ("Import Failed", "Share
    // Failed", …): a title says what went wrong before the message does.
    void showAlert(const QString& title, const QString& message);

    // The window title asked for: the selected configuration's name; nothing without one.
    std::optional<QString> title() const;

    // Adds the macro carried by `data` to the configuration `target`. False (and nothing
    // changed) when the data holds no readable macro.
    bool dropMacros(const QMimeData* data, const Uuid& target);
    // Clears the selection, then deletes the configuration (a step of undo).
    void deleteConfiguration(const Uuid& id);
    // Stores a new configuration and lists it without selecting it (a step of undo named
    // `action`), its row the list's current one; a failure is shown in the alert. Returns
    // whether it was stored.
    bool insertConfiguration(std::shared_ptr<Configuration> configuration, const QString& action = tr("Add"));
    // Opens the new-configuration sheet.
    void presentAddConfigSheet();
    // Starts the import of a configuration file: the open panel shows once control returns to
    // the event loop (the sheet that asked closes first).
    void importConfiguration();
    // The end of an import of the file at `path`: stores the configuration, or shows why the file
    // was refused.
    void didImportConfiguration(ConfigurationFileResult result, const QString& path = {});
    // The add action of the sample panes: reads the sample's file for the region and stores it as
    // a new configuration, or shows why it could not (a sample missing from this build, too).
    void loadStoredConfiguration(StoredConfiguration sample, KeycodeRegion region);
    // Saves the selected configuration as a file through the save panel ("Share").
    void shareConfiguration();

signals:
    void titleChanged();

protected:
    // Tab orders the chain first: views made since the last order (a palette, a plate, the
    // inspector's rows) take their places on screen before focus moves.
    bool focusNextPrevChild(bool next) override;

private:
    // Whether the widget lies in a view that only the shown tab shows (not the palette panel).
    bool leavesWithTab(const QWidget* widget) const;
    void configurationChanged();
    void orderFocusChain();
    void chooseConfiguration(const Uuid& id);
    // Says once that a configuration just opened had its shown texts shortened.
    void tellShortened(const ConfigurationLibrary::LoadResult& loaded);
    void chooseSampleGroup(int group);
    void chooseNothing();
    void runImport();
    void closeSamplePane();
    bool openLink(const QUrl& url);

    ViewModel& viewModel_;
    ConfigurationListModel& model_;
    LibraryEditor& library_;
    HostedViews views_;
    FileDialogs& fileDialogs_;
    ExportDesktop& desktop_;
    ViewContext context_; // what the hosted views are made from

    QSplitter* splitter_ = nullptr;
    QWidget* sidebar_ = nullptr;
    ConfigurationListView* list_ = nullptr;
    QStackedWidget* detail_ = nullptr;
    ConfigurationView* editor_ = nullptr;
    QWidget* samplePane_ = nullptr;
    QWidget* inspectorColumn_ = nullptr;
    SidebarColumn* inspector_ = nullptr;
    QTimer* focusOrder_ = nullptr; // puts the Tab order back in screen order once views change

    QAction* addConfigAction_ = nullptr;
    QAction* toggleInspectorAction_ = nullptr;
    QAction* newConfigurationAction_ = nullptr;
    QAction* importAction_ = nullptr;
    QAction* exportMenuAction_ = nullptr;
    QAction* shareAction_ = nullptr;
    QPointer<QDialog> addConfigSheet_;
    QList<QPointer<QThread>> importWorkers_; // imports still reading
    Alert alert_{QStringLiteral("Result"), QStringLiteral("resultAlert")};
};

} // namespace kq
