#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Keyquilt"));
    QApplication::setOrganizationName(QStringLiteral("Keyquilt"));
    kq::MainWindow window;
    window.show();
    return QApplication::exec();
}
