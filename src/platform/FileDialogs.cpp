/*
 * Shows Qt file panels that start in the folder last used under the same caption. Opening and
 * saving both set up a QFileDialog, give it filters and a start folder, then pass it to a
 * replaceable runner; the folder of a chosen path is stored before the path is returned. The
 * folder store and the runner are shared by both kinds of panel, so a change to either affects the
 * panels shown after it.
 */
#include "platform/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace kq {
namespace {

// Not owned: whoever sets it must keep it alive until it is replaced or set to null.
PanelFolders* panelFolders = nullptr;

// The folder a panel starts in: the one kept for it, while it still exists.
QString startFolder(const QString& caption) {
    if (!panelFolders) return {};
    const QString folder = panelFolders->folder(caption);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void keepFolder(const QString& caption, const QString& chosenFile) {
    if (panelFolders) panelFolders->setFolder(caption, QFileInfo(chosenFile).absolutePath());
}

std::optional<QString> runModally(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

FileDialogs::PanelRunner panelRunner = runModally;

// A panel with its filters, starting in the caption's kept folder.
void prepare(QFileDialog& dialog, const QString& caption, const QStringList& nameFilters) {
    dialog.setNameFilters(nameFilters);
    if (const QString folder = startFolder(caption); !folder.isEmpty()) dialog.setDirectory(folder);
}

// Runs a prepared panel and keeps the folder of the chosen file.
std::optional<QString> choose(QFileDialog& dialog, const QString& caption) {
    const std::optional<QString> path = panelRunner(dialog);
    // An empty path from a runner counts as a cancel, so the kept folder stays as it was.
    if (!path || path->isEmpty()) return std::nullopt;
    keepFolder(caption, *path);
    return path;
}

class SystemFileDialogs final : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget* parent, const QString& caption, const QStringList& nameFilters) override {
        QFileDialog dialog(parent, caption);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        prepare(dialog, caption, nameFilters);
        return choose(dialog, caption);
    }

    std::optional<QString> saveFile(QWidget* parent, const QString& caption, const QString& proposedName,
                                    const QStringList& nameFilters) override {
        QFileDialog dialog(parent, caption);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        prepare(dialog, caption, nameFilters);
        dialog.setDefaultSuffix(defaultSuffix(nameFilters));
        dialog.selectFile(proposedName);
        return choose(dialog, caption);
    }
};

} // namespace

QString FileDialogs::defaultSuffix(const QStringList& nameFilters) {
    if (nameFilters.isEmpty()) return {};
    // Captures the word characters after the first "*.": "Configuration (*.json *.zip)" gives
    // "json", while "All files (*)" has no match and gives an empty suffix.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(nameFilters.constFirst());
    return match.hasMatch() ? match.captured(1) : QString();
}

void FileDialogs::setPanelFolders(PanelFolders* folders) { panelFolders = folders; }

// Calling an empty std::function throws, so null becomes the modal runner here and choose() can
// call it unchecked.
void FileDialogs::setPanelRunner(PanelRunner runner) { panelRunner = runner ? std::move(runner) : runModally; }

FileDialogs& FileDialogs::system() {
    static SystemFileDialogs dialogs;
    return dialogs;
}

} // namespace kq
