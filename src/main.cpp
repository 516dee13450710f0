#include "app/MainWindow.h"
#include "app/UndoBridge.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Keyquilt"));
    QApplication::setOrganizationName(QStringLiteral("Keyquilt"));
    kq::UndoBridge undo;
    kq::MainWindow window;
    window.setUndoActions(undo.createUndoAction(&window), undo.createRedoAction(&window));
    window.show();
    return QApplication::exec();
}
