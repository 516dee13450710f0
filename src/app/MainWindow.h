#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QSize>

class QAction;
class QMenu;
class QToolBar;

namespace kq {

class ContentView;

// The client rectangle of a window whose frame (title bar and borders) has `frame` margins, made
// to lie wholly, frame and all, within `room` (a screen's free area): no larger than the room
// leaves and moved no further than it must.
QRect fitFramedWindow(QRect geometry, QMargins frame, QRect room);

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
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Brings the window, its frame included, onto its screen's free area, once the window system
    // has framed it; a window smaller than the smallest is allowed where the screen is.
    void fitOnScreen();
    void updateTitle();
    void rebuildFileMenu();

    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QAction* closeWindow_ = nullptr;
    QAction* newWindow_ = nullptr;
    QAction* quit_ = nullptr;
    ContentView* content_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    // Since the window was first shown, while its frame is still to be fitted onto the screen.
    QElapsedTimer framing_;
};

} // namespace kq
