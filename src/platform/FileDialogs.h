#pragma once

// The open and save panels, behind an interface so tests can answer them.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace kq {

// Where the desktop's panels open: the folder in which each panel, told apart by its caption, was
// last used.
class PanelFolders {
public:
    virtual ~PanelFolders() = default;
    // Empty when nothing is kept for the panel.
    virtual QString folder(const QString& panel) const = 0;
    virtual void setFolder(const QString& panel, const QString& folder) = 0;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // The file the user chose to open, or nothing when the panel was cancelled. `nameFilters`
    // are QFileDialog filters ("Configuration (*.json *.zip)").
    virtual std::optional<QString> openFile(QWidget* parent, const QString& caption,
                                            const QStringList& nameFilters) = 0;
    // The file to write, or nothing when cancelled; `proposedName` is the suggested file name.
    // The desktop's panel adds the first filter's extension to a name typed without one
    // ("rules" becomes "rules.json" under "JSON (*.json)").
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& caption, const QString& proposedName,
                                            const QStringList& nameFilters) = 0;

    // The panels of the desktop (QFileDialog). They open in the folder that the panel folders
    // keep for their caption, and keep the folder of the file chosen in them.
    static FileDialogs& system();
    // The panel folders of system(); none (null) by default, and then every panel opens where
    // the desktop chooses.
    static void setPanelFolders(PanelFolders* folders);

    // What shows a prepared panel of system() and returns the chosen file; by default the panel
    // runs modally. Tests answer the real panels through it; null restores the default.
    using PanelRunner = std::function<std::optional<QString>(QFileDialog&)>;
    static void setPanelRunner(PanelRunner runner);

    // The extension of the first filter's first pattern ("json"), or nothing.
    static QString defaultSuffix(const QStringList& nameFilters);
};

} // namespace kq
