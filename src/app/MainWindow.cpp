#include "app/MainWindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace kq {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Keyquilt"));
    // Open at a comfortable size that still fits small screens.
    QSize size(1400, 860);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize avail = screen->availableSize();
        size = size.boundedTo(avail * 0.9);
    }
    resize(size);
}

void MainWindow::setUndoActions(QAction* undo, QAction* redo) {
    if (!editMenu_) editMenu_ = menuBar()->addMenu(tr("Edit"));
    editMenu_->clear();
    editMenu_->addAction(undo);
    editMenu_->addAction(redo);
}

} // namespace kq
