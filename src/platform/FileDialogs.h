#pragma once

// The open and save panels, behind an interface so tests can answer them.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace kq {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // The file the user chose to open, or nothing when the panel was cancelled. `nameFilters`
    // are QFileDialog filters ("Configuration (*.json *.zip)").
    virtual std::optional<QString> openFile(QWidget* parent, const QString& caption,
                                            const QStringList& nameFilters) = 0;
    // The file to write, or nothing when cancelled; `proposedName` is the suggested file name.
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& caption, const QString& proposedName,
                                            const QStringList& nameFilters) = 0;

    // The panels of the desktop (QFileDialog).
    static FileDialogs& system();
};

} // namespace kq
