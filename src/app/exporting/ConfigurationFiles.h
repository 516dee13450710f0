#pragma once

// Saving a configuration as a file through the save panel ("Share"). The file is the
// configuration's JSON coding, written atomically: a failed save leaves any old file as it was.
// Reading files is loadConfigurationFile (store/ConfigurationFile.h).

#include <QString>

class QWidget;

namespace kq {

class Configuration;
class ExportDesktop;
class FileDialogs;

struct SavePresetResult {
    enum class Status { cancelled, saved, failed };
    Status status = Status::failed;
    QString path;    // the written file (saved)
    QString message; // why it failed (failed)
};

// Asks for a file, proposing the configuration's name and ".json", writes it and shows it in the
// file manager.
SavePresetResult savePresetWithPanel(const Configuration& configuration, QWidget* parent, FileDialogs& dialogs,
                                     ExportDesktop& desktop);

// Writes the configuration's file form to `path`. Nothing is written when the configuration
// cannot be coded as a file that reads back.
SavePresetResult writePreset(const Configuration& configuration, const QString& path);

} // namespace kq
