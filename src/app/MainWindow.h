#pragma once

#include <QMainWindow>

class QAction;
class QMenu;

namespace kq {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Puts Undo and Redo into the Edit menu (their shortcuts then work anywhere in the window).
    void setUndoActions(QAction* undo, QAction* redo);

private:
    QMenu* editMenu_ = nullptr;
};

} // namespace kq
