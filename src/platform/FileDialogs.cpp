#include "platform/FileDialogs.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace kq {
namespace {

class SystemFileDialogs final : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget* parent, const QString& caption, const QStringList& nameFilters) override {
        const QString path = QFileDialog::getOpenFileName(parent, caption, QString(), nameFilters.join(QStringLiteral(";;")));
        if (path.isEmpty()) return std::nullopt;
        return path;
    }

    std::optional<QString> saveFile(QWidget* parent, const QString& caption, const QString& proposedName,
                                    const QStringList& nameFilters) override {
        QFileDialog dialog(parent, caption);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(nameFilters);
        dialog.setDefaultSuffix(defaultSuffix(nameFilters));
        dialog.selectFile(proposedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        const QString path = dialog.selectedFiles().constFirst();
        if (path.isEmpty()) return std::nullopt;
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

FileDialogs& FileDialogs::system() {
    static SystemFileDialogs dialogs;
    return dialogs;
}

} // namespace kq
