#pragma once

// The window's content: the configuration list on the left, the editor (or the introduction, or
// a sample group's pane) in the middle, and the inspector on the right, hidden at first. From here
// configurations are selected, renamed, deleted, created in the new-configuration sheet, imported
// from a file, and macros are dropped onto them.

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "app/HostedViews.h"
#include "app/ViewContext.h"
#include "model/Uuid.h"
#include "store/ConfigurationFile.h"

class QAction;
class QMimeData;
class QSplitter;
class QStackedWidget;

namespace kq {

class ConfigurationListModel;
class ConfigurationListView;
class ConfigurationView;
class FileDialogs;
class ModelWatcher;
class SidebarView;
class ViewModel;

class ContentView : public QWidget {
    Q_OBJECT
public:
    ContentView(ViewModel& viewModel, ModelWatcher& watcher, ConfigurationListModel& model, HostedViews views,
                FileDialogs& fileDialogs, QWidget* parent = nullptr);
    ~ContentView() override;

    // The toolbar items: "add Config", "export configuration" (only while a configuration is
    // selected) and "toggle inspector".
    QAction* addConfigAction() const { return addConfigAction_; }
    QAction* exportAction() const;
    QAction* toggleInspectorAction() const { return toggleInspectorAction_; }

    ConfigurationListView* list() const { return list_; }
    ConfigurationView* editor() const { return editor_; }
    SidebarView* inspector() const { return inspector_; }
    bool isInspectorPresented() const;
    // The chosen sample group's pane while it fills the detail column.
    QWidget* samplePane() const { return samplePane_; }
    QDialog* addConfigSheet() const { return addConfigSheet_; }

    // The "Result" alert while it is shown, and the last message it showed.
    QMessageBox* alert() const { return alert_; }
    QString alertMessage() const { return alertMessage_; }

    // The window title asked for: the selected configuration's name; nothing without one.
    std::optional<QString> title() const;

    // Adds the macro carried by `data` to the configuration `target`. False (and nothing
    // changed) when the data holds no readable macro.
    bool dropMacros(const QMimeData* data, const Uuid& target);
    // Clears the selection, then deletes the configuration.
    void deleteConfiguration(const Uuid& id);
    // Stores a new configuration and lists it without selecting it; a failure is shown in the
    // alert. Returns whether it was stored.
    bool insertConfiguration(std::shared_ptr<Configuration> configuration);
    // Opens the new-configuration sheet.
    void presentAddConfigSheet();
    // Starts the import of a configuration file: the open panel shows once control returns to
    // the event loop (the sheet that asked closes first).
    void importConfiguration();
    // The end of an import: stores the configuration, or shows why the file was refused.
    void didImportConfiguration(ConfigurationFileResult result);
    // The add action of the sample panes: reads the sample's file for the region and stores it as
    // a new configuration, or shows why it could not (a sample missing from this build, too).
    void loadStoredConfiguration(StoredConfiguration sample, KeycodeRegion region);

signals:
    void titleChanged();
    // A configuration is about to be deleted (its pending save and undo history can go).
    void aboutToDeleteConfiguration(const kq::Uuid& id);

private:
    void configurationChanged();
    void chooseConfiguration(const Uuid& id);
    void chooseSampleGroup(int group);
    void chooseNothing();
    void runImport();
    void showAlert(const QString& message);
    void closeSamplePane();

    ViewModel& viewModel_;
    ConfigurationListModel& model_;
    HostedViews views_;
    FileDialogs& fileDialogs_;
    ViewContext context_; // what the hosted views are made from

    QSplitter* splitter_ = nullptr;
    QWidget* sidebar_ = nullptr;
    ConfigurationListView* list_ = nullptr;
    QStackedWidget* detail_ = nullptr;
    ConfigurationView* editor_ = nullptr;
    QWidget* samplePane_ = nullptr;
    QWidget* inspectorColumn_ = nullptr;
    SidebarView* inspector_ = nullptr;

    QAction* addConfigAction_ = nullptr;
    QAction* toggleInspectorAction_ = nullptr;
    QPointer<QDialog> addConfigSheet_;
    QPointer<QMessageBox> alert_;
    QString alertMessage_;
};

} // namespace kq
