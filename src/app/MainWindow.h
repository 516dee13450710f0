#pragma once

#include <QMainWindow>
#include <QSize>

class QAction;
class QMenu;
class QToolBar;

namespace kq {

class ContentView;

// One window of the application: the content, its toolbar, and the File and Edit menus.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The smallest window, whatever it shows (on a screen that holds it): the editor's views ask
    // for no more than this, so opening a configuration or showing the inspector never grows the
    // window.
    static constexpr QSize kSmallestSize{1024, 700};

    explicit MainWindow(QWidget* parent = nullptr);

    // Puts Undo and Redo into the Edit menu (their shortcuts then work anywhere in the window, and
    // in the sheets and alerts it opens).
    void setUndoActions(QAction* undo, QAction* redo);
    QList<QAction*> editActions() const;

    // Shows the content in the window, its items in the toolbar and the File menu, and follows
    // its title.
    void setContentView(ContentView* content);
    ContentView* contentView() const { return content_; }
    QToolBar* toolBar() const { return toolBar_; }

    // The File menu's items of the application, shared by every window: New Window and Quit.
    void setApplicationActions(QAction* newWindow, QAction* quit);
    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* editMenu() const { return editMenu_; }
    // "Close Window" (Ctrl+W).
    QAction* closeWindowAction() const { return closeWindow_; }

signals:
    // The window is closing (its place and size can be kept now).
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTitle();
    void rebuildFileMenu();

    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QAction* closeWindow_ = nullptr;
    QAction* newWindow_ = nullptr;
    QAction* quit_ = nullptr;
    ContentView* content_ = nullptr;
    QToolBar* toolBar_ = nullptr;
};

} // namespace kq
