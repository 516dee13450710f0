#include "app/MainWindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include "app/ContentView.h"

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

namespace kq {

void MainWindow::setContentView(ContentView* content) {
    content_ = content;
    setCentralWidget(content);
    setContextMenuPolicy(Qt::NoContextMenu); // no menu for hiding the toolbar

    if (!toolBar_) {
        toolBar_ = addToolBar(tr("Toolbar"));
        toolBar_->setObjectName(QStringLiteral("toolbar"));
        toolBar_->setMovable(false);
        toolBar_->setFloatable(false);
        toolBar_->setIconSize(QSize(18, 18));
        toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    toolBar_->clear();
    toolBar_->addAction(content->addConfigAction());
    auto* spacer = new QWidget(toolBar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar_->addWidget(spacer);
    toolBar_->addAction(content->exportAction());
    toolBar_->addAction(content->toggleInspectorAction());

    connect(content, &ContentView::titleChanged, this, &MainWindow::updateTitle);
    updateTitle();
}

void MainWindow::updateTitle() {
    const auto title = content_ ? content_->title() : std::nullopt;
    // Without a selected configuration (or with an empty name) the window is named after the
    // application.
    setWindowTitle(title && !title->isEmpty() ? *title : QStringLiteral("Keyquilt"));
}

} // namespace kq
