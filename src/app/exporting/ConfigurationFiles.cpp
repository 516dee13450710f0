/*
 * Encodes a configuration in memory, then writes it to a chosen path and reveals the file.
 * Failures come back as a result with a message, for the caller to show.
 */
#include "app/exporting/ConfigurationFiles.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include "app/exporting/ExportToKarabiner.h"
#include "export/ImportURL.h"
#include "model/Diagnostics.h"
#include "model/document/Configuration.h"
#include "platform/FileDialogs.h"
#include "store/ConfigurationFile.h"

namespace kq {

SavePresetResult writePreset(const Configuration& configuration, const QString& path) {
    const EncodedConfigurationFile encoded = encodeConfigurationFile(configuration);
    // Checked before the path is touched, so a refused configuration creates no file.
    if (!encoded) return {SavePresetResult::Status::failed, {}, QString::fromStdString(encoded.error)};

    QSaveFile file(path);
    // QSaveFile writes to a temporary file that replaces the target only in commit(). A failed
    // open or a short write stops the chain before that, and the destructor drops the temporary.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(encoded.bytes.data(), static_cast<qint64>(encoded.bytes.size())) ==
                             static_cast<qint64>(encoded.bytes.size()) &&
                         file.commit();
    if (!written) return {SavePresetResult::Status::failed, {}, file.errorString()};
    return {SavePresetResult::Status::saved, path, {}};
}

SavePresetResult savePresetWithPanel(const Configuration& configuration, QWidget* parent, FileDialogs& dialogs,
                                     ExportDesktop& desktop) {
    const auto chosen =
        dialogs.saveFile(parent, QObject::tr("Share"), QString::fromStdString(exportFileName(configuration.name())),
                         {QStringLiteral("JSON (*.json)")});
    if (!chosen || chosen->isEmpty()) return {SavePresetResult::Status::cancelled, {}, {}};

    // Made absolute for the file URL and the reveal below: "a.json" with /tmp as the working
    // directory becomes "/tmp/a.json".
    SavePresetResult result = writePreset(configuration, QFileInfo(*chosen).absoluteFilePath());
    if (result.status != SavePresetResult::Status::saved) {
        printDiagnostic("Failed to save preset: " + result.message.toStdString());
        return result;
    }
    printDiagnostic("Preset saved to " + QUrl::fromLocalFile(result.path).toString(QUrl::FullyEncoded).toStdString());
    desktop.revealFile(result.path);
    return result;
}

} // namespace kq
