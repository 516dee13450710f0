// A held key acts where a held key is meant to repeat (an arrow moves on, Backspace deletes
// characters in a text field) and once everywhere else; a press belongs to what took it, so no
// other window, alert or dialog acts on its repeats or its release; and a long press is judged by
// the time stamps of its press and release, from the keyboard or the pointer, also when the window
// was too busy to run its timer. Keys come as X11 sends them (XKeyboard), pointer presses through
// the window system; the run on the accessibility bus sends them all through Qt's AT-SPI bridge.

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QScopedValueRollback>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include "../../core/store/DamagedStores.h"
#include "../../core/store/FullDisk.h"
#include "../AppFixture.h"
#include "../ComboAndMacroSeed.h"
#include "../EditorWindow.h"
#include "../XKeyboard.h"
#include "app/ContentView.h"
#include "app/KeyquiltApp.h"
#include "app/MainWindow.h"
#include "app/exporting/ExportSheetView.h"
#include "app/exporting/ExportToKarabiner.h"
#include "app/library/ConfigurationListView.h"
#include "app/support/ApplicationSetUp.h"
#include "app/support/StoreOpening.h"
#include "model/actions/ComboCollection.h"
#include "model/actions/Macro.h"
#include "model/ChangeHub.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/WithModifier.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/PaletteTabs.h"
#include "model/document/Selections.h"
#include "platform/AppStyle.h"
#include "platform/FileDialogs.h"
#include "platform/KeyRepeats.h"
#include "../support/AccessibilityBus.h"
#include "../support/ScreenReader.h"
#include "../support/WindowSystemInput.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewModel.h"
#include "views/combos/ComboListView.h"
#include "views/macros/UserMacrosListView.h"
#include "views/palettes/PaletteSurface.h"

using namespace kq;
using namespace kq::test;

namespace {

// Every save panel opens in one folder, the test's own.
class OneFolder final : public PanelFolders {
public:
    explicit OneFolder(QString folder) : folder_(std::move(folder)) {}
    QString folder(const QString&) const override { return folder_; }
    void setFolder(const QString&, const QString&) override {}

private:
    QString folder_;
};

// How a key is held in a row.
enum class Held {
    xPairs,      // X11's repeats: releases and presses of one time stamp, unflagged, together
    xPairsApart, // the same, the halves of each 200 ms apart in a busy event loop
    flagged,     // repeats Qt flags itself, in release-press pairs
};

// `key` held on the window that has the keyboard, `repeats` times, as `how` says.
void holdKey(Qt::Key key, Held how, int repeats = 4) {
    XKeyboard keyboard;
    if (how != Held::flagged) return keyboard.hold(key, repeats, how == Held::xPairsApart ? 200 : 0);
    QWidget* top = QApplication::activeWindow();
    QVERIFY(top && top->windowHandle());
    QWindow* window = top->windowHandle();
    const quint32 code = XKeyboard::codeOf(key);
    const QString text = XKeyboard::textOf(key);
    windowSystemKey(window, QEvent::KeyPress, key, code, text, keyboard.now());
    XKeyboard::busy(660);
    for (int i = 0; i < repeats; ++i) {
        windowSystemKey(window, QEvent::KeyRelease, key, code, text, keyboard.now(), Delivery::now, true);
        windowSystemKey(window, QEvent::KeyPress, key, code, text, keyboard.now(), Delivery::now, true);
        XKeyboard::busy(40);
    }
    windowSystemKey(window, QEvent::KeyRelease, key, code, text, keyboard.now());
    XKeyboard::settleBridge();
}

QString halvesOf(const std::shared_ptr<ToDetail>& target) {
    return QStringLiteral("tap %1, hold %2")
        .arg(target->isCustomized_tap() ? QStringLiteral("set") : QStringLiteral("-"),
             target->isCustomized_hold() ? QStringLiteral("set") : QStringLiteral("-"));
}

} // namespace

class HeldKeysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorWindow> e;

    // The editor on `tab`, in an active window; on the accessibility bus with the bridge before
    // every filter, as when a screen reader is running.
    void open(SelectedTab tab) {
        e.reset();
        auto configuration = templateWithCombosAndMacros(tab);
        configuration->selections()->setToTab(ToTab::symbols);
        e = std::make_unique<EditorWindow>(configuration, QSize(1024, 700));
        e->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&e->window()));
        bridgeFirst();
        e->settle();
    }
    static void bridgeFirst() {
        if (onAccessibilityBus()) QVERIFY2(startAccessibilityBridge(), "no bridge on the accessibility bus");
    }
    // With the bridge on, its copies reached the application.
    static void bridgeCopied(int before) {
        if (onAccessibilityBus()) QVERIFY2(bridgeCopies() > before, "the bridge copied no key event");
    }

private slots:
    void init() { QApplication::setStyle(new AppStyle); }
    void cleanup() {
        e.reset();
        FileDialogs::setPanelFolders(nullptr);
    }

    // Held, Delete and Backspace remove one row of a list (a repeat reaches no row), Backspace
    // deletes characters in a text field, an arrow walks on, and Return acts once: X11's repeats
    // by their time stamps (together or apart), Return's by the key still down, Qt's by its flag.
    void heldKeysActWhereTheyRepeat_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("expected");
        const std::pair<const char*, Held> ways[] = {
            {"X11", Held::xPairs}, {"X11, apart", Held::xPairsApart}, {"flagged", Held::flagged}};
        for (const auto& [way, how] : ways) {
            const QByteArray by = QByteArray(" (") + way + ")";
            QTest::newRow("configurations, Delete" + by)
                << "configurations" << int(Qt::Key_Delete) << int(how) << "Three, Two";
            QTest::newRow("combos, Backspace" + by) << "combos" << int(Qt::Key_Backspace) << int(how) << "2 combos";
            QTest::newRow("macros, Delete" + by) << "macros" << int(Qt::Key_Delete) << int(how) << "2 macros";
            QTest::newRow("rename field, Backspace" + by)
                << "rename" << int(Qt::Key_Backspace) << int(how) << "renaming \"Key\"";
            QTest::newRow("palette, Right" + by) << "palette" << int(Qt::Key_Right) << int(how) << "ring on cell 5";
        }
        QTest::newRow("configurations, Return on the chosen row (X11)")
            << "return" << int(Qt::Key_Return) << int(Held::xPairs) << "renaming \"One\"";
        QTest::newRow("configurations, Return on the chosen row (X11, apart)")
            << "return" << int(Qt::Key_Return) << int(Held::xPairsApart) << "renaming \"One\"";
        // Return clicks a button as Space does, and acts once however it is held.
        QTest::newRow("Add Macro, Return (X11)")
            << "add macro" << int(Qt::Key_Return) << int(Held::xPairs) << "4 macros";
        QTest::newRow("Add Macro, Return (X11, apart)")
            << "add macro" << int(Qt::Key_Return) << int(Held::xPairsApart) << "4 macros";
    }
    void heldKeysActWhereTheyRepeat() {
        QFETCH(QString, where);
        QFETCH(int, key);
        QFETCH(int, how);
        QFETCH(QString, expected);
        AppFixture f;
        std::function<QString()> result;
        if (where == QLatin1String("configurations") || where == QLatin1String("rename") ||
            where == QLatin1String("return")) {
            const auto ids = f.seed({"One", "Two", "Three"});
            f.start();
            bridgeFirst();
            f.clickRow(ids.front());
            f.list().setFocus(Qt::TabFocusReason);
            f.settle();
            if (where == QLatin1String("rename")) {
                // F2, as AppFixture::renameChosen() presses it, past the bridge.
                QTest::keyClick(&f.list(), Qt::Key_F2);
                XKeyboard::settleBridge();
                f.settle();
                QPointer<QLineEdit> field = qobject_cast<QLineEdit*>(f.list().nameField());
                QVERIFY(field);
                field->setText(QStringLiteral("Keyboard"));
                field->end(false);
                result = [field] { return QStringLiteral("renaming \"%1\"").arg(field ? field->text() : QString()); };
            } else if (where == QLatin1String("return")) {
                result = [&f] {
                    auto* field = qobject_cast<QLineEdit*>(f.list().nameField());
                    return field && field->isVisible() ? QStringLiteral("renaming \"%1\"").arg(field->text())
                                                       : QStringLiteral("not renaming");
                };
            } else {
                result = [&f] { return f.rowNames().join(QStringLiteral(", ")); };
            }
        } else {
            const bool onMacros = where == QLatin1String("macros") || where == QLatin1String("add macro");
            open(where == QLatin1String("combos") ? SelectedTab::combo
                 : onMacros                       ? SelectedTab::macro
                                                  : SelectedTab::remap);
            if (where == QLatin1String("combos")) {
                QListView* rows = e->shown<ComboListView>()->listView();
                rows->setFocus(Qt::TabFocusReason);
                rows->setCurrentIndex(rows->model()->index(0, 0));
                result = [this] {
                    const auto list =
                        e->config().comboCollection()->comboArray(e->view().condition(), e->view().layer());
                    return QStringLiteral("%1 combos").arg(list->array().size());
                };
            } else if (where == QLatin1String("add macro")) {
                QPushButton* add = e->shown<UserMacrosListView>()->addButton();
                add->setFocus(Qt::TabFocusReason);
                result = [this] {
                    return QStringLiteral("%1 macros").arg(e->config().macroCollection()->collection().size());
                };
            } else if (where == QLatin1String("macros")) {
                QListView* rows = e->shown<UserMacrosListView>()->list();
                rows->setFocus(Qt::TabFocusReason);
                rows->setCurrentIndex(rows->model()->index(0, 0));
                result = [this] {
                    return QStringLiteral("%1 macros").arg(e->config().macroCollection()->collection().size());
                };
            } else {
                auto* surface = e->shown<PaletteSurface>();
                QVERIFY(surface);
                surface->setFocus(Qt::TabFocusReason);
                e->settle();
                QCOMPARE(surface->focusedCell(), std::optional<std::size_t>(0));
                result = [surface] {
                    return QStringLiteral("ring on cell %1")
                        .arg(surface->focusedCell() ? int(*surface->focusedCell()) : -1);
                };
            }
            e->settle();
        }
        const int copies = bridgeCopies();
        holdKey(Qt::Key(key), Held(how));
        AppFixture::settle();
        QCOMPARE(result(), expected);
        bridgeCopied(copies);
    }

    // Return held in the export sheet's name field exports once: its repeats reach not the save
    // panel that opens, whose name field Return would accept, so nothing is written before the
    // user has seen the panel.
    void heldReturnInTheExportSheetWritesNothing() {
        open(SelectedTab::remap);
        {
            // Something to export.
            ActionScope step("Key");
            e->targetOfQ()->applyTap(OutputAndDisplay(ToKeycode(ToKeycode::LetterKeys::x), "X", false, Layer::layer0),
                                     WithModifier());
        }
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        OneFolder panels(folder.path());
        FileDialogs::setPanelFolders(&panels);
        ExportServices services; // the desktop's own save panel
        ModelWatcher watcher;
        ExportSheetView sheet(ViewContext{e->f.app->viewModel(), watcher, FileDialogs::system()}, services);
        sheet.show();
        sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        sheet.nameField()->setFocus(Qt::TabFocusReason);
        e->settle();
        bridgeFirst();

        XKeyboard keyboard;
        // Once the panel has the keyboard: the key still held repeats into it, then is let go.
        bool panelShown = false;
        bool panelStayed = false;
        QTimer look;
        look.setInterval(10);
        connect(&look, &QTimer::timeout, this, [&] {
            QPointer<QFileDialog> panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!panel || !panel->isActiveWindow()) return;
            look.stop();
            panelShown = true;
            const int repeats = XKeyboard::repeatsIn(1500);
            for (int i = 0; i < repeats && panel && panel->isVisible(); ++i) {
                keyboard.repeat(Qt::Key_Return, keyboard.now());
                XKeyboard::busy(40);
            }
            panelStayed = panel && panel->isVisible();
            if (!panelStayed) return;
            keyboard.release(Qt::Key_Return, keyboard.now());
            XKeyboard::settleBridge();
            panelStayed = panel && panel->isVisible();
            if (panel) panel->reject();
        });
        look.start();
        keyboard.press(Qt::Key_Return, keyboard.now());
        XKeyboard::settleBridge();
        look.stop();
        QVERIFY(panelShown);
        QVERIFY(panelStayed);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }

    // An alert acts only on presses that begin while it is shown: Return pressed on the full
    // disk's "Try Again" and held while the disk is still full reaches not the alert that follows,
    // which stays until it is answered.
    void anAlertTakesNoPressMeantForTheOneBefore() {
        AppFixture f;
        const auto store = f.storePath();
        std::filesystem::create_directories(store.parent_path());
        writeFiveConfigurations(store);
        FullDisk disk(store.parent_path());
        disk.fill();
        // As the application does at its start, before any alert (keeping this test's own name).
        const QString name = QCoreApplication::applicationName();
        setUpApplication();
        QCoreApplication::setApplicationName(name);
        QApplication::setStyle(new AppStyle);
        bridgeFirst();

        XKeyboard keyboard;
        QStringList seen;
        bool pressed = false;
        bool looking = false;
        bool secondStayed = false;
        QPointer<QMessageBox> first;
        QTimer look;
        look.setInterval(10);
        connect(&look, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (looking || !box || !box->isActiveWindow() || box == first) return;
            const QScopedValueRollback<bool> busy(looking, true);
            seen << box->objectName();
            if (!pressed) {
                // "Try Again", the default: Return acts as it goes down and is held.
                pressed = true;
                first = box;
                keyboard.press(Qt::Key_Return, keyboard.now());
                return;
            }
            look.stop();
            const QPointer<QMessageBox> second = box;
            for (int i = 0; i < XKeyboard::repeatsIn(1500) && second && second->isVisible(); ++i) {
                keyboard.repeat(Qt::Key_Return, keyboard.now());
                XKeyboard::busy(40);
            }
            if (second && second->isVisible()) {
                keyboard.release(Qt::Key_Return, keyboard.now());
                XKeyboard::settleBridge();
            }
            secondStayed = second && second->isVisible();
            if (!second) return;
            for (QAbstractButton* button : second->buttons())
                if (button->objectName() == QLatin1String("quit")) button->click();
        });
        look.start();
        // A wrong alert (or none) fails the row in seconds: whatever alert is up then is answered
        // "Quit", which ends the start.
        bool timedOut = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, this, [&] {
            timedOut = true;
            look.stop();
            keyboard.release(Qt::Key_Return, keyboard.now());
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                    for (QAbstractButton* button : box->buttons())
                        if (button->objectName() == QLatin1String("quit")) button->click();
        });
        deadline.start(20000);
        const auto started = openStoreAtStart(store);
        look.stop();
        deadline.stop();
        QVERIFY2(!timedOut, qPrintable(QStringLiteral("alerts seen: ") + seen.join(QStringLiteral(", "))));
        QVERIFY(!started);
        QCOMPARE(seen, (QStringList{QStringLiteral("storeDiskFullAlert"), QStringLiteral("storeDiskFullAlert")}));
        QVERIFY(secondStayed);
    }

    // A long press is judged by the time stamps of its press and release: a press that a busy
    // window takes up 400 ms late, released 600 ms after it by its time stamp, is a long press by
    // the pointer as by the keyboard, though the timer that tells it early never ran; released
    // 300 ms after it, a tap. On a key's palette and on a macro cell, which share the surface.
    void aLongPressBehindABusyWindow_data() {
        QTest::addColumn<bool>("macros");
        QTest::addColumn<bool>("pointer");
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<QString>("f1");
        for (const bool macros : {false, true})
            for (const bool pointer : {true, false}) {
                const QByteArray name = QByteArray(macros ? "macro cell, " : "key, ") + (pointer ? "pointer" : "Space");
                QTest::newRow(name + ", held 600 ms") << macros << pointer << 600 << "tap -, hold set";
                QTest::newRow(name + ", held 300 ms") << macros << pointer << 300 << "tap set, hold -";
            }
        // The long-press time itself is long enough; a millisecond less is not.
        for (const bool pointer : {true, false}) {
            const QByteArray name = pointer ? "key, pointer" : "key, Space";
            QTest::newRow(name + ", held 500 ms") << false << pointer << 500 << "tap -, hold set";
            QTest::newRow(name + ", held 499 ms") << false << pointer << 499 << "tap set, hold -";
        }
    }
    void aLongPressBehindABusyWindow() {
        QFETCH(bool, macros);
        QFETCH(bool, pointer);
        QFETCH(int, heldMs);
        QFETCH(QString, f1);
        const auto key = f1OnAFocusedPalette(macros);
        QVERIFY(key);
        auto* surface = e->shown<PaletteSurface>();

        // Both queued while the window is busy, then taken up in one turn of the event loop.
        XKeyboard keyboard;
        const quint64 at = keyboard.now();
        QWindow* window = e->window().windowHandle();
        if (pointer) {
            const QPointF cell = surface->mapTo(&e->window(), surface->cellFrame(0).center());
            windowSystemMouse(window, QEvent::MouseButtonPress, cell, Qt::LeftButton, Qt::LeftButton, at,
                              Delivery::queued);
            windowSystemMouse(window, QEvent::MouseButtonRelease, cell, Qt::NoButton, Qt::LeftButton,
                              at + quint64(heldMs), Delivery::queued);
        } else {
            keyboard.press(Qt::Key_Space, at, Delivery::queued);
            keyboard.release(Qt::Key_Space, at + quint64(heldMs), Delivery::queued);
        }
        QThread::msleep(400);
        QVERIFY(windowSystemEventsQueued() >= 2);
        QCoreApplication::processEvents();
        XKeyboard::settleBridge();
        e->settle();
        QCOMPARE(halvesOf(key->toDetail(e->view().condition(), e->view().layer())), f1);
    }

    // A long press outlasts a stalled window however long the stall: Space on a key's palette, or
    // Return on a macro cell, held 1.5 s or 3 s while the window's loop is blocked (X11's repeats
    // all queued behind it, some hundred events) sets the hold half once, and the selection stays.
    // With a screen reader, whether it started before Keyquilt (this application's filter before
    // the accessibility bridge) or after (the bridge before it).
    void aLongPressOutlastsAStalledWindow_data() {
        QTest::addColumn<bool>("macros");
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<bool>("bridgeFirst");
        for (const bool bridge : {true, false})
            for (const int held : {1500, 3000})
                for (const bool macros : {false, true})
                    QTest::addRow("%s, held %d ms, %s", macros ? "Return on a macro cell" : "Space on a key", held,
                                  bridge ? "reader started after" : "reader started before")
                        << macros << held << bridge;
    }
    void aLongPressOutlastsAStalledWindow() {
        QFETCH(bool, macros);
        QFETCH(int, heldMs);
        QFETCH(bool, bridgeFirst);
        const auto key = f1OnAFocusedPalette(macros);
        QVERIFY(key);
        // A reader started before Keyquilt: the application's filter was installed after it.
        if (!bridgeFirst) keepKeyRepeatsFirst();
        const int steps = e->history().count();
        const int copies = bridgeCopies();
        const Qt::Key held = macros ? Qt::Key_Return : Qt::Key_Space;
        XKeyboard keyboard;
        const quint64 at = keyboard.now();
        keyboard.press(held, at, Delivery::queued);
        const int repeats = XKeyboard::repeatsIn(heldMs);
        for (int i = 0; i < repeats; ++i) keyboard.repeat(held, at + 660 + quint64(i) * 40, Delivery::queued);
        keyboard.release(held, at + quint64(heldMs), Delivery::queued);
        QVERIFY(windowSystemEventsQueued() >= 2 * repeats + 2);
        QThread::msleep(200);
        QCoreApplication::processEvents();
        XKeyboard::settleBridge();
        e->settle();
        bridgeCopied(copies);
        QCOMPARE(halvesOf(key->toDetail(e->view().condition(), e->view().layer())), QStringLiteral("tap -, hold set"));
        QCOMPARE(e->view().keyboardKey(), key);
        QCOMPARE(e->history().count() - steps, 1);
    }

    // A window's command held acts once, however X11 repeats its key (the halves of each repeat
    // together, or 200 ms apart in a busy window): New Window, Close Window, Quit, New
    // Configuration, Import and Export. Undo repeats, as in other editors, each step it takes back
    // heard.
    void heldShortcutsActOnce_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("expected");
        const int ctrl = int(Qt::ControlModifier);
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        for (const int gap : {0, 200}) {
            const QByteArray apart = " (" + QByteArray::number(gap) + " ms apart)";
            QTest::newRow("New Window" + apart) << "newWindow" << int(Qt::Key_N) << ctrlShift << gap << "2 windows";
            QTest::newRow("Close Window" + apart) << "closeWindow" << int(Qt::Key_W) << ctrl << gap << "2 windows";
            QTest::newRow("Quit" + apart) << "quit" << int(Qt::Key_Q) << ctrl << gap << "asked 1 time";
            QTest::newRow("New Configuration" + apart)
                << "newConfiguration" << int(Qt::Key_N) << ctrl << gap << "asked 1 time";
            QTest::newRow("Import" + apart) << "import" << int(Qt::Key_O) << ctrl << gap << "asked 1 time";
            QTest::newRow("Export" + apart) << "export" << int(Qt::Key_E) << ctrl << gap << "asked 1 time";
        }
        QTest::newRow("Undo") << "undo" << int(Qt::Key_Z) << ctrl << 0 << "undid 6, heard 6";
    }
    void heldShortcutsActOnce() {
        QFETCH(QString, command);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, gap);
        QFETCH(QString, expected);
        open(SelectedTab::remap);
        KeyquiltApp& app = *e->f.app;
        if (command == QLatin1String("closeWindow")) {
            for (int i = 0; i < 2; ++i) app.newWindow();
            QCOMPARE(app.windows().size(), std::size_t(3));
            // As a window manager does: a window that closes hands the keyboard to another.
            for (MainWindow* window : app.windows())
                connect(window, &MainWindow::closing, this, [&app, window] {
                    for (MainWindow* other : app.windows())
                        if (other != window && other->isVisible()) return other->activateWindow();
                });
            app.windows().back()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(app.windows().back()));
        }
        bridgeFirst();
        std::function<QString()> result = [&app] { return QStringLiteral("%1 windows").arg(app.windows().size()); };
        std::unique_ptr<QSignalSpy> asked;
        QAction* action = nullptr;
        if (command == QLatin1String("quit")) action = app.quitAction();
        else if (command == QLatin1String("newConfiguration") || command == QLatin1String("import") ||
                 command == QLatin1String("export"))
            action = e->window().findChild<QAction*>(command);
        if (action) {
            // Counted, not done: what each command opens is another test's.
            QVERIFY(action->isEnabled());
            action->disconnect(SIGNAL(triggered(bool)));
            asked = std::make_unique<QSignalSpy>(action, &QAction::triggered);
            result = [&asked] { return QStringLiteral("asked %1 time").arg(asked->count()); };
        }
        ScreenReader reader;
        int before = 0;
        if (command == QLatin1String("undo")) {
            // Eight steps to take back.
            for (int i = 0; i < 8; ++i) {
                ActionScope step("Key");
                const bool x = i % 2 == 0;
                e->targetOfQ()->applyTap(
                    OutputAndDisplay(ToKeycode(x ? ToKeycode::LetterKeys::x : ToKeycode::LetterKeys::y), x ? "X" : "Y",
                                     false, Layer::layer0),
                    WithModifier());
            }
            before = e->history().index();
            reader.clear();
            result = [this, &before, &reader] {
                int heard = 0;
                for (const Heard& told : reader.heard())
                    if (told.type == QAccessible::DescriptionChanged && told.description == QLatin1String("Undo Key"))
                        ++heard;
                return QStringLiteral("undid %1, heard %2").arg(before - e->history().index()).arg(heard);
            };
        }
        XKeyboard keyboard;
        keyboard.holdModifiers(Qt::KeyboardModifiers(modifiers));
        // Undo held for the first repeat and five more.
        keyboard.hold(Qt::Key(key), command == QLatin1String("undo") ? 5 : 12, gap);
        AppFixture::settle();
        QTRY_COMPARE(result(), expected);
    }

    // A held key's repeats reach only the control that took its press: Backspace held in one text
    // field deletes there, and not in the field the keyboard moves to while it is still held.
    void repeatsStayWithTheControlThatTookThePress() {
        markKeyRepeats();
        QWidget window;
        auto* first = new QLineEdit(QStringLiteral("abcdefghij"), &window);
        auto* second = new QLineEdit(QStringLiteral("klmnopqrst"), &window);
        first->setObjectName("first");
        second->setObjectName("second");
        second->move(0, 40);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus(Qt::TabFocusReason);
        first->end(false);
        QTRY_VERIFY(first->hasFocus());
        bridgeFirst();
        XKeyboard keyboard;
        keyboard.press(Qt::Key_Backspace, keyboard.now());
        XKeyboard::busy(660);
        for (int i = 0; i < 6; ++i) {
            if (i == 3) {
                second->setFocus(Qt::OtherFocusReason);
                second->end(false);
                QTRY_VERIFY(second->hasFocus());
            }
            keyboard.repeat(Qt::Key_Backspace, keyboard.now());
            XKeyboard::busy(40);
        }
        keyboard.release(Qt::Key_Backspace, keyboard.now());
        XKeyboard::settleBridge();
        AppFixture::settle();
        QCOMPARE(first->text(), QStringLiteral("abcdef"));
        QCOMPARE(second->text(), QStringLiteral("klmnopqrst"));
    }

    // Return held in a text field acts once: it is no key a field types again.
    void returnHeldInATextFieldActsOnce() {
        markKeyRepeats();
        QWidget window;
        auto* field = new QLineEdit(QStringLiteral("name"), &window);
        QSignalSpy returned(field, &QLineEdit::returnPressed);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());
        bridgeFirst();
        XKeyboard().hold(Qt::Key_Return, 6, 0);
        AppFixture::settle();
        QCOMPARE(returned.count(), 1);
    }

private:
    // F1 selected in the remap tab, and the keyboard on the first cell of the shown palette (a
    // macro palette's, with `macros`); null when it could not be done.
    std::shared_ptr<KeyboardKey> f1OnAFocusedPalette(bool macros) {
        open(SelectedTab::remap);
        if (macros) {
            e->view().setCustomOrMacroTab(CustomOrMacroTab::macro);
            e->view().setMacroTab(MacroTab::userMacro);
            e->settle();
        }
        std::shared_ptr<KeyboardKey> key;
        for (const auto& k : e->config().keymap()->enabledKeysWithoutSpacers())
            if (k->fromDetail() && k->fromDetail()->display() == "F1") key = k;
        if (!key) return nullptr;
        e->view().setKeyboardKey(key);
        return e->focusFirstPaletteCell() ? key : nullptr;
    }
};

QTEST_MAIN(HeldKeysTest)
#include "held_keys_test.moc"
