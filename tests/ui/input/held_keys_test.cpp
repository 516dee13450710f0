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
#include "../support/AccessibilityBus.h"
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
        const auto started = openStoreAtStart(store);
        look.stop();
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
    }
    void aLongPressBehindABusyWindow() {
        QFETCH(bool, macros);
        QFETCH(bool, pointer);
        QFETCH(int, heldMs);
        QFETCH(QString, f1);
        open(SelectedTab::remap);
        if (macros) {
            e->view().setCustomOrMacroTab(CustomOrMacroTab::macro);
            e->view().setMacroTab(MacroTab::userMacro);
            e->settle();
        }
        std::shared_ptr<KeyboardKey> key;
        for (const auto& k : e->config().keymap()->enabledKeysWithoutSpacers())
            if (k->fromDetail() && k->fromDetail()->display() == "F1") key = k;
        QVERIFY(key);
        e->view().setKeyboardKey(key);
        e->settle();
        auto* surface = e->shown<PaletteSurface>();
        QVERIFY(surface);
        surface->setFocus(Qt::TabFocusReason);
        e->settle();
        QCOMPARE(surface->focusedCell(), std::optional<std::size_t>(0));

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
};

QTEST_MAIN(HeldKeysTest)
#include "held_keys_test.moc"
