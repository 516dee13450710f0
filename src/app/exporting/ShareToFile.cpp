#include "app/exporting/ShareToFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include "app/exporting/ExportToKarabiner.h"
#include "app/support/Alert.h"
#include "export/ExportFileName.h"
#include "model/Diagnostics.h"
#include "model/document/Configuration.h"
#include "platform/FileDialogs.h"
#include "store/ConfigurationFileCoding.h"

namespace kq {

QString SavePresetResult::failureText() const {
    return fileMessage(QObject::tr("The configuration file could not be saved."), path, message);
}

std::optional<QString> writeWholeFile(const QString& path, std::string_view bytes) {
    QSaveFile file(path);
    const auto size = static_cast<qint64>(bytes.size());
    // Unbuffered, so that a write the disk cuts short comes back short here, not as a flush that
    // fails without a reason.
    const qint64 wrote = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ? file.write(bytes.data(), size) : -1;
    // Flushed before the commit: a commit whose own flush fails still puts the cut-off file in
    // place and says it worked.
    if (wrote == size && file.flush() && file.commit()) return std::nullopt;
    // The system tells a full disk only when not a byte more fits; a write it cut short is the
    // same story, told with no reason at all. Either way the message says how much room it takes.
    const bool cutShort = wrote >= 0 && wrote < size;
    QString reason = cutShort ? QString::fromLocal8Bit(std::strerror(ENOSPC)) : file.errorString();
    if (cutShort || file.error() == QFileDevice::ResourceError)
        reason += QObject::tr(". The file needs %1: free some space, or choose another place.")
                      .arg(QLocale::system().formattedDataSize(size, 1, QLocale::DataSizeSIFormat));
    file.cancelWriting();
    return reason;
}

SavePresetResult writePreset(const Configuration& configuration, const QString& path) {
    const EncodedConfigurationFile encoded = encodeConfigurationFile(configuration);
    if (!encoded) return {SavePresetResult::Status::failed, path, QString::fromStdString(encoded.error)};
    if (const auto failed = writeWholeFile(path, encoded.bytes))
        return {SavePresetResult::Status::failed, path, *failed};
    return {SavePresetResult::Status::saved, path, {}};
}

SavePresetResult savePresetWithPanel(const Configuration& configuration, QWidget* parent, FileDialogs& dialogs,
                                     ExportDesktop& desktop) {
    const auto chosen =
        dialogs.saveFile(parent, QObject::tr("Share"), QString::fromStdString(exportFileName(configuration.name())),
                         {QStringLiteral("JSON (*.json)")});
    if (!chosen || chosen->isEmpty()) return {SavePresetResult::Status::cancelled, {}, {}};

    SavePresetResult result = writePreset(configuration, QFileInfo(*chosen).absoluteFilePath());
    if (result.status != SavePresetResult::Status::saved) {
        printDiagnostic("Failed to save preset: " + result.path.toStdString() + ": " + result.message.toStdString());
        return result;
    }
    printDiagnostic("Preset saved to " + QUrl::fromLocalFile(result.path).toString(QUrl::FullyEncoded).toStdString());
    desktop.revealFile(result.path);
    return result;
}

} // namespace kq
