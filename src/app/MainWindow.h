#pragma once

#include <QMainWindow>

class QAction;
class QMenu;
class QToolBar;

namespace kq {

class ContentView;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Puts Undo and Redo into the Edit menu (their shortcuts then work anywhere in the window).
    void setUndoActions(QAction* undo, QAction* redo);

    // Shows the content in the window, its items in the toolbar, and follows its title.
    void setContentView(ContentView* content);
    ContentView* contentView() const { return content_; }
    QToolBar* toolBar() const { return toolBar_; }

private:
    void updateTitle();

    QMenu* editMenu_ = nullptr;
    ContentView* content_ = nullptr;
    QToolBar* toolBar_ = nullptr;
};

} // namespace kq
