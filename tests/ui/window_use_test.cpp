// The window as a desktop user works it: a deletion that can be undone, the keyboard in the name
// field, the row's menu, the File menu, a second window, one owner of the store, and what the
// window remembers between runs.

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QWindow>
#include <QToolButton>
#include <QUndoStack>

#include "AppFixture.h"
#include "UserPointer.h"
#include "app/ConfigurationView.h"
#include "app/SidebarColumn.h"
#include "app/exporting/ExportSheetView.h"
#include "app/library/LibraryEditor.h"
#include "app/support/Alert.h"
#include "store/StoreLock.h"
#include "app/support/UndoBridge.h"
#include "app/support/WindowSettings.h"
#include "views/widgets/SegmentedControl.h"

using namespace kq;
using kq::test::AppFixture;
using kq::test::menuWhile;

namespace {

QByteArray readFile(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void activate(QWidget& window) {
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) qWarning("window not active");
}

void chooseTab(ConfigurationView& editor, SelectedTab tab) {
    SegmentedControl* picker = editor.tabPicker();
    for (int i = 0; i < picker->count(); ++i)
        if (picker->tag(i) == static_cast<int>(tab))
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(i).center());
    AppFixture::settle();
}

// An edit of the configuration on show, as the key size slider makes it.
void resizeKeys(KeyquiltApp& app, double size) {
    ActionScope scope("Key Size");
    app.viewModel().configuration()->setDisplayKeySize(size);
}

QStringList texts(const QList<QAction*>& actions) {
    QStringList out;
    for (const QAction* action : actions) out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

} // namespace

class WindowUseTest : public QObject {
    Q_OBJECT
private slots:
    // Delete, undo, redo: the configuration comes back with its name, its document (unsaved
    // edits included), its place, its own history and the selection; redo deletes it again.
    void deleteIsUndoneWhole() {
        AppFixture f;
        const auto ids = f.seed({"A", "B", "C"});
        f.holdAutosave(); // the edit stays unsaved until the deletion
        KeyquiltApp& app = f.start();
        f.clickRow(ids[1]);
        const auto b = app.viewModel().configuration();
        chooseTab(*f.content().editor(), SelectedTab::macro);
        const double size = b->displayKeySize();
        resizeKeys(app, 40); // an edit, not saved yet
        QVERIFY(app.autosave().hasPendingSaves());

        std::unique_ptr<QMenu> menu(f.list().contextMenuFor(f.model().indexOf(ids[1]), nullptr));
        menu->actions().back()->trigger();
        AppFixture::settle();
        QCOMPARE(f.rowNames(), (QStringList{"A", "C"}));
        QVERIFY(!app.store().contains(ids[1]));
        QVERIFY(app.viewModel().isPlaceholder());
        QAction* undo = f.windowAction(QKeySequence::Undo);
        QAction* redo = f.windowAction(QKeySequence::Redo);
        QCOMPARE(undo->text(), QStringLiteral("Undo Delete \"B\""));

        undo->trigger();
        AppFixture::settle();
        QCOMPARE(f.rowNames(), (QStringList{"A", "B", "C"}));
        QCOMPARE(f.model().indexOf(ids[1]).row(), 1);
        QCOMPARE(app.viewModel().configuration(), b); // selected again, the same object
        QCOMPARE(app.window().windowTitle(), QStringLiteral("B"));
        QVERIFY(f.list().selectionModel()->isSelected(f.model().indexOf(ids[1])));
        const auto stored = ConfigurationLibrary::decode(*app.store().loadCoding(ids[1]), ids[1]);
        QCOMPARE(stored->selections()->tab(), SelectedTab::macro);
        QCOMPARE(stored->displayKeySize(), 40.0);
        QCOMPARE(ConfigurationLibrary::encode(*stored), ConfigurationLibrary::encode(*b));

        // Its own history came back with it.
        QCOMPARE(undo->text(), QStringLiteral("Undo Key Size"));
        chooseTab(*f.content().editor(), SelectedTab::remap);
        undo->trigger();
        QCOMPARE(b->displayKeySize(), size);
        QCOMPARE(b->selections()->tab(), SelectedTab::macro); // where it was made
        redo->trigger();
        QCOMPARE(b->displayKeySize(), 40.0);

        QCOMPARE(redo->text(), QStringLiteral("Redo Delete \"B\""));
        redo->trigger();
        AppFixture::settle();
        QCOMPARE(f.rowNames(), (QStringList{"A", "C"}));
        QVERIFY(!app.store().contains(ids[1]));
        QVERIFY(app.viewModel().isPlaceholder());
        QVERIFY(f.content().editor()->showsIntroduction());

        // Deleted and closed: the next start does not see it.
        undo->trigger();
        redo->trigger();
        f.app.reset();
        {
            ConfigurationStore store(f.storePath());
            QCOMPARE(store.list().size(), std::size_t(2));
        }
    }

    // Adding and importing are steps too, in one order with the edits of the configuration on
    // show: Undo takes back whichever came last.
    void addingAndImportingAreUndone() {
        AppFixture f;
        const auto ids = f.seed({"edited"});
        KeyquiltApp& app = f.start();
        f.clickRow(ids[0]);
        chooseTab(*f.content().editor(), SelectedTab::combo);
        const double size = app.viewModel().configuration()->displayKeySize();
        resizeKeys(app, 40);

        auto added = kq::test::smallConfiguration("Added");
        QVERIFY(f.content().insertConfiguration(added, QStringLiteral("Add")));
        const QString file = f.dir.filePath(QStringLiteral("shared.json"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray::fromStdString(kq::test::smallConfiguration("Shared")->toJson().dump()));
        }
        f.dialogs.answers = {file};
        f.content().importMenuAction()->trigger();
        QTRY_COMPARE(f.model().configurationCount(), 3);
        QCOMPARE(app.viewModel().configuration()->id(), ids[0]); // nothing new is selected

        QAction* undo = f.windowAction(QKeySequence::Undo);
        QAction* redo = f.windowAction(QKeySequence::Redo);
        QCOMPARE(undo->text(), QStringLiteral("Undo Import \"Shared\""));
        undo->trigger();
        QCOMPARE(f.rowNames(), (QStringList{"Added", "edited"}));
        QCOMPARE(app.store().list().size(), std::size_t(2));
        QCOMPARE(undo->text(), QStringLiteral("Undo Add \"Added\""));
        undo->trigger();
        QCOMPARE(f.rowNames(), QStringList{"edited"});
        QVERIFY(!app.store().contains(added->id()));
        QCOMPARE(undo->text(), QStringLiteral("Undo Key Size"));
        undo->trigger();
        QCOMPARE(app.viewModel().configuration()->displayKeySize(), size);
        QVERIFY(!undo->isEnabled());

        // Redo in the order of the steps.
        QCOMPARE(redo->text(), QStringLiteral("Redo Key Size"));
        redo->trigger();
        redo->trigger();
        QCOMPARE(f.rowNames(), (QStringList{"Added", "edited"}));
        QVERIFY(app.store().contains(added->id()));
        QCOMPARE(f.model().load(added->id()).configuration, added);
        redo->trigger();
        QCOMPARE(f.rowNames(), (QStringList{"Added", "edited", "Shared"}));
        QVERIFY(!redo->isEnabled());

        // Taking back a configuration on show clears the selection first.
        f.clickRow(added->id());
        QCOMPARE(app.viewModel().configuration(), added);
        app.undo().libraryStack()->undo();
        app.undo().libraryStack()->undo();
        AppFixture::settle();
        QVERIFY(app.viewModel().isPlaceholder());
        QCOMPARE(f.rowNames(), QStringList{"edited"});
    }

    // Tab and Shift+Tab leave the name field, ending the rename, without choosing another
    // configuration; Tab from the list goes past it, never into a field inside it. Ctrl+Z and
    // Ctrl+Shift+Z in the field undo and redo the rename, one step named "Rename".
    void nameFieldKeys() {
        AppFixture f;
        const auto ids = f.seed({"alpha", "beta", "gamma"});
        KeyquiltApp& app = f.start();
        activate(app.window());
        f.clickRow(ids[1]);
        for (Qt::Key leave : {Qt::Key_Tab, Qt::Key_Backtab}) {
            QPointer<QLineEdit> field = f.renameChosen();
            QVERIFY(field && field->hasFocus());
            QTest::keyClick(field, leave, leave == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            AppFixture::settle();
            QVERIFY(!field || !field->hasFocus());
            QCOMPARE(f.list().nameField(), nullptr);
            QCOMPARE(app.viewModel().configuration()->id(), ids[1]);
        }
        f.list().setFocus(Qt::TabFocusReason);
        QTest::keyClick(&f.list(), Qt::Key_Tab);
        AppFixture::settle();
        QVERIFY(QApplication::focusWidget() != &f.list() && !f.list().isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(app.viewModel().configuration()->id(), ids[1]);

        QLineEdit* field = f.renameChosen();
        QVERIFY(field);
        field->end(false);
        QTest::keyClicks(field, QStringLiteral(" two"));
        AppFixture::settle();
        QCOMPARE(app.viewModel().configuration()->name(), std::string("beta two"));
        QAction* undo = f.windowAction(QKeySequence::Undo);
        QCOMPARE(undo->text(), QStringLiteral("Undo Rename"));
        QCOMPARE(app.undo().stack(ids[1])->count(), 1); // the keystrokes are one step

        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        AppFixture::settle();
        QCOMPARE(app.viewModel().configuration()->name(), std::string("beta"));
        QCOMPARE(field->text(), QStringLiteral("beta"));
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        AppFixture::settle();
        QCOMPARE(app.viewModel().configuration()->name(), std::string("beta two"));
        QCOMPARE(field->text(), QStringLiteral("beta two"));
        // With nothing left to redo the keys change nothing, the field's own history included.
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(field->text(), QStringLiteral("beta two"));
    }

    // In the export sheet too, Ctrl+Z undoes the rename typed there.
    void undoKeysInTheExportSheet() {
        AppFixture f;
        f.views = HostedViews::standard();
        const auto ids = f.seed({"sheet"});
        KeyquiltApp& app = f.start();
        f.clickRow(ids[0]);
        f.content().exportMenuAction()->trigger();
        auto* sheet = qobject_cast<ExportSheetView*>(f.content().editor()->exportSheet());
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        activate(*sheet);
        QVERIFY(!sheet->closeButton()->hasFocus());
        QLineEdit* name = sheet->nameField();
        name->setFocus();
        name->end(false);
        QTest::keyClicks(name, QStringLiteral("ed"));
        AppFixture::settle();
        QCOMPARE(app.viewModel().configuration()->name(), std::string("sheeted"));
        QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
        AppFixture::settle();
        QCOMPARE(app.viewModel().configuration()->name(), std::string("sheet"));
        QCOMPARE(name->text(), QStringLiteral("sheet"));
        QCOMPARE(f.windowAction(QKeySequence::Redo)->text(), QStringLiteral("Redo Rename"));
        sheet->reject();
    }

    // The help button is 20 by 20 points and takes the accent colour under the pointer.
    void helpButtonTakesTheAccentOnHover() {
        AppFixture f;
        const auto ids = f.seed({"help"});
        KeyquiltApp& app = f.start();
        activate(app.window());
        f.clickRow(ids[0]);
        QToolButton* help = f.content().editor()->helpButton();
        QCOMPARE(help->size(), QSize(20, 20));
        const QColor accent = help->palette().color(QPalette::Highlight);
        auto accentPixels = [&accent](const QImage& image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green()) +
                            std::abs(pixel.blue() - accent.blue()) <
                        60)
                        ++count;
                }
            return count;
        };
        QCOMPARE(accentPixels(help->grab().toImage()), 0);
        QTest::mouseMove(help, help->rect().center());
        QTRY_VERIFY(help->underMouse());
        QVERIFY(accentPixels(help->grab().toImage()) > 10);
    }

    // A row's menu is the row's actions alone, also on the name field (not the field's edit
    // menu with them added); from the keyboard it opens on the current row.
    void rowMenuIsTheRowsActions() {
        AppFixture f;
        const auto ids = f.seed({"first", "second"});
        KeyquiltApp& app = f.start();
        activate(app.window());
        const QStringList rowActions{"Rename", "delete"};
        std::unique_ptr<QMenu> menu(f.list().contextMenuFor(f.model().indexOf(ids[0]), nullptr));
        QCOMPARE(texts(menu->actions()), rowActions);
        std::unique_ptr<QMenu> none(f.list().contextMenuFor(f.model().sampleHeaderIndex(), nullptr));
        QVERIFY(none->actions().isEmpty());

        f.clickRow(ids[1]);
        QWidget* field = f.renameChosen();
        QVERIFY(field);
        QCOMPARE(
            menuWhile([field] { emit field->customContextMenuRequested(field->rect().center()); }, rowActions.back()),
            rowActions);
        AppFixture::settle();
        QCOMPARE(f.rowNames(), QStringList{"first"});

        f.list().setFocus();
        f.list().setCurrentIndex(f.model().indexOf(ids[0]));
        QCOMPARE(menuWhile([&f] {
                     QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(), QPoint());
                     QApplication::sendEvent(&f.list(), &fromKeyboard);
                 }),
                 rowActions);
    }

    // The File menu holds the library's actions with their shortcuts; its items run the code of
    // the toolbar's buttons, whose tooltips name the shortcuts and which Tab reaches.
    void fileMenuRunsTheToolbarsCode() {
        AppFixture f;
        const auto ids = f.seed({"only"});
        KeyquiltApp& app = f.start();
        MainWindow& window = app.window();
        QCOMPARE(window.menuBar()->actions().front()->menu(), window.fileMenu());
        QCOMPARE(texts(window.fileMenu()->actions()),
                 (QStringList{"New Configuration\u2026", "Import\u2026", "-", "Export\u2026", "Share\u2026", "-",
                              "New Window", "Close Window", "-", "Quit"}));
        struct Shortcut {
            QAction* action;
            QKeySequence keys;
        };
        const Shortcut shortcuts[] = {
            {f.content().newConfigurationMenuAction(), QKeySequence(Qt::CTRL | Qt::Key_N)},
            {f.content().importMenuAction(), QKeySequence(Qt::CTRL | Qt::Key_O)},
            {f.content().exportMenuAction(), QKeySequence(Qt::CTRL | Qt::Key_E)},
            {window.closeWindowAction(), QKeySequence(Qt::CTRL | Qt::Key_W)},
            {app.quitAction(), QKeySequence(Qt::CTRL | Qt::Key_Q)},
        };
        for (const auto& shortcut : shortcuts) QCOMPARE(shortcut.action->shortcut(), shortcut.keys);

        const QString ctrlN = QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText);
        const QString ctrlE = QKeySequence(Qt::CTRL | Qt::Key_E).toString(QKeySequence::NativeText);
        QCOMPARE(f.content().addConfigAction()->toolTip(), QStringLiteral("add Config (%1)").arg(ctrlN));
        QCOMPARE(f.content().exportAction()->toolTip(), QStringLiteral("export configuration (%1)").arg(ctrlE));
        for (QAction* action : {f.content().addConfigAction(), f.content().toggleInspectorAction()})
            QCOMPARE(window.toolBar()->widgetForAction(action)->focusPolicy(), Qt::TabFocus);

        // A toolbar button with the keyboard's focus shows it.
        activate(window);
        QWidget* addButton = window.toolBar()->widgetForAction(f.content().addConfigAction());
        const QImage unfocused = addButton->grab().toImage();
        addButton->setFocus(Qt::TabFocusReason);
        QVERIFY(addButton->hasFocus());
        QVERIFY(addButton->grab().toImage() != unfocused);
        addButton->grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/toolbar_button_focus.png"));
        f.list().setFocus();

        // New Configuration… and "add Config" open the same sheet.
        for (QAction* action : {f.content().newConfigurationMenuAction(), f.content().addConfigAction()}) {
            action->trigger();
            QVERIFY(f.content().addConfigSheet());
            QTRY_VERIFY(f.content().addConfigSheet()->isVisible());
            f.content().addConfigSheet()->reject();
            QTRY_VERIFY(!f.content().addConfigSheet());
        }
        // Import… opens the panel, as the sheet's import does.
        f.dialogs.answers = {QString()};
        f.content().importMenuAction()->trigger();
        QTRY_COMPARE(f.dialogs.opened, 1);

        // Export… and Share… need a configuration.
        QVERIFY(!f.content().exportMenuAction()->isEnabled());
        QVERIFY(!f.content().shareMenuAction()->isEnabled());
        f.clickRow(ids[0]);
        QVERIFY(f.content().exportMenuAction()->isEnabled());
        f.content().exportMenuAction()->trigger();
        QTRY_VERIFY(f.content().editor()->exportSheet() && f.content().editor()->exportSheet()->isVisible());
        f.content().editor()->exportSheet()->reject();
        QTRY_VERIFY(!f.content().editor()->exportSheet());
        f.content().shareMenuAction()->trigger();
        QCOMPARE(f.dialogs.saved, 1);
        QCOMPARE(f.dialogs.proposedName, QStringLiteral("only.json"));

        // The shortcuts work in the window.
        activate(window);
        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(f.content().addConfigSheet() && f.content().addConfigSheet()->isVisible());
        f.content().addConfigSheet()->reject();
        QTRY_VERIFY(!f.content().addConfigSheet());
    }

    // New Window opens a second window on the same view model: choosing a configuration in one
    // shows it in both; Close Window closes only its own window.
    void secondWindowFollowsTheFirst() {
        AppFixture f;
        const auto ids = f.seed({"left", "right"});
        KeyquiltApp& app = f.start();
        app.newWindowAction()->trigger();
        QCOMPARE(app.windows().size(), std::size_t(2));
        MainWindow* second = app.windows().back();
        QVERIFY(QTest::qWaitForWindowExposed(second));
        ContentView& other = *second->contentView();
        QCOMPARE(texts(second->fileMenu()->actions()), texts(app.window().fileMenu()->actions()));

        f.clickRow(ids[1]);
        QCOMPARE(second->windowTitle(), QStringLiteral("right"));
        QVERIFY(other.list()->selectionModel()->isSelected(f.model().indexOf(ids[1])));
        QVERIFY(!other.editor()->showsIntroduction());

        // Choosing in the second window moves the first one along.
        const QModelIndex left = f.model().indexOf(ids[0]);
        QTest::mouseClick(other.list()->viewport(), Qt::LeftButton, {}, other.list()->visualRect(left).center());
        AppFixture::settle();
        QCOMPARE(app.viewModel().configuration()->id(), ids[0]);
        QCOMPARE(app.window().windowTitle(), QStringLiteral("left"));
        QVERIFY(f.list().selectionModel()->isSelected(left));

        // A rename in one window's name field shows in the other's.
        QLineEdit* field = AppFixture::renameChosen(*other.list());
        QVERIFY(field);
        field->end(false);
        QTest::keyClicks(field, QStringLiteral("most"));
        AppFixture::settle();
        QVERIFY(f.rowNames().contains(QStringLiteral("leftmost")));
        QCOMPARE(app.window().windowTitle(), QStringLiteral("leftmost"));

        // Opened from a window in the screen's lower right corner, the new one is still wholly
        // on the screen.
        const QRect screen = second->screen()->availableGeometry();
        second->move(screen.bottomRight() -
                     QPoint(second->frameGeometry().width() / 2, second->frameGeometry().height() / 2));
        MainWindow* third = app.newWindow();
        QVERIFY(QTest::qWaitForWindowExposed(third));
        QVERIFY2(screen.contains(third->frameGeometry()), "the new window reaches off the screen");
        third->close();

        QPointer<MainWindow> closing = second;
        second->closeWindowAction()->trigger();
        QTRY_VERIFY(closing.isNull());
        QCOMPARE(app.windows().size(), std::size_t(1));
        QCOMPARE(app.viewModel().configuration()->id(), ids[0]);
        f.clickRow(ids[1]); // the first window works on
        QCOMPARE(app.window().windowTitle(), QStringLiteral("right"));
    }

    // A second owner of the same store is refused before it opens the store, which stays as it
    // was; once the first one is gone, the store can be opened again.
    void secondStoreOwnerIsRefused() {
        AppFixture f;
        f.seed({"kept"});
        f.start();
        QVERIFY(f.app->autosave().flushAll());
        const QByteArray before = readFile(f.storePath());
        QVERIFY(!before.isEmpty());
        const auto lockPath = StoreLock::lockPathFor(f.storePath());
        QVERIFY(std::filesystem::exists(lockPath));

        KeyquiltApp::Options options;
        options.storePath = f.storePath();
        options.fileDialogs = &f.dialogs;
        try {
            KeyquiltApp second(options);
            QFAIL("a second owner was let in");
        } catch (const StoreInUse& error) {
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("already running")));
        }
        QCOMPARE(readFile(f.storePath()), before);
        QVERIFY(std::filesystem::exists(lockPath)); // still the first one's

        f.app.reset();
        QVERIFY(!std::filesystem::exists(lockPath));
        KeyquiltApp again(options);
        QCOMPARE(again.listModel().configurationCount(), 1);
    }

    // Size, place, the inspector and the panels' folders come back at the next start.
    void windowStateIsRestored() {
        AppFixture f;
        QRect placed;
        {
            KeyquiltApp& app = f.start();
            f.content().toggleInspectorAction()->trigger();
            // A size and place of the user's, wholly on the (small) test screen with the frame
            // around the window, as the window opens on it.
            const QRect wanted = fitFramedWindow(QRect(60, 50, 1060, 720), app.window().windowHandle()->frameMargins(),
                                                 app.window().screen()->availableGeometry());
            app.window().setGeometry(wanted);
            QTRY_COMPARE(app.window().size(), wanted.size());
            placed = app.window().geometry();
            app.settings().setFolder(QStringLiteral("Import Configuration"), f.dir.path());
            f.app.reset();
        }
        KeyquiltApp& app = f.start();
        QCOMPARE(app.window().geometry(), placed);
        QVERIFY(f.content().isInspectorPresented());
        QVERIFY(f.content().inspector()->isVisible());
        QCOMPARE(app.settings().folder(QStringLiteral("Import Configuration")), f.dir.path());

        // A window closed with the inspector hidden is kept that way.
        f.content().toggleInspectorAction()->trigger();
        app.window().close();
        AppFixture::settle();
        f.app.reset();
        f.start();
        QVERIFY(!f.content().isInspectorPresented());
    }

    // The desktop's panels open in the folder they were last used in, each panel its own.
    void panelsOpenWhereTheyWereLastUsed() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* folder : {"imports", "shares"}) QVERIFY(QDir(dir.path()).mkpath(QString::fromLatin1(folder)));
        const QString imports = dir.filePath(QStringLiteral("imports"));
        const QString shares = dir.filePath(QStringLiteral("shares"));
        {
            QFile file(imports + QStringLiteral("/mine.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        WindowSettings settings(dir.filePath(QStringLiteral("window.ini")));
        FileDialogs::setPanelFolders(&settings);
        settings.setFolder(QStringLiteral("Import Configuration"), imports);

        // Answers each panel: notes the folder it opened in and chooses `file` there.
        QString openedIn;
        QString file;
        FileDialogs::setPanelRunner([&](QFileDialog& panel) -> std::optional<QString> {
            openedIn = panel.directory().absolutePath();
            return file;
        });
        auto answer = [&file](const QString& chosen) { file = chosen; };

        answer(imports + QStringLiteral("/mine.json"));
        auto chosen = FileDialogs::system().openFile(nullptr, QStringLiteral("Import Configuration"),
                                                     {QStringLiteral("Configuration (*.json *.zip)")});
        QCOMPARE(openedIn, imports);
        QCOMPARE(chosen, std::optional(imports + QStringLiteral("/mine.json")));

        // Share has not been used: wherever the desktop opens it; then it keeps its own folder.
        answer(shares + QStringLiteral("/layout.json"));
        chosen = FileDialogs::system().saveFile(nullptr, QStringLiteral("Share"), QStringLiteral("layout.json"),
                                                {QStringLiteral("JSON (*.json)")});
        QCOMPARE(chosen, std::optional(shares + QStringLiteral("/layout.json")));
        QCOMPARE(settings.folder(QStringLiteral("Share")), shares);
        QCOMPARE(settings.folder(QStringLiteral("Import Configuration")), imports);
        answer(shares + QStringLiteral("/again.json"));
        FileDialogs::system().saveFile(nullptr, QStringLiteral("Share"), QStringLiteral("again.json"),
                                       {QStringLiteral("JSON (*.json)")});
        QCOMPARE(openedIn, shares);
        FileDialogs::setPanelRunner(nullptr);
        FileDialogs::setPanelFolders(nullptr);
    }

    // The store's refusal shows one line of reason and the path; SQLite's list of problems sits
    // behind "Show Details...".
    void storeErrorShowsOneLineAndDetails() {
        QStringList problems;
        for (int page = 2; page < 102; ++page)
            problems << QStringLiteral("Tree %1 page %1 cell 0: invalid page number %2").arg(page).arg(page * 7);
        const QString path = QStringLiteral("/home/someone/.local/share/Keyquilt/configurations.sqlite");
        const StoreError damaged(StoreError::Kind::corrupt,
                                 "The configuration store \"" + path.toStdString() +
                                     "\" is damaged. It was left unchanged.",
                                 problems.join('\n').toStdString());
        std::unique_ptr<QMessageBox> alert(makeStoreErrorAlert(path, damaged));
        QCOMPARE(alert->text(), QStringLiteral("Keyquilt cannot open its configurations."));
        const QStringList lines = alert->informativeText().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].contains(path));
        QVERIFY(lines[0].contains(QStringLiteral("damaged")));
        QCOMPARE(alert->detailedText(), problems.join('\n'));
        bool detailsButton = false;
        for (QAbstractButton* button : alert->buttons())
            detailsButton |= button->text().contains(QStringLiteral("Show Details"));
        QVERIFY(detailsButton);

        // A reason that does not name the file gets the path on a line of its own; without
        // details there is no such button.
        const StoreError cannotOpen(StoreError::Kind::cannotOpen, "permission denied");
        alert.reset(makeStoreErrorAlert(path, cannotOpen));
        QCOMPARE(alert->informativeText(), QStringLiteral("permission denied\n") + path);
        QVERIFY(alert->detailedText().isEmpty());

        alert.reset(makeAlreadyRunningAlert(path));
        QCOMPARE(alert->text(), QStringLiteral("Keyquilt is already running."));
        QVERIFY(alert->informativeText().contains(path));
    }

    // Long names are cut short where the window shows them, and stored whole.
    void longNamesAreElided() {
        AppFixture f;
        const std::string longName = "Layout " + std::string(993, 'x');
        const auto ids = f.seed({longName});
        KeyquiltApp& app = f.start();
        f.clickRow(ids[0]);
        QVERIFY(app.window().windowTitle().size() <= 80);
        QVERIFY(app.window().windowTitle().startsWith(QStringLiteral("Layout xxx")));
        QVERIFY(app.window().windowTitle().endsWith(QChar(0x2026)));
        const QString tip = f.model().index(0, 0).data(Qt::ToolTipRole).toString();
        QVERIFY(tip.size() <= 300);
        QCOMPARE(f.model().index(0, 0).data(Qt::EditRole).toString().size(), qsizetype(longName.size()));

        app.libraryEditor().remove(ids[0]);
        const QString undo = f.windowAction(QKeySequence::Undo)->text();
        QVERIFY(undo.startsWith(QStringLiteral("Undo Delete \"Layout xxx")));
        QVERIFY(undo.size() < 60);
    }

    // The main window with its File menu open, for a person to look at.
    void screenshotWithTheFileMenuOpen() {
        AppFixture f;
        const auto ids = f.seed({"Colemak for work", "Dvorak (JIS)", "Onishi"});
        KeyquiltApp& app = f.start();
        app.window().resize(1100, 720);
        f.clickRow(ids[2]);
        activate(app.window());
        QMenu* menu = app.window().fileMenu();
        menu->popup(app.window().mapToGlobal(app.window().menuBar()->actionGeometry(menu->menuAction()).bottomLeft()));
        QTRY_VERIFY(menu->isVisible());
        QTest::qWait(300); // past the fade-in of the hosted views
        // The menu is a window of its own: paint it onto the window's picture where it shows.
        QImage shot = app.window().grab().toImage();
        QPainter painter(&shot);
        painter.drawPixmap(app.window().mapFromGlobal(menu->pos()), menu->grab());
        painter.end();
        QVERIFY(shot.save(QStringLiteral(KEYQUILT_BUILD_DIR "/keyquilt_file_menu.png")));
        menu->close();
    }
};

QTEST_MAIN(WindowUseTest)
#include "window_use_test.moc"
