#pragma once

// What the window remembers between runs: its place and size, whether the inspector is shown, and
// the folder each file panel was last used in. Kept in a small settings file of its own, apart
// from the store of configurations.

#include <QByteArray>
#include <QString>

#include <memory>

#include "platform/FileDialogs.h"

class QSettings;

namespace kq {

class WindowSettings final : public PanelFolders {
public:
    // Reads and writes the INI file at `path`; with an empty path nothing is kept.
    explicit WindowSettings(const QString& path);
    ~WindowSettings() override;

    // The settings file in the user's configuration folder.
    static QString defaultPath();

    // QWidget::saveGeometry() of the window last closed; empty when none was kept.
    QByteArray geometry() const;
    void setGeometry(const QByteArray& geometry);

    bool inspectorPresented() const;
    void setInspectorPresented(bool presented);

    QString folder(const QString& panel) const override;
    void setFolder(const QString& panel, const QString& folder) override;

    // Writes what changed to the file now.
    void sync();

private:
    std::unique_ptr<QSettings> settings_; // null when nothing is kept
};

} // namespace kq
