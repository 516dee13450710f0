#pragma once

// Saving a configuration as a file through the save panel ("Share"). The file is the
// configuration's JSON coding, written atomically: a failed save leaves any old file as it was.
// Reading files is loadConfigurationFile (store/ConfigurationFileCoding.h).

#include <QString>

#include <optional>
#include <string_view>

class QWidget;

namespace kq {

class Configuration;
class ExportDesktop;
class FileDialogs;

struct SavePresetResult {
    enum class Status { cancelled, saved, failed };
    Status status = Status::failed;
    QString path;    // the file written (saved) or not (failed)
    QString message; // why it failed (failed)

    // What a failed save says: that the file could not be saved, which file, and why.
    QString failureText() const;
};

// Asks for a file, proposing the configuration's name and ".json", writes it and shows it in the
// file manager.
SavePresetResult savePresetWithPanel(const Configuration& configuration, QWidget* parent, FileDialogs& dialogs,
                                     ExportDesktop& desktop);

// Writes the configuration's file form to `path`. Nothing is written when the configuration
// cannot be coded as a file that reads back.
SavePresetResult writePreset(const Configuration& configuration, const QString& path);

// Replaces the file at `path` with `bytes` in one step: a write that fails (a full disk, say)
// leaves any old file as it was. Why it failed, or nothing.
std::optional<QString> writeWholeFile(const QString& path, std::string_view bytes);

} // namespace kq
