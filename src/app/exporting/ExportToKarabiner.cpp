/*
 * Exports a configuration to Karabiner-Elements by building the rule text, writing it to a chosen
 * file and opening an import address for it. The text is built first, so a configuration that
 * cannot be exported ends in an alert before a save panel opens. A build error comes back as a
 * failed result with its message and, for a faulty device identifier, the device and field to
 * show. Once the text exists, the second half checks it, asks for a place, writes, reveals and
 * hands over, and each early return there carries the status for how far it got.
 */
#include "app/exporting/ExportToKarabiner.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include "app/exporting/ShareToFile.h"
#include "app/support/Alert.h"
#include "export/ExportError.h"
#include "export/ExportFileName.h"
#include "export/ImportURL.h"
#include "export/RuleDocument.h"
#include "model/ChangeHub.h"
#include "model/Diagnostics.h"
#include "model/document/Configuration.h"
#include "model/document/DeviceRows.h"
#include "model/document/Keymap.h"
#include "model/document/DeviceDetail.h"
#include "model/document/Selections.h"
#include "platform/ExportDesktop.h"
#include "platform/FileDialogs.h"

namespace kq {

namespace {

// An export's end, with what is not given at its default.
ExportResult exportResult(ExportResult::Status status, QString path = {}, QString alertMessage = {}) {
    ExportResult result;
    result.status = status;
    result.path = std::move(path);
    result.alertMessage = std::move(alertMessage);
    return result;
}

// A failure leaves the path empty, so a caller cannot take it for a written file; a path that was
// tried appears only in the message.
ExportResult exportFailure(QString alertMessage) {
    return exportResult(ExportResult::Status::failed, {}, std::move(alertMessage));
}

} // namespace

QString notHandedOverMessage(const QString& path) {
    return QStringLiteral("The rules were saved to %1, but Karabiner-Elements could not be opened to import them. "
                          "You can import the file into Karabiner-Elements from there.")
        .arg(QDir::toNativeSeparators(path));
}

std::pair<QString, QString> exportErrorAlert(const ExportError& error) {
    const std::vector<std::string> lines = error.failureLines();
    // The details list every failure with its names whole (the message shortens long ones).
    const std::vector<std::string> whole = error.failureLines(NameLength::whole);
    QString details;
    for (const std::string& line : whole) details += QString::fromStdString(line) + QLatin1Char('\n');
    details = details.trimmed();
    // Up to 8 failures fit in the message itself. Details are then added only if a line differs
    // from its whole form, that is, when the message had to shorten a name.
    if (lines.size() <= std::size_t(kExportFailuresShown))
        return {QString::fromStdString(error.message()), whole == lines ? QString() : details};
    QString message = QObject::tr("%1 problems stop the export:").arg(lines.size());
    for (std::size_t i = 0; i < std::size_t(kExportFailuresShown); ++i)
        message += QStringLiteral("\n\u2022 ") + QString::fromStdString(lines[i]);
    // With 11 failures the message counts 11, lists 8 and says "3 more". The remainder is at least
    // 1, because the branch above took every size up to 8.
    message += QStringLiteral("\n") +
               QObject::tr("\u2026 and %1 more. Show Details lists them all.").arg(lines.size() - kExportFailuresShown);
    return {message, details};
}

ExportResult exportToKarabiner(Configuration& configuration, QWidget* parent, const ExportServices& services) {
    std::string document;
    std::optional<Devices> failedDevice;
    QString failedField;
    try {
        // The marks on the targets that stop the export, and the selection moved to the failing
        // one, are no edits of the user's: never undone (and the marks never stored).
        const RecordingPause notAnEdit;
        // This inner handler runs while recording is still paused, so the switch of tab is not
        // recorded as an edit. It then rethrows, and the outer handler builds the alert after the
        // pause has ended.
        try {
            document = keymapAndCombo_allApp(configuration, services.clock());
        } catch (const ExportError& error) {
            // A device's identifier is set on its plate in the deviceEdit tab: that is where the
            // person is taken, as a failing key is selected; no key is chosen for it.
            if (error.deviceDetail() && configuration.keymap() && configuration.selections()) {
                // The error carries the device detail but not which device it belongs to, so each
                // device's row is compared with it. Without a keymap or selections this is
                // skipped, and the alert appears with no device named.
                for (Devices device : kAllDevices) {
                    const auto& rows = configuration.keymap()->deviceRows(device);
                    if (rows && rows->sectionDetail() && rows->sectionDetail()->deviceDetail() == error.deviceDetail())
                        failedDevice = device;
                }
                failedField = QString::fromStdString(error.field());
                configuration.selections()->setTab(SelectedTab::deviceEdit);
            }
            throw;
        }
    } catch (const ExportError& error) {
        auto [message, details] = exportErrorAlert(error);
        ExportResult result = exportFailure(std::move(message));
        result.alertDetails = std::move(details);
        result.failedDevice = failedDevice;
        result.failedDeviceField = failedField;
        return result;
    } catch (const std::exception& error) {
        return exportFailure(QStringLiteral("The rules could not be exported because of an unexpected error: ") +
                             QString::fromUtf8(error.what()));
    }
    return writeExportedJSON(document, QString::fromStdString(exportFileName(configuration.name())), parent, services);
}

ExportResult writeExportedJSON(const std::string& document, const QString& proposedName, QWidget* parent,
                               const ExportServices& services) {
    // The generator writes text from pieces; whatever slipped through must not reach a file.
    if (!nlohmann::json::accept(document))
        return exportFailure(
            QString::fromStdString(ExportError::internalError("The rule file is not valid JSON.").message()));

    const auto chosen = services.fileDialogs->saveFile(parent, QStringLiteral("Export to Karabiner-Elements"),
                                                       proposedName, {QStringLiteral("JSON (*.json)")});
    // No value means the panel was closed, which ends quietly; an empty path means a place was
    // picked that cannot be used, which is reported as a failure.
    if (!chosen) return exportResult(ExportResult::Status::cancelled);
    if (chosen->isEmpty())
        return exportFailure(
            QStringLiteral("The place chosen for the rule file could not be used. Choose another one."));
    // Made absolute once, so that the write, the reveal, the import address and the result all
    // name the same file.
    const QString path = QFileInfo(*chosen).absoluteFilePath();

    if (const auto failed = writeWholeFile(path, document))
        return exportFailure(fileMessage(QStringLiteral("The rule file could not be saved."), path, *failed));
    printDiagnostic("The rule file was exported.");

    // The file is on disk from here on, so a failed hand-over is reported as savedOnly with the
    // path, not as failed.
    services.desktop->revealFile(path);
    const std::string address = karabinerImportURL(path.toStdString());
    // The address is taken as already percent-encoded, so its escapes are kept as they are. Strict
    // mode makes a malformed address an invalid URL instead of repairing it.
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::StrictMode);
    if (!services.desktop->openUrl(url))
        return exportResult(ExportResult::Status::savedOnly, path, notHandedOverMessage(path));
    return exportResult(ExportResult::Status::handedOver, path);
}

} // namespace kq
