#pragma once

// The export action behind "Export to Karabiner-Elements": builds the rule document of a
// configuration, asks where to save it, writes it, shows it in the file manager and hands it to
// Karabiner-Elements through its import address. The file panels and the desktop are interfaces,
// so tests can answer them.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "model/document/Devices.h"
#include "platform/ExportDesktop.h"
#include "platform/FileDialogs.h"

class QWidget;

namespace kq {

class Configuration;
class ExportError;

struct ExportServices {
    FileDialogs* fileDialogs = &FileDialogs::system();
    ExportDesktop* desktop = &ExportDesktop::system();
    std::function<std::chrono::system_clock::time_point()> clock = [] { return std::chrono::system_clock::now(); };
};

// How an export ended, and what the export sheet shows in its "Export Result" alert.
struct ExportResult {
    enum class Status {
        failed,     // nothing written; `alertMessage` says why
        cancelled,  // the user closed the save panel; nothing written, no alert
        handedOver, // written and handed to Karabiner-Elements; no alert
        savedOnly,  // written, but no program took the import address; `alertMessage` names the file
    };
    Status status = Status::failed;
    QString path;         // the written file (handedOver, savedOnly)
    QString alertMessage; // empty when there is nothing to show
    QString alertDetails; // behind "Show Details...": every failure, when the message shows only the first
    std::optional<Devices> failedDevice; // the device whose identifier stopped the export first
    QString failedDeviceField;           // which identifier of it: "vendor_id", "product_id", "location_id"

    bool showsAlert() const { return !alertMessage.isEmpty(); }
};

// The whole export. The document is built before any dialog: an ExportError reports its message
// (the generator has then selected the first failing key, combo or slot; a failing device turns
// the editor to the deviceEdit tab, where its plate is) and no panel opens. A long list
// of failures shows its first ones, with the whole list as the alert's details.
ExportResult exportToKarabiner(Configuration& configuration, QWidget* parent = nullptr,
                               const ExportServices& services = {});

// The part after the document is built: a last check that it parses, the save panel (proposing
// `proposedName`), the atomic UTF-8 write, the reveal and the hand-over.
ExportResult writeExportedJSON(const std::string& document, const QString& proposedName, QWidget* parent,
                               const ExportServices& services);

// The alert's message and details for an export error: all its failures in the message while they
// are few, else the first kExportFailuresShown and how many more, with all of them as details. The
// message shortens long names in the middle; the details, given then, hold them whole.
inline constexpr int kExportFailuresShown = 8;
std::pair<QString, QString> exportErrorAlert(const ExportError& error);

// The alert text when the file was written but no program took the import address.
QString notHandedOverMessage(const QString& path);

} // namespace kq
