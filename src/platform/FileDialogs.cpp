#include "platform/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace kq {
namespace {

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

class SystemFileDialogs final : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget* parent, const QString& caption, const QStringList& nameFilters) override {
        const QString path =
            QFileDialog::getOpenFileName(parent, caption, startFolder(caption), nameFilters.join(QStringLiteral(";;")));
        if (path.isEmpty()) return std::nullopt;
        keepFolder(caption, path);
        return path;
    }

    std::optional<QString> saveFile(QWidget* parent, const QString& caption, const QString& proposedName,
                                    const QStringList& nameFilters) override {
        QFileDialog dialog(parent, caption);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(nameFilters);
        dialog.setDefaultSuffix(defaultSuffix(nameFilters));
        if (const QString folder = startFolder(caption); !folder.isEmpty()) dialog.setDirectory(folder);
        dialog.selectFile(proposedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        const QString path = dialog.selectedFiles().constFirst();
        if (path.isEmpty()) return std::nullopt;
        keepFolder(caption, path);
        return path;
    }
};

} // namespace

QString FileDialogs::defaultSuffix(const QStringList& nameFilters) {
    if (nameFilters.isEmpty()) return {};
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(nameFilters.constFirst());
    return match.hasMatch() ? match.captured(1) : QString();
}

void FileDialogs::setPanelFolders(PanelFolders* folders) { panelFolders = folders; }

FileDialogs& FileDialogs::system() {
    static SystemFileDialogs dialogs;
    return dialogs;
}

} // namespace kq
