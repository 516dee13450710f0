#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

#include "app/ContentView.h"
#include "app/support/DisplayText.h"
#include "app/support/FieldKeys.h"
#include "platform/KeyRepeats.h"
#include "platform/ReturnClicks.h"
#include "runtime/LayoutHold.h"

namespace kq {
namespace {

// A toolbar button's tooltip: its label and the shortcut of the menu item that does the same.
QString toolTipWith(const QAction* action, const QAction* menuItem) {
    const QString label = action->text();
    if (!menuItem || menuItem->shortcut().isEmpty()) return label;
    return QStringLiteral("%1 (%2)").arg(label, menuItem->shortcut().toString(QKeySequence::NativeText));
}

// A menu item's text as it is said: without its mnemonic mark and the ellipsis of a dialog.
QString spokenMenuItem(const QAction* item) {
    QString text = item->text();
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QChar(0x2026))) text.chop(1);
    return text;
}

// The request the menu key sends to the focus widget: at the text cursor of a field, else at the
// widget's middle.
void requestKeyboardMenu(QWidget* focus) {
    if (!focus || !focus->isEnabled()) return;
    const QPoint at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
    QApplication::sendEvent(focus, &request);
}

// How long after it is first shown a window may still be framed by the window system (which
// frames it a moment after it is mapped); a move after this is the user's own.
constexpr qint64 kFramingTimeMs = 3000;

} // namespace

QRect fitFramedWindow(QRect geometry, QMargins frame, QRect room) {
    const QSize size = geometry.size().boundedTo(room.size().shrunkBy(frame)).expandedTo(QSize(1, 1));
    const QSize framed = size.grownBy(frame);
    QPoint at = geometry.topLeft() - QPoint(frame.left(), frame.top()); // the frame's corner
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - framed.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - framed.height())));
    return {at + QPoint(frame.left(), frame.top()), size};
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Keyquilt"));
    // Open at a comfortable size that still fits small screens; never smaller than the smallest
    // window, unless the screen is.
    QSize size(1400, 860);
    QSize least = kSmallestSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize avail = screen->availableSize();
        size = size.boundedTo(avail * 0.9);
        least = least.boundedTo(avail);
    }
    setMinimumSize(least);
    resize(size.expandedTo(least));

    fileMenu_ = menuBar()->addMenu(tr("&File"));
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    editMenu_ = menuBar()->addMenu(tr("&Edit"));
    editMenu_->setObjectName(QStringLiteral("editMenu"));
    closeWindow_ = new QAction(tr("Close Window"), this);
    closeWindow_->setObjectName(QStringLiteral("closeWindow"));
    closeWindow_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    // Held, a command that makes, opens or closes something acts once (KeyRepeats.h).
    closeWindow_->setAutoRepeat(false);
    connect(closeWindow_, &QAction::triggered, this, &QWidget::close);
    rebuildFileMenu();
    // Shift+F10 opens the menu of what has the focus, as the menu key does (the window system
    // turns only that key into a menu request).
    auto* menuKey = new QAction(tr("Open Menu"), this);
    menuKey->setObjectName(QStringLiteral("openMenuKey"));
    menuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    menuKey->setAutoRepeat(false);
    connect(menuKey, &QAction::triggered, this, [] { requestKeyboardMenu(QApplication::focusWidget()); });
    addAction(menuKey);
    // F10 opens the menu bar at its first menu, as on other desktops; Escape gives the keyboard
    // back (see eventFilter).
    auto* menuBarKey = new QAction(tr("Open Menu Bar"), this);
    menuBarKey->setObjectName(QStringLiteral("openMenuBarKey"));
    menuBarKey->setShortcut(QKeySequence(Qt::Key_F10));
    menuBarKey->setAutoRepeat(false);
    connect(menuBarKey, &QAction::triggered, this, [this] { menuBar()->setActiveAction(fileMenu_->menuAction()); });
    addAction(menuBarKey);
    // The File and Edit commands work wherever the focus is (see eventFilter); the undo keys act
    // on the window's history or on a search field's own text (see FieldKeys).
    QCoreApplication::instance()->installEventFilter(this);
    routeUndoKeys();
    // A held key acts once, whatever the window system says of its repeats.
    markKeyRepeats();
    // Return on a button clicks it, as Space does.
    makeReturnClickButtons();
}

void MainWindow::setUndoActions(QAction* undo, QAction* redo) {
    editMenu_->clear();
    editMenu_->addAction(undo);
    editMenu_->addAction(redo);
}

QList<QAction*> MainWindow::editActions() const { return editMenu_->actions(); }

void MainWindow::setApplicationActions(QAction* newWindow, QAction* quit) {
    newWindow_ = newWindow;
    quit_ = quit;
    rebuildFileMenu();
}

void MainWindow::rebuildFileMenu() {
    fileMenu_->clear();
    if (content_) {
        fileMenu_->addAction(content_->newConfigurationMenuAction());
        fileMenu_->addAction(content_->importMenuAction());
        fileMenu_->addSeparator();
        fileMenu_->addAction(content_->exportMenuAction());
        fileMenu_->addAction(content_->shareMenuAction());
        fileMenu_->addSeparator();
    }
    if (newWindow_) fileMenu_->addAction(newWindow_);
    fileMenu_->addAction(closeWindow_);
    if (quit_) {
        fileMenu_->addSeparator();
        fileMenu_->addAction(quit_);
    }
}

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
        // Fusion draws no focus on a toolbar's buttons; a ring shows which one Tab reached.
        toolBar_->setStyleSheet(QStringLiteral("QToolBar#toolbar QToolButton:focus { border: 2px solid %1;"
                                               " border-radius: 5px; }")
                                    .arg(palette().color(QPalette::Highlight).name()));
    }
    toolBar_->clear();
    toolBar_->addAction(content->addConfigAction());
    auto* spacer = new QWidget(toolBar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar_->addWidget(spacer);
    toolBar_->addAction(content->exportAction());
    toolBar_->addAction(content->toggleInspectorAction());

    content->addConfigAction()->setToolTip(
        toolTipWith(content->addConfigAction(), content->newConfigurationMenuAction()));
    content->exportAction()->setToolTip(toolTipWith(content->exportAction(), content->exportMenuAction()));
    content->toggleInspectorAction()->setToolTip(toolTipWith(content->toggleInspectorAction(), nullptr));
    // The buttons are reached with Tab like the window's other controls, each heard as a person
    // names it (its label is a note, "add Config"): as the menu item that does the same, or what it
    // shows.
    const std::pair<QAction*, QString> buttons[] = {
        {content->addConfigAction(), spokenMenuItem(content->newConfigurationMenuAction())},
        {content->exportAction(), spokenMenuItem(content->exportMenuAction())},
        {content->toggleInspectorAction(), tr("Inspector")}};
    for (const auto& [action, name] : buttons) {
        if (QWidget* button = toolBar_->widgetForAction(action)) {
            button->setFocusPolicy(Qt::TabFocus);
            button->setAccessibleName(name);
        }
    }

    rebuildFileMenu();
    connect(content, &ContentView::titleChanged, this, &MainWindow::updateTitle);
    updateTitle();
}

void MainWindow::updateTitle() {
    const auto title = content_ ? content_->title() : std::nullopt;
    // Without a selected configuration (or with an empty name) the window is named after the
    // application.
    setWindowTitle(title && !title->isEmpty() ? literalWindowTitle(displayLine(*title, kTitleTextLength))
                                              : QStringLiteral("Keyquilt"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    emit closing();
    QMainWindow::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!framing_.isValid()) framing_.start();
    fitOnScreen();
}

void MainWindow::fitOnScreen() {
    if (!framing_.isValid() || framing_.elapsed() > kFramingTimeMs) return;
    const QWindow* handle = windowHandle();
    const QScreen* screen = this->screen();
    if (!handle || !screen || isMaximized() || isFullScreen()) return;
    // Unframed as yet: the window system frames the window after mapping it, and moves it then.
    const QMargins frame = handle->frameMargins();
    if (frame.isNull()) return;
    framing_.invalidate();
    const QRect room = screen->availableGeometry();
    const QSize least = minimumSize().boundedTo(room.size().shrunkBy(frame));
    if (least != minimumSize()) setMinimumSize(least);
    const QRect fitted = fitFramedWindow(geometry(), frame, room);
    if (fitted.size() != size()) resize(fitted.size());
    const QPoint corner = fitted.topLeft() - QPoint(frame.left(), frame.top());
    if (corner != pos()) move(corner);
}

bool MainWindow::event(QEvent* event) {
    // Each frame shows the window laid out.
    if (event->type() == QEvent::UpdateRequest) layOutPending(*this);
    if (event->type() == QEvent::Move && framing_.isValid()) fitOnScreen();
    // The sheets and alerts this window opens take Undo and Redo too, so Ctrl+Z works in them.
    if (event->type() == QEvent::ChildPolished) {
        if (auto* dialog = qobject_cast<QDialog*>(static_cast<QChildEvent*>(event)->child()))
            dialog->addActions(editActions());
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Escape in a menu of the menu bar closes it and gives the keyboard back to where it was,
    // rather than leave the menu bar holding it with its title marked.
    if (event->type() == QEvent::KeyPress && (watched == fileMenu_ || watched == editMenu_) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        QTimer::singleShot(0, this, [this] {
            // Once the menu has closed, and unless another popup opened meanwhile.
            if (QApplication::activePopupWidget()) return;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(menuBar(), &escape);
        });
        return false;
    }
    // A focused text field claims keys it only has a second binding for (Ctrl+E moves to the end
    // of a line on X11, End does the same): the window's File and Edit commands win over those.
    // The field keeps the editing keys it really uses (copy, paste, cut, select all, delete), and
    // the undo keys go where undoKeysTarget says (a search field keeps its own undo).
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this)
        return QMainWindow::eventFilter(watched, event);
    const QKeyCombination key = static_cast<QKeyEvent*>(event)->keyCombination();
    const QKeySequence pressed(key);
    if (isTextEditingKey(pressed) || isUndoOrRedoKey(key)) return false;
    for (const QMenu* menu : {fileMenu_, editMenu_}) {
        for (const QAction* action : menu->actions()) {
            if (action->isEnabled() && action->shortcuts().contains(pressed)) {
                event->ignore(); // not the field's: the shortcut runs
                return true;
            }
        }
    }
    return false;
}

} // namespace kq
