#include "platform/FileDialogs.h"

#include <QFileDialog>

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
        const QString path =
            QFileDialog::getSaveFileName(parent, caption, proposedName, nameFilters.join(QStringLiteral(";;")));
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
};

} // namespace

FileDialogs& FileDialogs::system() {
    static SystemFileDialogs dialogs;
    return dialogs;
}

} // namespace kq
