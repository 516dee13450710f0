// Whatever the mouse does, the keyboard does, and the focus stays where the user looks: a held key
// on a palette or macro cell (its repeats sent as the window system sends them), the cells' menu,
// the inspector's keycaps, the menu bar, a tab switch, Tab past a list and a rename in it, the
// rings after a right press and after a menu's action, and a palette's scroll as the focus leaves.
// Keys go to the window, which hands them to the focused widget as it does for a person.

#include <QAbstractItemView>
#include <QAccessible>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QToolTip>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "ComboAndMacroSeed.h"
#include "EditorWindow.h"
#include "XKeyboard.h"
#include "support/AccessibilityBus.h"
#include "UserPointer.h"
#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "app/SidebarColumn.h"
#include "model/ChangeHub.h"
#include "model/actions/Combo.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/ComboCollection.h"
#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "model/actions/ToDetail_multi.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/document/DeviceRows.h"
#include "model/document/Devices.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Rows.h"
#include "model/document/PaletteTabs.h"
#include "model/document/Selections.h"
#include "platform/AppStyle.h"
#include "recorder/qt/KeyboardMonitor.h"
#include "store/ConfigurationFileCoding.h"
#include "viewstate/ViewModel.h"
#include "views/canvas/KeyboardFocus.h"
#include "views/canvas/KeytopDetails.h"
#include "views/canvas/LayerSelectorView.h"
#include "views/canvas/RowsAddButtonView.h"
#include "views/canvas/core/SelectorTexts.h"
#include "views/combos/ComboListView.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"
#include "views/macros/UserMacrosListView.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/PaletteSurface.h"
#include "views/sidebar/MultiTapStepView.h"
#include "views/sidebar/SidebarView_Build.h"
#include "views/sidebar/SidebarView_Combo.h"
#include "views/sidebar/SidebarView_Macro.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/HoverButtons.h"

using namespace kq;
using namespace kq::test;

namespace {

QString sourceOf(const std::shared_ptr<KeyboardKey>& key) {
    return key && key->fromDetail() ? QString::fromStdString(key->fromDetail()->display()) : QString();
}

// The template keyboard with its combos and macros (m0 plays B, C and D), the symbols palette shown.
std::shared_ptr<Configuration> seeded(SelectedTab tab) {
    auto configuration = templateWithCombosAndMacros(tab);
    configuration->selections()->setToTab(ToTab::symbols);
    return configuration;
}

// A key as the window system delivers it: to the window on top (a menu's, else the editor's),
// which hands it to its focus widget, shortcuts first.
void windowKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers = {}, bool repeat = false) {
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* top = popup ? popup : QApplication::activeWindow();
    QVERIFY2(top && top->windowHandle(), "no window has the keyboard");
    QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    // A letter types itself.
    if (key >= Qt::Key_A && key <= Qt::Key_Z && !(modifiers & ~Qt::ShiftModifier))
        text = QChar((modifiers & Qt::ShiftModifier) ? int(key) : int(key) - int(Qt::Key_A) + 'a');
    qt_handleKeyEvent(top->windowHandle(), type, key, modifiers, text, repeat);
    QCoreApplication::processEvents();
}

void windowClick(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    windowKey(QEvent::KeyPress, key, modifiers);
    windowKey(QEvent::KeyRelease, key, modifiers);
}

// What the drawn keyboard's ring is on (and whether it shows): a key's legend, or an add strip's
// place.
QString ringOn(const KeyboardFocus& focus) {
    QString on = QStringLiteral("nothing");
    if (const KeyboardKeyView* cell = focus.focusedCell()) {
        on = sourceOf(cell->keyboardKey());
    } else if (const QWidget* target = focus.focusedTarget()) {
        const auto* adds = qobject_cast<const RowsAddButtonView*>(target->parentWidget());
        const auto strip = adds ? adds->stripOf(target) : std::nullopt;
        if (strip && strip->kind == AddStrip::Kind::beforeKey)
            on = QStringLiteral("add before ") +
                 sourceOf(adds->rows()->orderedKeys(strip->row)[std::size_t(strip->position)]);
        else if (strip) on = QStringLiteral("add at the end");
    }
    return focus.showsRing() ? on : on + QStringLiteral(" (unseen)");
}

// Whether an item view shows an editor other than `renameField`: one of Qt's own, opened by the
// view's edit triggers (a key typed, Space, a click on the chosen row) instead of by a rename.
bool showsAnotherEditor(const QAbstractItemView* list, const QWidget* renameField) {
    for (const QWidget* child : list->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != renameField && child->isVisible() && qobject_cast<const QLineEdit*>(child)) return true;
    return false;
}

// How a key is pressed in a row of the long-press table.
enum class Press {
    brief,           // down and up at once
    held,            // held past the long-press time; repeats flagged as such, in release-press pairs
    heldOnX11,       // the same, the repeats as X11 sends them (XKeyboard)
    repeatsSoon,     // on a keyboard that repeats sooner than the long-press time (X11), let go before it
    repeatsSoonHeld, // the same, held past the long-press time
};

// Holds Space on the focused widget as `how` says; on X11 the halves of each repeat come `gapMs`
// apart, the event loop busy in between.
void pressSpace(Press how, int gapMs) {
    switch (how) {
    case Press::brief: windowClick(Qt::Key_Space); break;
    case Press::held:
        windowKey(QEvent::KeyPress, Qt::Key_Space);
        QTest::qWait(650);
        for (int i = 0; i < 4; ++i) {
            windowKey(QEvent::KeyRelease, Qt::Key_Space, {}, true);
            windowKey(QEvent::KeyPress, Qt::Key_Space, {}, true);
            QTest::qWait(40);
        }
        windowKey(QEvent::KeyRelease, Qt::Key_Space);
        break;
    case Press::heldOnX11: XKeyboard().hold(Qt::Key_Space, 4, gapMs); break;
    // First repeated after 120 ms, then every 40 ms: let go after one repeat, or once well past
    // the long-press time.
    case Press::repeatsSoon: XKeyboard().hold(Qt::Key_Space, 1, gapMs, 120); break;
    case Press::repeatsSoonHeld: XKeyboard().hold(Qt::Key_Space, 1 + 600 / (gapMs + 40), gapMs, 120); break;
    }
    XKeyboard::settleBridge();
    AppFixture::settle();
}

// The menu that opens while `open` runs: its texts, disabled items marked; `choose` is chosen in it.
QStringList withMenu(const std::function<void()>& open, const QString& choose = {}) {
    return menuWhile(open, choose, true);
}

} // namespace

class KeyboardParityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorWindow> e;

    // The editor on `tab`, in an active window at the smallest size, the inspector shown.
    void open(SelectedTab tab) {
        e.reset();
        e = std::make_unique<EditorWindow>(seeded(tab), QSize(1024, 700));
        e->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&e->window()));
        if (!e->f.content().toggleInspectorAction()->isChecked()) e->f.content().toggleInspectorAction()->trigger();
        // On the accessibility bus: a screen reader running, the bridge before every filter.
        if (onAccessibilityBus()) QVERIFY2(startAccessibilityBridge(), "no bridge on the accessibility bus");
        e->settle();
    }
    // With the bridge on, its copies reached the application.
    static void bridgeCopied(int before) {
        if (onAccessibilityBus()) QVERIFY2(bridgeCopies() > before, "the bridge copied no key event");
    }
    Configuration& config() { return e->config(); }
    Selections& selections() { return *config().selections(); }
    std::shared_ptr<KeyboardKey> key(const QString& legend) {
        for (const auto& k : config().keymap()->enabledKeysWithoutSpacers())
            if (sourceOf(k) == legend) return k;
        return nullptr;
    }
    std::shared_ptr<ToDetail> targetOf(const QString& legend) {
        return key(legend)->toDetail(selections().condition(), selections().layer());
    }
    QString macroName(const std::string& id) {
        for (const auto& macro : config().macroCollection()->collection())
            if (macro->id().text() == id) return QString::fromStdString(macro->name());
        return QStringLiteral("?");
    }
    // A target's halves: "tap [, hold -, tap/hold off".
    QString halves(const QString& legend) {
        const auto target = targetOf(legend);
        auto half = [&](bool customized, bool macro, const std::string& macroId, const auto& output) {
            if (!customized) return QStringLiteral("-");
            if (macro) return macroName(macroId);
            return QString::fromStdString(output->display());
        };
        return QStringLiteral("tap %1, hold %2, tap/hold %3")
            .arg(half(target->isCustomized_tap(), target->isMacro_tap(), target->macro_id_tap(),
                      target->outputAndDisplay_tap()),
                 half(target->isCustomized_hold(), target->isMacro_hold(), target->macro_id_hold(),
                      target->outputAndDisplay_hold()),
                 target->isTapHoldEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
    }
    QString selectedKey() {
        return config().isKeyboardKeySelected() ? sourceOf(selections().keyboardKey()) : QString();
    }
    int undoSteps() { return e->history().count(); }

    // F1 selected by the keyboard, then the focus on the shown palette's first cell by Tab; null
    // where that did not come about. Each waits for what it needs: on the accessibility bus the
    // keys reach the window only as the bridge hands them back, maybe after the focus has moved.
    PaletteSurface* paletteWithF1Selected() {
        auto* canvas = e->shown<AllDeviceView>();
        canvas->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([canvas] { return canvas->hasFocus(); })) return nullptr;
        windowClick(Qt::Key_Right);
        windowClick(Qt::Key_Space);
        XKeyboard::settleBridge();
        if (!QTest::qWaitFor([this] { return selectedKey() == QStringLiteral("F1"); })) return nullptr;
        return e->focusFirstPaletteCell();
    }

private slots:
    void init() { QApplication::setStyle(new AppStyle); }
    void cleanup() { e.reset(); }

    // Space held on a palette cell or a macro cell for the long-press time sets the hold half of
    // the selected key and switches tap/hold on, once, and the selection stays; a brief press
    // taps it, on its release, and the selection walks on. Repeats never act again.
    void heldSpaceIsALongPress_data() {
        QTest::addColumn<bool>("macros");
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("f1");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("steps");
        // The symbols palette begins "[", the macro palette "m0". On X11 the halves of a repeat
        // come together, or 200 ms apart in a busy event loop.
        QTest::newRow("key, brief") << false << int(Press::brief) << 0 << "tap [, hold -, tap/hold off"
                                    << "F2" << 1;
        QTest::newRow("key, held") << false << int(Press::held) << 0 << "tap -, hold [, tap/hold on"
                                   << "F1" << 1;
        for (const int gap : {0, 200}) {
            const QByteArray apart = " (" + QByteArray::number(gap) + " ms apart)";
            QTest::newRow("key, held on X11" + apart)
                << false << int(Press::heldOnX11) << gap << "tap -, hold [, tap/hold on"
                << "F1" << 1;
            // Let go well before the long-press time, also on a loaded machine.
            QTest::newRow("key, repeats before the time, let go (" + QByteArray::number(gap / 2) + " ms apart)")
                << false << int(Press::repeatsSoon) << gap / 2 << "tap [, hold -, tap/hold off"
                << "F2" << 1;
            QTest::newRow("key, repeats before the time, held" + apart)
                << false << int(Press::repeatsSoonHeld) << gap << "tap -, hold [, tap/hold on"
                << "F1" << 1;
            QTest::newRow("macro, held on X11" + apart)
                << true << int(Press::heldOnX11) << gap << "tap -, hold m0, tap/hold on"
                << "F1" << 1;
        }
        QTest::newRow("macro, brief") << true << int(Press::brief) << 0 << "tap m0, hold -, tap/hold off"
                                      << "F2" << 1;
        QTest::newRow("macro, held") << true << int(Press::held) << 0 << "tap -, hold m0, tap/hold on"
                                     << "F1" << 1;
    }
    void heldSpaceIsALongPress() {
        QFETCH(bool, macros);
        QFETCH(int, how);
        QFETCH(int, gap);
        QFETCH(QString, f1);
        QFETCH(QString, selected);
        QFETCH(int, steps);
        open(SelectedTab::remap);
        if (macros) {
            selections().setCustomOrMacroTab(CustomOrMacroTab::macro);
            selections().setMacroTab(MacroTab::userMacro);
            e->settle();
        }
        PaletteSurface* surface = paletteWithF1Selected();
        QVERIFY(surface && surface->hasFocus());
        QCOMPARE(surface->focusedCell(), std::optional<std::size_t>(0));
        const int before = undoSteps();
        const int copies = bridgeCopies();
        pressSpace(Press(how), gap);
        bridgeCopied(copies);
        QCOMPARE(halves(QStringLiteral("F1")), f1);
        QCOMPARE(selectedKey(), selected);
        // Nothing else was assigned, and it was one step.
        QCOMPARE(halves(QStringLiteral("F2")), QStringLiteral("tap -, hold -, tap/hold off"));
        QCOMPARE(halves(QStringLiteral("F3")), QStringLiteral("tap -, hold -, tap/hold off"));
        QCOMPARE(undoSteps() - before, steps);
        QVERIFY(surface->hasFocus());
    }

    // Space or Return held on any control acts once, as one step (or none, where it only chooses),
    // though X11 sends its repeats as releases and presses that Qt leaves unflagged, the halves of
    // each together (held 1.5 s) or 200 ms apart in a busy event loop.
    void heldKeysActOnce_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("expected");
        for (const int gap : {0, 200}) {
            const QByteArray apart = " (" + QByteArray::number(gap) + " ms apart)";
            QTest::newRow("a key of the drawn keyboard, into a combo" + apart)
                << "combo key" << int(Qt::Key_Space) << gap << "F1 in the combo, 1 step";
            QTest::newRow("Add Combo" + apart) << "add combo" << int(Qt::Key_Space) << gap << "4 combos, 1 step";
            QTest::newRow("the macro list's Add" + apart)
                << "add macro" << int(Qt::Key_Space) << gap << "user Macro m0 m1 m2, 1 step";
            QTest::newRow("a step editor's insert" + apart)
                << "insert" << int(Qt::Key_Space) << gap << "B a C D, 1 step";
            QTest::newRow("an add strip" + apart) << "strip" << int(Qt::Key_Return) << gap << "escape A F1 F2, 1 step";
            QTest::newRow("a multi-tap step's half" + apart)
                << "step" << int(Qt::Key_Return) << gap << "hold chosen, changes: 1, 0 steps";
            QTest::newRow("the configuration list's Sample" + apart)
                << "sample" << int(Qt::Key_Space) << gap << "Sample, changes: 1, 0 steps";
        }
    }
    void heldKeysActOnce() {
        QFETCH(QString, control);
        QFETCH(int, held);
        QFETCH(int, gap);
        QFETCH(QString, expected);
        open(control == QStringLiteral("strip") ? SelectedTab::deviceEdit
             : control == QStringLiteral("combo key") || control == QStringLiteral("add combo") ? SelectedTab::combo
             : control == QStringLiteral("step") || control == QStringLiteral("sample")         ? SelectedTab::remap
                                                                                                : SelectedTab::macro);
        std::function<QString()> result;
        // A control that a second press would undo (a choice, an open group) counts its changes.
        std::unique_ptr<QSignalSpy> changes;
        if (control == QStringLiteral("combo key")) {
            auto* canvas = e->shown<AllDeviceView>();
            canvas->setFocus(Qt::TabFocusReason);
            e->settle();
            windowClick(Qt::Key_Right); // F1
            result = [this] {
                const auto f1 = this->key(QStringLiteral("F1"));
                for (const CustomUUID& pressed : selections().combo()->simultaneouses())
                    if (f1->hasID(pressed.id)) return QStringLiteral("F1 in the combo");
                return QStringLiteral("F1 not in the combo");
            };
        } else if (control == QStringLiteral("add combo")) {
            auto* add = e->shown<ComboListView>()->addButton();
            add->setFocus(Qt::TabFocusReason);
            e->settle();
            result = [this] {
                const auto list =
                    config().comboCollection()->comboArray(selections().condition(), selections().layer());
                return QStringLiteral("%1 combos").arg(list->array().size());
            };
        } else if (control == QStringLiteral("insert")) {
            auto* steps = e->shown<SelectedMacro_ToDetail_macrosView>();
            steps->setFocus(Qt::TabFocusReason);
            e->settle();
            windowClick(Qt::Key_Right); // the insert between B and C
            result = [this] {
                QStringList labels;
                for (const auto& step : selections().macro()->toDetailCollection()->collection())
                    labels << QString::fromStdString(step->outputAndDisplay()->display());
                return labels.join(QLatin1Char(' '));
            };
        } else if (control == QStringLiteral("strip")) {
            auto* canvas = e->shown<AllDeviceView>();
            canvas->setFocus(Qt::TabFocusReason);
            e->settle();
            windowClick(Qt::Key_Right); // the strip before F1
            result = [this] {
                const auto first =
                    config().keymap()->deviceRows(Devices::main)->mainRows()->orderedKeys(RowIndex::row1);
                QStringList legends;
                for (std::size_t i = 0; i < 4 && i < first.size(); ++i) legends << sourceOf(first[i]);
                return legends.join(QLatin1Char(' '));
            };
        } else if (control == QStringLiteral("step")) {
            // Space and Return choose a step's half and give it back: a repeat would take it back.
            selections().setKeyboardKey(key(QStringLiteral("F1")));
            const auto target = targetOf(QStringLiteral("F1"));
            {
                const RecordingPause quiet;
                target->setIsTapHoldEnabled(true);
                target->setTapHoldType(TapHoldType::duration);
                target->setIsMultiTapHoldEnabled(true);
                target->multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
            }
            e->settle();
            auto* remap = e->shown<SidebarView_Remap>();
            remap->multiActionGroup()->setExpanded(true);
            e->settle();
            KeytopView_ToDetail_multi* half = nullptr;
            for (auto* keycap : remap->findChildren<KeytopView_ToDetail_multi*>())
                if (keycap->isVisible() && keycap->half() == TapOrHold::hold) half = keycap;
            QVERIFY(half);
            half->setFocus(Qt::TabFocusReason);
            e->settle();
            changes = std::make_unique<QSignalSpy>(&e->f.app->viewModel(), &ViewModel::chosenStepChanged);
            result = [half, &changes] {
                return (half->isChosen() ? QStringLiteral("hold chosen, changes: %1")
                                         : QStringLiteral("hold not chosen, changes: %1"))
                    .arg(changes->count());
            };
        } else if (control == QStringLiteral("sample")) {
            // Space opens and closes the "Sample" group: a repeat would close it again.
            ConfigurationListView& list = e->f.list();
            const QModelIndex header = e->f.model().sampleHeaderIndex();
            QVERIFY(!list.isExpanded(header));
            list.setCurrentIndex(header);
            list.setFocus(Qt::TabFocusReason);
            e->settle();
            changes = std::make_unique<QSignalSpy>(&list, &QTreeView::expanded);
            auto closed = std::make_shared<QSignalSpy>(&list, &QTreeView::collapsed);
            result = [&changes, closed] {
                return QStringLiteral("Sample, changes: %1").arg(changes->count() + closed->count());
            };
        } else {
            auto* add = e->shown<UserMacrosListView>()->addButton();
            add->setFocus(Qt::TabFocusReason);
            e->settle();
            result = [this] {
                QStringList names;
                for (const auto& macro : config().macroCollection()->collection())
                    names << QString::fromStdString(macro->name());
                return names.join(QLatin1Char(' '));
            };
        }
        const int before = undoSteps();
        const int copies = bridgeCopies();
        // Held 1.5 s; in a busy event loop four repeats.
        XKeyboard().hold(Qt::Key(held), gap == 0 ? XKeyboard::repeatsIn(1500) : 4, gap);
        e->settle();
        bridgeCopied(copies);
        const int steps = undoSteps() - before;
        QCOMPARE(result() + QStringLiteral(", %1 step%2").arg(steps).arg(steps == 1 ? "" : "s"), expected);
    }

    // "Record Key" chosen in a key's menu with a held Return: the recording waits for a key of its
    // own, whatever the Return's repeats, and Escape then ends it with nothing recorded and no
    // step. Where a double-click started it, Escape is recorded: the way to record Escape itself.
    void recordKeyFromTheMenuEndsOnEscape_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("where");
        QTest::newRow("remap: a drawn key") << int(SelectedTab::remap) << "key";
        QTest::newRow("deviceEdit: a drawn key") << int(SelectedTab::deviceEdit) << "key";
        QTest::newRow("deviceEdit: the source keycap") << int(SelectedTab::deviceEdit) << "source";
        QTest::newRow("remap: the Tap keycap") << int(SelectedTab::remap) << "tap";
        QTest::newRow("remap: a multi-tap step's Tap") << int(SelectedTab::remap) << "step";
        QTest::newRow("combo: a combo row") << int(SelectedTab::combo) << "combo";
    }
    void recordKeyFromTheMenuEndsOnEscape() {
        QFETCH(int, tab);
        QFETCH(QString, where);
        open(SelectedTab(tab));
        const auto f1 = key(QStringLiteral("F1"));
        KeyboardMonitor& monitor = *e->f.app->viewModel().keyboardMonitor();
        // All that a recording may write: the configuration as a file holds it (the selection too).
        auto written = [this] { return QString::fromStdString(encodeConfigurationFile(config()).bytes); };
        QWidget* focus = nullptr;
        if (where == QStringLiteral("key")) {
            auto* canvas = e->shown<AllDeviceView>();
            canvas->setFocus(Qt::TabFocusReason);
            e->settle();
            auto* ring = canvas->findChild<KeyboardFocus*>();
            for (int i = 0; i < 3 && ringOn(*ring) != QStringLiteral("F1"); ++i) windowClick(Qt::Key_Right);
            QCOMPARE(ringOn(*ring), QStringLiteral("F1"));
            windowClick(Qt::Key_Space);
            QCOMPARE(selections().keyboardKey(), f1);
        } else {
            selections().setKeyboardKey(f1);
            std::shared_ptr<ToDetail_multi> step;
            if (where == QStringLiteral("step")) {
                const auto target = targetOf(QStringLiteral("F1"));
                const RecordingPause quiet;
                target->setIsMultiTapHoldEnabled(true);
                step = std::make_shared<ToDetail_multi>();
                target->multiTapHoldCollection()->add(step);
            }
            e->settle();
            if (where == QStringLiteral("source")) {
                for (auto* cap : e->shown<SidebarView_Build>()->findChildren<KeytopView_FromDetail*>())
                    if (cap->isVisible()) focus = cap;
            } else if (where == QStringLiteral("tap")) {
                focus = e->shown<SidebarView_Remap>()->tapKeycap();
            } else if (where == QStringLiteral("step")) {
                auto* remap = e->shown<SidebarView_Remap>();
                remap->multiActionGroup()->setExpanded(true);
                e->settle();
                for (auto* half : remap->findChildren<KeytopView_ToDetail_multi*>())
                    if (half->step() == step && half->half() == TapOrHold::tap) focus = half;
            } else {
                QListView* rows = e->shown<ComboListView>()->listView();
                QVERIFY(rows->model()->rowCount() > 0);
                rows->setCurrentIndex(rows->model()->index(0, 0));
                focus = rows;
            }
            QVERIFY(focus);
            if (QApplication::focusWidget() != focus) focus->setFocus(Qt::TabFocusReason);
            e->settle();
        }
        const QString before = written();
        const int steps = undoSteps();
        // Return held on "Record Key": the menu acts on its press, its repeats go nowhere.
        bool chosen = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (chosen || !menu || !menuTookTheKeyboard(menu)) return;
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Record Key")) menu->setActiveAction(action);
            chosen = true;
        });
        poll.start();
        windowClick(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(chosen);
        poll.stop();
        XKeyboard().hold(Qt::Key_Return, 4, 100);
        e->settle();
        QVERIFY(monitor.isMonitoring());
        QCOMPARE(written(), before);
        QCOMPARE(undoSteps(), steps);
        windowClick(Qt::Key_Escape);
        QVERIFY(!monitor.isMonitoring());
        QVERIFY(!monitor.recorder().isWalkPending());
        e->settle();
        QCOMPARE(written(), before);
        QCOMPARE(undoSteps(), steps);
        // Nothing walks on after the pause.
        QTest::qWait(int(KeyRecorder::kWalkDelay * 1000) + 200);
        QVERIFY(!monitor.isMonitoring());
        QCOMPARE(undoSteps(), steps);
    }

    // The cell's menu says the same in words; "Set as Hold" only where a hold is offered.
    void cellMenuSaysItInWords_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("macros");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("remap, key") << int(SelectedTab::remap) << false << QStringList{"Set as Tap", "Set as Hold"};
        QTest::newRow("remap, macro") << int(SelectedTab::remap) << true << QStringList{"Set as Tap", "Set as Hold"};
        QTest::newRow("macro tab, key") << int(SelectedTab::macro) << false
                                        << QStringList{"Set as Tap", "Set as Hold (off)"};
    }
    void cellMenuSaysItInWords() {
        QFETCH(int, tab);
        QFETCH(bool, macros);
        QFETCH(QStringList, items);
        open(SelectedTab(tab));
        if (macros) {
            selections().setCustomOrMacroTab(CustomOrMacroTab::macro);
            e->settle();
        }
        PaletteSurface* surface = nullptr;
        if (tab == int(SelectedTab::remap)) {
            surface = paletteWithF1Selected();
        } else {
            surface = e->shown<PaletteSurface>();
            surface->setFocus(Qt::TabFocusReason);
            e->settle();
        }
        QVERIFY(surface && surface->hasFocus());
        // Shift+F10, as the menu key does.
        const bool remap = tab == int(SelectedTab::remap);
        QCOMPARE(withMenu([] { windowClick(Qt::Key_F10, Qt::ShiftModifier); },
                          remap ? QStringLiteral("Set as Hold") : QString()),
                 items);
        if (!remap) return;
        e->settle();
        QCOMPARE(halves(QStringLiteral("F1")),
                 macros ? QStringLiteral("tap -, hold m0, tap/hold on") : QStringLiteral("tap -, hold [, tap/hold on"));
        QCOMPARE(selectedKey(), QStringLiteral("F1"));
        QTRY_COMPARE(QApplication::focusWidget(), surface);
        // A right-click opens the menu of the cell under the pointer, not of the ringed one.
        QCOMPARE(surface->focusedCell(), std::optional<std::size_t>(0));
        const QString ringed = surface->cell(0).display, underPointer = surface->cell(2).display;
        QVERIFY(ringed != underPointer);
        const QPoint third = screenPoint(surface, surface->cellFrame(2));
        QCOMPARE(withMenu([third] { pointerClick(third, Qt::RightButton); }, QStringLiteral("Set as Tap")),
                 (QStringList{"Set as Tap", "Set as Hold"}));
        e->settle();
        QVERIFY(targetOf(QStringLiteral("F1"))->isCustomized_tap());
        QCOMPARE(halves(QStringLiteral("F1")),
                 QStringLiteral("tap %1, hold %2, tap/hold on")
                     .arg(underPointer, macros ? QStringLiteral("m0") : QStringLiteral("[")));
        QCOMPARE(selectedKey(), QStringLiteral("F2"));
    }

    // The inspector's Tap and Hold keycaps, a multi-tap step's too, are Tab stops that show the
    // focus; Delete clears their half as one named step, and the menu key opens their menu.
    void inspectorKeycapsTakeTheKeyboard_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("hold");
        QTest::addColumn<bool>("step"); // a multi-tap step's keycap
        QTest::newRow("remap, tap") << int(SelectedTab::remap) << false << false;
        QTest::newRow("remap, hold") << int(SelectedTab::remap) << true << false;
        QTest::newRow("combo, tap") << int(SelectedTab::combo) << false << false;
        QTest::newRow("combo, hold") << int(SelectedTab::combo) << true << false;
        QTest::newRow("remap, multi-tap step's tap") << int(SelectedTab::remap) << false << true;
        QTest::newRow("remap, multi-tap step's hold") << int(SelectedTab::remap) << true << true;
    }
    void inspectorKeycapsTakeTheKeyboard() {
        QFETCH(int, tab);
        QFETCH(bool, hold);
        QFETCH(bool, step);
        open(SelectedTab(tab));
        std::shared_ptr<ToDetail> target;
        if (tab == int(SelectedTab::remap)) {
            selections().setKeyboardKey(key(QStringLiteral("F1")));
            target = targetOf(QStringLiteral("F1"));
        } else {
            target = selections().combo()->toDetail();
        }
        auto multi = std::make_shared<ToDetail_multi>();
        {
            const RecordingPause quiet;
            target->applyTap(CustomizeKey_to(ToKeycode(ToKeycode::LetterKeys::x), "X", false));
            target->applyHold(CustomizeKey_to(ToKeycode(ToKeycode::LetterKeys::y), "Y", false));
            if (step) {
                multi->setIsCustomized_tap(true);
                multi->setIsCustomized_hold(true);
                // Steps show for a tap/hold by duration.
                target->setTapHoldType(TapHoldType::duration);
                target->setIsMultiTapHoldEnabled(true);
                target->multiTapHoldCollection()->add(multi);
            }
        }
        e->settle();
        QWidget* keycap = nullptr;
        if (step) {
            auto* remap = e->shown<SidebarView_Remap>();
            remap->multiActionGroup()->setExpanded(true);
            e->settle();
            for (auto* half : remap->findChildren<KeytopView_ToDetail_multi*>())
                if (half->step() == multi && half->half() == (hold ? TapOrHold::hold : TapOrHold::tap)) keycap = half;
        } else if (auto* remap = e->shown<SidebarView_Remap>()) {
            keycap = hold ? remap->holdKeycap() : remap->tapKeycap();
        } else if (auto* combo = e->shown<SidebarView_Combo>()) {
            keycap = hold ? combo->holdKeycap() : combo->tapKeycap();
        }
        QVERIFY(keycap && keycap->isVisible());
        auto customized = [&] {
            return step ? (hold ? multi->isCustomized_hold() : multi->isCustomized_tap())
                        : (hold ? target->isCustomized_hold() : target->isCustomized_tap());
        };
        auto otherCustomized = [&] {
            return step ? (hold ? multi->isCustomized_tap() : multi->isCustomized_hold())
                        : (hold ? target->isCustomized_tap() : target->isCustomized_hold());
        };
        QCOMPARE(keycap->focusPolicy(), Qt::TabFocus);
        // Reached by Tab from the tab picker, on the way through the editor into the inspector.
        e->editor().tabPicker()->setFocus(Qt::TabFocusReason);
        const QImage bare = keycap->grab().toImage();
        for (int i = 0; i < 80 && QApplication::focusWidget() != keycap; ++i) windowClick(Qt::Key_Tab);
        e->settle();
        QCOMPARE(QApplication::focusWidget(), keycap);
        QVERIFY(keycap->grab().toImage() != bare);

        // A step's half offers what a target's half does, and its choice for the palette.
        const QStringList menu = step ? QStringList{"Fill from Palette", "Reset Custom", "Record Key"}
                                      : QStringList{"Reset Custom", "Record Key"};
        QCOMPARE(withMenu([] { windowClick(Qt::Key_F10, Qt::ShiftModifier); }), menu);
        QTRY_COMPARE(QApplication::focusWidget(), keycap);
        const int steps = undoSteps();
        // Held: its repeats clear nothing more.
        windowKey(QEvent::KeyPress, Qt::Key_Delete);
        for (int i = 0; i < 3; ++i) windowKey(QEvent::KeyPress, Qt::Key_Delete, {}, true);
        windowKey(QEvent::KeyRelease, Qt::Key_Delete);
        e->settle();
        QVERIFY(!customized());
        QVERIFY(otherCustomized());
        QCOMPARE(undoSteps(), steps + 1);
        QCOMPARE(e->undo()->text(), QStringLiteral("Undo Reset Custom"));
    }

    // The DeviceEdit inspector's source keycap is a Tab stop as the target keycaps are: it shows
    // the focus, and its menu's "Record Key" records one key into the selected key's source (no
    // walk: the selection stays).
    void sourceKeycapTakesTheKeyboard() {
        open(SelectedTab::deviceEdit);
        const auto f1 = key(QStringLiteral("F1"));
        selections().setKeyboardKey(f1);
        e->settle();
        auto* build = e->shown<SidebarView_Build>();
        QVERIFY(build);
        KeytopView_FromDetail* keycap = nullptr;
        for (auto* cap : build->findChildren<KeytopView_FromDetail*>())
            if (cap->isVisible()) keycap = cap;
        QVERIFY(keycap);
        QCOMPARE(keycap->focusPolicy(), Qt::TabFocus);
        e->editor().tabPicker()->setFocus(Qt::TabFocusReason);
        const QImage bare = keycap->grab().toImage();
        for (int i = 0; i < 120 && QApplication::focusWidget() != keycap; ++i) windowClick(Qt::Key_Tab);
        e->settle();
        QCOMPARE(QApplication::focusWidget(), keycap);
        QVERIFY(keycap->grab().toImage() != bare);

        KeyboardMonitor& monitor = *e->f.app->viewModel().keyboardMonitor();
        QCOMPARE(withMenu([] { windowClick(Qt::Key_F10, Qt::ShiftModifier); }, QStringLiteral("Record Key")),
                 QStringList{"Record Key"});
        QTRY_VERIFY(monitor.isMonitoring());
        QVERIFY(f1->indicator());
        windowClick(Qt::Key_A);
        QVERIFY(!monitor.isMonitoring());
        QCOMPARE(sourceOf(f1), QStringLiteral("A"));
        QCOMPARE(selections().keyboardKey(), f1);
        QTest::qWait(int(KeyRecorder::kWalkDelay * 1000) + 200);
        QVERIFY(!monitor.isMonitoring());
        QTRY_COMPARE(QApplication::focusWidget(), keycap);
    }

    // The menu bar marks its current title while it has the keyboard, and Escape gives the focus
    // back to the widget that had it.
    void menuBarShowsWhereTheKeyboardIs() {
        open(SelectedTab::remap);
        auto* canvas = e->shown<AllDeviceView>();
        canvas->setFocus(Qt::TabFocusReason);
        e->settle();
        auto& main = static_cast<MainWindow&>(e->window());
        QMenuBar* bar = main.menuBar();
        QAction* edit = nullptr;
        for (QAction* action : bar->actions())
            if (action->text() == QStringLiteral("&Edit")) edit = action;
        QVERIFY(edit);
        const QRect title = bar->actionGeometry(edit);
        const QImage unmarked = bar->grab(title).toImage();

        windowClick(Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        windowClick(Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // One Escape gives the keyboard back: the title is no longer marked.
        QTRY_COMPARE(QApplication::focusWidget(), canvas);
        e->settle();
        QCOMPARE(bar->grab(title).toImage(), unmarked);
    }

    // A tab switch leaves the focus on the tab picker when the view that had it goes with the
    // tab, never on the toolbar; a view that stays keeps it. The tab changes by a click on the
    // picker, or by Undo of an edit made in another tab (which shows that tab again).
    void tabSwitchKeepsTheFocusInTheEditor_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("macro steps, to Remap") << int(SelectedTab::macro) << "steps"
                                               << "Remap"
                                               << "tab picker";
        QTest::newRow("macro list, to Combo") << int(SelectedTab::macro) << "macro list"
                                              << "Combo"
                                              << "tab picker";
        QTest::newRow("macro rename field, to Remap") << int(SelectedTab::macro) << "rename field"
                                                      << "Remap"
                                                      << "tab picker";
        QTest::newRow("macro name in the inspector, to DeviceEdit") << int(SelectedTab::macro) << "inspector name"
                                                                    << "DeviceEdit"
                                                                    << "tab picker";
        QTest::newRow("drawn keyboard, to Macro") << int(SelectedTab::remap) << "keyboard"
                                                  << "Macro"
                                                  << "tab picker";
        QTest::newRow("inspector keycap, to Macro") << int(SelectedTab::remap) << "keycap"
                                                    << "Macro"
                                                    << "tab picker";
        QTest::newRow("palette, to Combo") << int(SelectedTab::remap) << "palette"
                                           << "Combo"
                                           << "palette";
        QTest::newRow("drawn keyboard, Undo into Macro") << int(SelectedTab::remap) << "keyboard"
                                                         << "undo"
                                                         << "tab picker";
        QTest::newRow("inspector keycap, Undo into Macro") << int(SelectedTab::remap) << "keycap"
                                                           << "undo"
                                                           << "tab picker";
    }
    void tabSwitchKeepsTheFocusInTheEditor() {
        QFETCH(int, from);
        QFETCH(QString, focus);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        const bool undo = to == QStringLiteral("undo");
        open(undo ? SelectedTab::macro : SelectedTab(from));
        if (undo) {
            // An edit in the macro tab (a macro added), then on to the tab the focus starts in.
            e->click(e->shown<UserMacrosListView>()->addButton());
            e->chooseTab(SelectedTab(from));
            e->settle();
            QCOMPARE(selections().tab(), SelectedTab(from));
        }
        selections().setKeyboardKey(key(QStringLiteral("F1")));
        e->settle();
        QWidget* start = nullptr;
        if (focus == QStringLiteral("steps")) start = e->shown<SelectedMacro_ToDetail_macrosView>();
        if (focus == QStringLiteral("macro list")) start = e->shown<UserMacrosListView>()->list();
        if (focus == QStringLiteral("rename field")) {
            auto* list = e->shown<UserMacrosListView>();
            list->startRename(selections().macro());
            start = list->renameField();
        }
        if (focus == QStringLiteral("inspector name")) start = e->shown<SidebarView_Macro>()->nameField();
        if (focus == QStringLiteral("keyboard")) start = e->shown<AllDeviceView>();
        if (focus == QStringLiteral("keycap")) start = e->shown<SidebarView_Remap>()->tapKeycap();
        if (focus == QStringLiteral("palette")) start = e->shown<PaletteSurface>();
        QVERIFY(start);
        start->setFocus(Qt::TabFocusReason);
        e->settle();
        QCOMPARE(QApplication::focusWidget(), start);
        if (undo) {
            windowClick(Qt::Key_Z, Qt::ControlModifier);
            e->settle();
            QCOMPARE(selections().tab(), SelectedTab::macro);
        } else {
            e->choose(e->editor().tabPicker(), to);
        }
        e->settle();
        QWidget* now = QApplication::focusWidget();
        const QString reached = now == e->editor().tabPicker() ? QStringLiteral("tab picker")
                                : now == start                 ? QStringLiteral("palette")
                                               : QString::fromLatin1(now ? now->metaObject()->className() : "none");
        QCOMPARE(reached, expected);
        // Space there acts on the picker, never on a toolbar button (no sheet opens).
        windowClick(Qt::Key_Space);
        e->settle();
        QVERIFY(!e->f.content().addConfigSheet());
    }

    // Choosing the macro palette, or back, by the palette panel's first picker keeps the focus on
    // that picker, though the pickers beside it change.
    void palettePickerKeepsTheFocus() {
        open(SelectedTab::remap);
        auto* panel = e->shown<CustomizeKeyAndMacroKeyView>();
        QVERIFY(panel);
        SegmentedControl* picker = panel->pickers().front();
        QCOMPARE(picker->objectName(), QStringLiteral("display custom type"));
        picker->setFocus(Qt::TabFocusReason);
        e->settle();
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
            windowClick(key);
            e->settle();
            QCOMPARE(QApplication::focusWidget(), picker);
        }
        QCOMPARE(selections().customOrMacroTab(), CustomOrMacroTab::customizeKey);
    }

    // The lists are one Tab stop with their current row marked; Tab goes past them, never into a
    // field inside them, and Space chooses without renaming. F2, Return on the chosen row, a
    // double-click and the row's "Rename" start a rename, the name selected; Return ends it with
    // the focus back in the list, Escape with the name it had.
    void listsRenameOnlyWhenAsked_data() {
        QTest::addColumn<bool>("macros");
        QTest::addColumn<QString>("start");
        QTest::newRow("macro list, F2") << true << "F2";
        QTest::newRow("macro list, Return") << true << "Return";
        QTest::newRow("macro list, double-click") << true << "double-click";
        QTest::newRow("macro list, menu") << true << "menu";
        QTest::newRow("configuration list, F2") << false << "F2";
        QTest::newRow("configuration list, Return") << false << "Return";
        QTest::newRow("configuration list, double-click") << false << "double-click";
        QTest::newRow("configuration list, menu") << false << "menu";
    }
    void listsRenameOnlyWhenAsked() {
        QFETCH(bool, macros);
        QFETCH(QString, start);
        open(macros ? SelectedTab::macro : SelectedTab::remap);
        QAbstractItemView* list = nullptr;
        std::function<QLineEdit*()> field;
        std::function<std::string()> name;
        auto* macroList = e->shown<UserMacrosListView>();
        if (macros) {
            list = macroList->list();
            field = [macroList] { return macroList->renameField(); };
            name = [this] { return selections().macro()->name(); };
        } else {
            list = &e->f.list();
            field = [this] { return qobject_cast<QLineEdit*>(e->f.list().nameField()); };
            name = [this] { return config().name(); };
        }
        const std::string before = name();
        list->setFocus(Qt::BacktabFocusReason);
        e->settle();
        QVERIFY(!field());
        // Space chooses the current row and renames nothing, nor does a key typed (Qt's own
        // editor would open at either); Tab goes past the list and back.
        windowClick(Qt::Key_Space);
        e->settle();
        QVERIFY(!field());
        QVERIFY(!showsAnotherEditor(list, nullptr));
        QCOMPARE(QApplication::focusWidget(), list);
        windowClick(Qt::Key_Q);
        e->settle();
        QVERIFY(!field());
        QVERIFY(!showsAnotherEditor(list, nullptr));
        QCOMPARE(QApplication::focusWidget(), list);
        windowClick(Qt::Key_Tab);
        e->settle();
        QVERIFY(QApplication::focusWidget() != list && !list->isAncestorOf(QApplication::focusWidget()));
        windowClick(Qt::Key_Backtab, Qt::ShiftModifier);
        e->settle();
        QCOMPARE(QApplication::focusWidget(), list);
        QVERIFY(!field());
        QCOMPARE(name(), before);

        const QModelIndex row = list->currentIndex();
        QVERIFY(row.isValid());
        if (start == QStringLiteral("F2")) windowClick(Qt::Key_F2);
        if (start == QStringLiteral("Return")) windowClick(Qt::Key_Return);
        if (start == QStringLiteral("double-click"))
            pointerDoubleClick(screenPoint(list->viewport(), list->visualRect(row)));
        if (start == QStringLiteral("menu"))
            QVERIFY(withMenu([] { windowClick(Qt::Key_F10, Qt::ShiftModifier); }, QStringLiteral("Rename"))
                        .contains(QStringLiteral("Rename")));
        e->settle();
        QLineEdit* renaming = field();
        QVERIFY(renaming);
        QTRY_COMPARE(QApplication::focusWidget(), renaming);
        QVERIFY(!showsAnotherEditor(list, renaming));
        // The key that started it, held, repeats into the field: it ends nothing.
        windowKey(QEvent::KeyPress, Qt::Key_Return, {}, true);
        windowKey(QEvent::KeyPress, Qt::Key_Return, {}, true);
        e->settle();
        QVERIFY2(field() == renaming, "a repeat of the Return that started the rename ended it");
        QCOMPARE(QApplication::focusWidget(), renaming);
        QCOMPARE(renaming->selectedText(), QString::fromStdString(before));
        QTest::keyClicks(renaming, QStringLiteral("Zed"));
        e->settle();
        QCOMPARE(name(), std::string("Zed"));
        windowClick(Qt::Key_Return);
        e->settle();
        QVERIFY(!field());
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(name(), std::string("Zed"));
        // Escape takes the name back to what it was when the rename began.
        windowClick(Qt::Key_F2);
        e->settle();
        QVERIFY(field());
        QTest::keyClicks(field(), QStringLiteral("Other"));
        QCOMPARE(name(), std::string("Other"));
        windowClick(Qt::Key_Escape);
        e->settle();
        QVERIFY(!field());
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(name(), std::string("Zed"));
    }

private:
    // The list of the table's rows (the macro list or the configuration list), its rename field
    // and the chosen row's name.
    struct RenamingList {
        QAbstractItemView* list = nullptr;
        std::function<QLineEdit*()> field;
        std::function<std::string()> name;
    };
    RenamingList renamingList(bool macros) {
        open(macros ? SelectedTab::macro : SelectedTab::remap);
        if (macros) {
            auto* macroList = e->shown<UserMacrosListView>();
            // The first macro chosen by a click, as a user chooses it.
            const QModelIndex first = macroList->list()->model()->index(0, 0);
            pointerClick(screenPoint(macroList->list()->viewport(), macroList->list()->visualRect(first)));
            e->settle();
            return {macroList->list(), [macroList] { return macroList->renameField(); },
                    [this] { return selections().macro() ? selections().macro()->name() : std::string(); }};
        }
        return {&e->f.list(), [this] { return qobject_cast<QLineEdit*>(e->f.list().nameField()); },
                [this] { return config().name(); }};
    }

private slots:
    // A click on the chosen row keeps it chosen and renames nothing, however often it comes (each
    // further from the last than a double-click); a double-click renames.
    void clickOnTheChosenRowRenamesNothing_data() {
        QTest::addColumn<bool>("macros");
        QTest::newRow("macro list") << true;
        QTest::newRow("configuration list") << false;
    }
    void clickOnTheChosenRowRenamesNothing() {
        QFETCH(bool, macros);
        const RenamingList l = renamingList(macros);
        const QModelIndex row = l.list->selectionModel()->selectedIndexes().value(0);
        QVERIFY(row.isValid());
        const std::string before = l.name();
        for (bool listHasFocus : {false, true, true}) {
            if (!listHasFocus) e->editor().tabPicker()->setFocus(Qt::TabFocusReason);
            e->settle();
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            pointerClick(screenPoint(l.list->viewport(), l.list->visualRect(row)));
            e->settle();
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QVERIFY2(!l.field(),
                     listHasFocus ? "a click on the chosen row renamed it" : "a click from elsewhere renamed");
            QVERIFY2(!showsAnotherEditor(l.list, nullptr), "a click opened the list's own editor");
            QVERIFY(l.list->selectionModel()->isSelected(row));
            QCOMPARE(QApplication::focusWidget(), l.list);
        }
        QCOMPARE(l.name(), before);
        pointerDoubleClick(screenPoint(l.list->viewport(), l.list->visualRect(row)));
        e->settle();
        QVERIFY(l.field());
    }

    // A rename ends at a click elsewhere in the window, on something that takes the focus or on
    // something that takes none (an empty pane); the name stays as typed and the keys go on in
    // the list or in what was clicked. A right-click on the field opens its menu and leaves it
    // open.
    void aClickElsewhereEndsTheRename_data() {
        QTest::addColumn<bool>("macros");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("focusThere"); // whether the click takes the focus there
        QTest::newRow("macro list, empty pane") << true << "empty pane" << false;
        QTest::newRow("macro list, search field") << true << "search field" << true;
        QTest::newRow("configuration list, empty pane") << false << "empty pane" << false;
        // A tab picker takes the focus by Tab only.
        QTest::newRow("configuration list, tab picker") << false << "tab picker" << false;
    }
    void aClickElsewhereEndsTheRename() {
        QFETCH(bool, macros);
        QFETCH(QString, where);
        QFETCH(bool, focusThere);
        const RenamingList l = renamingList(macros);
        l.list->setFocus(Qt::TabFocusReason);
        e->settle();
        windowClick(Qt::Key_F2);
        e->settle();
        QLineEdit* field = l.field();
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("Zed"));
        QCOMPARE(l.name(), std::string("Zed"));
        QVERIFY(!withMenu([&] { pointerClick(screenPoint(field), Qt::RightButton); }).isEmpty());
        e->settle();
        QCOMPARE(l.field(), field);

        QWidget* target = nullptr;
        QPoint at;
        if (where == QStringLiteral("empty pane")) {
            // Right of the tab's first row of controls, below the tab picker: nothing there.
            SegmentedControl* picker = e->editor().tabPicker();
            at = picker->mapToGlobal(QPoint(picker->width() - 10, picker->height() + 30));
            QWidget* under = QApplication::widgetAt(at);
            QVERIFY(under);
            QVERIFY2(
                !(under->focusPolicy() & Qt::ClickFocus) && !under->focusProxy(),
                qPrintable(
                    QStringLiteral("%1 takes the focus").arg(QString::fromLatin1(under->metaObject()->className()))));
        } else {
            target = where == QStringLiteral("search field")
                         ? static_cast<QWidget*>(e->shown<UserMacrosListView>()->searchField())
                         : e->editor().tabPicker();
            at = screenPoint(target,
                             where == QStringLiteral("tab picker")
                                 ? QRectF(e->editor().tabPicker()->segmentRect(e->editor().tabPicker()->currentIndex()))
                                 : QRectF());
        }
        pointerClick(at);
        e->settle();
        QVERIFY2(!l.field(), "the rename stayed open");
        QCOMPARE(l.name(), std::string("Zed"));
        // The window's focus: a loaded system may not have made the window active again since the
        // menu closed, and the application's focus is nowhere until it does.
        QWidget* focused = l.list->window()->focusWidget();
        QCOMPARE(focused, focusThere ? target : l.list);
        // The keys reach the list, or what was clicked, not a field left behind.
        QTest::keyClicks(focused, QStringLiteral("Q"));
        e->settle();
        QCOMPARE(l.name(), std::string("Zed"));
    }

    // A right press on any surface with a ring either selects what it presses, the ring going
    // along, or leaves the ring where it was: ring and selection never disagree.
    void rightPressNeverParts_data() {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("expected");
        QTest::newRow("drawn keyboard") << "keyboard"
                                        << "ring F1, selected none";
        QTest::newRow("add strips") << "strips"
                                    << "ring add before F1, selected none";
        QTest::newRow("palette") << "palette"
                                 << "ring cell 1";
        QTest::newRow("step editor") << "steps"
                                     << "ring B, selected C";
        QTest::newRow("step list") << "step list"
                                   << "ring D, selected D";
        QTest::newRow("combo list") << "combo list"
                                    << "ring row 2, selected row 2";
        QTest::newRow("macro list") << "macro list"
                                    << "ring m2, selected m2";
        QTest::newRow("layers") << "layers"
                                << "ring Layer 1, selected Layer 1";
    }
    void rightPressNeverParts() {
        QFETCH(QString, surface);
        QFETCH(QString, expected);
        const bool macroTab = surface == QStringLiteral("steps") || surface == QStringLiteral("step list") ||
                              surface == QStringLiteral("macro list");
        open(surface == QStringLiteral("strips")       ? SelectedTab::deviceEdit
             : surface == QStringLiteral("combo list") ? SelectedTab::combo
             : macroTab                                ? SelectedTab::macro
                                                       : SelectedTab::remap);
        QString reached;
        // The keyboard puts the ring somewhere first; then a right press elsewhere.
        auto rightPress = [](QPoint at) { withMenu([at] { pointerClick(at, Qt::RightButton); }); };
        if (surface == QStringLiteral("keyboard") || surface == QStringLiteral("strips")) {
            selections().setKeyboardKey(KeyboardKey::placeholder());
            auto* canvas = e->shown<AllDeviceView>();
            auto* focus = canvas->findChild<KeyboardFocus*>();
            canvas->setFocus(Qt::TabFocusReason);
            e->settle();
            windowClick(Qt::Key_Right);
            QWidget* other = nullptr;
            if (surface == QStringLiteral("keyboard")) {
                for (KeyboardKeyView* cell : focus->cells())
                    if (sourceOf(cell->keyboardKey()) == QStringLiteral("A")) other = cell;
            } else {
                for (auto* adds : canvas->findChildren<RowsAddButtonView*>())
                    for (std::size_t i = 0; i < adds->strips().size(); ++i)
                        if (adds->strips()[i].kind == AddStrip::Kind::beforeKey && adds->strips()[i].position == 4 &&
                            adds->strips()[i].row == RowIndex::row1)
                            other = adds->button(i);
            }
            QVERIFY(other);
            auto* cell = qobject_cast<KeyboardKeyView*>(other);
            rightPress(screenPoint(other, cell ? cell->keytopRect() : QRectF()));
            e->settle();
            reached = QStringLiteral("ring %1, selected %2")
                          .arg(ringOn(*focus), selectedKey().isEmpty() ? QStringLiteral("none") : selectedKey());
        } else if (surface == QStringLiteral("palette")) {
            auto* palette = e->shown<PaletteSurface>();
            palette->setFocus(Qt::TabFocusReason);
            e->settle();
            windowClick(Qt::Key_Right);
            rightPress(screenPoint(palette, palette->cellFrame(3)));
            e->settle();
            QTRY_COMPARE(QApplication::focusWidget(), palette);
            reached = QStringLiteral("ring cell %1").arg(palette->focusedCell() ? int(*palette->focusedCell()) : -1);
        } else if (surface == QStringLiteral("steps")) {
            auto* steps = e->shown<SelectedMacro_ToDetail_macrosView>();
            steps->setFocus(Qt::TabFocusReason);
            e->settle();
            windowClick(Qt::Key_Right);
            windowClick(Qt::Key_Right);
            windowClick(Qt::Key_Space); // C selected, the ring on it
            windowClick(Qt::Key_Left);
            windowClick(Qt::Key_Left); // the ring on B
            rightPress(screenPoint(steps->cells()[2]));
            e->settle();
            QString marked;
            for (ToDetail_macroView* cell : steps->cells())
                if (cell->isFocusMarked())
                    marked += QString::fromStdString(cell->step()->outputAndDisplay()->display());
            reached =
                QStringLiteral("ring %1, selected %2")
                    .arg(marked, QString::fromStdString(selections().toDetail_macro()->outputAndDisplay()->display()));
        } else if (surface == QStringLiteral("step list")) {
            QListWidget* list = e->shown<SidebarView_Macro>()->steps();
            list->setFocus(Qt::TabFocusReason);
            e->settle();
            windowClick(Qt::Key_Down);
            rightPress(screenPoint(list->viewport(), list->visualItemRect(list->item(2))));
            e->settle();
            auto label = [list](int row) { return row < 0 ? QStringLiteral("none") : list->item(row)->text(); };
            reached = QStringLiteral("ring %1, selected %2")
                          .arg(label(list->currentRow()),
                               QString::fromStdString(selections().toDetail_macro()->outputAndDisplay()->display()));
        } else if (surface == QStringLiteral("combo list") || surface == QStringLiteral("macro list")) {
            QAbstractItemView* list = surface == QStringLiteral("combo list")
                                          ? static_cast<QAbstractItemView*>(e->shown<ComboListView>()->listView())
                                          : e->shown<UserMacrosListView>()->list();
            list->setFocus(Qt::TabFocusReason);
            e->settle();
            windowClick(Qt::Key_Home);
            // The third row in sight, as a person scrolls to it (the small window's combo list
            // shows two rows and a part of the third).
            list->scrollTo(list->model()->index(2, 0));
            e->settle();
            rightPress(screenPoint(list->viewport(), list->visualRect(list->model()->index(2, 0))));
            e->settle();
            if (surface == QStringLiteral("combo list")) {
                const auto shown = config().currentComboArrayBinding().get();
                const auto at = std::ranges::find(shown, selections().combo()) - shown.begin();
                reached = QStringLiteral("ring row %1, selected row %2").arg(list->currentIndex().row()).arg(at);
            } else {
                reached = QStringLiteral("ring %1, selected %2")
                              .arg(list->currentIndex().data().toString(),
                                   QString::fromStdString(selections().macro()->name()));
            }
        } else if (surface == QStringLiteral("layers")) {
            auto* layers = e->shown<SelectLayerButtonViews>();
            layers->setFocus(Qt::TabFocusReason);
            e->settle();
            windowClick(Qt::Key_Right);
            rightPress(screenPoint(layers->button(Layer::layer3)));
            e->settle();
            QString ring;
            for (Layer layer : {Layer::layer0, Layer::layer1, Layer::layer2, Layer::layer3})
                if (layers->button(layer)->showsFocus()) ring = QString::fromStdString(layerButtonText(layer));
            reached = QStringLiteral("ring %1, selected %2")
                          .arg(ring, QString::fromStdString(layerButtonText(selections().layer())));
        }
        QCOMPARE(reached, expected);
    }

    // From the keyboard alone a walk starts (the key's menu, "Record Key"), records two keys and
    // ends on Escape: nothing recorded for the third key, the selection and the ring on it, and
    // the keys reach the drawn keyboard again.
    // Escape comes either while the third key is awaited or in the pause before it.
    void walkStartsAndEndsByKeyboard_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("inThePause");
        QTest::newRow("remap: tap outputs") << int(SelectedTab::remap) << false;
        QTest::newRow("deviceEdit: sources") << int(SelectedTab::deviceEdit) << false;
        QTest::newRow("remap: Escape in the pause") << int(SelectedTab::remap) << true;
        QTest::newRow("deviceEdit: Escape in the pause") << int(SelectedTab::deviceEdit) << true;
    }
    void walkStartsAndEndsByKeyboard() {
        QFETCH(int, tab);
        QFETCH(bool, inThePause);
        open(SelectedTab(tab));
        const bool remap = tab == int(SelectedTab::remap);
        KeyboardMonitor& monitor = *e->f.app->viewModel().keyboardMonitor();
        const auto f1 = key(QStringLiteral("F1")), f2 = key(QStringLiteral("F2")), f3 = key(QStringLiteral("F3"));
        QVERIFY(f1 && f2 && f3);
        // What the walk writes: the tap output in remap, the source in deviceEdit.
        auto written = [&](const std::shared_ptr<KeyboardKey>& k) {
            if (!remap) return sourceOf(k);
            const auto target = k->toDetail(selections().condition(), selections().layer());
            return target->isCustomized_tap() ? QString::fromStdString(target->outputAndDisplay_tap()->display())
                                              : QStringLiteral("-");
        };
        const QString f3Before = written(f3);
        auto* canvas = e->shown<AllDeviceView>();
        auto* focus = canvas->findChild<KeyboardFocus*>();
        canvas->setFocus(Qt::TabFocusReason);
        e->settle();
        // In deviceEdit the arrows pass the add strip between the keys.
        for (int i = 0; i < 3 && ringOn(*focus) != QStringLiteral("F1"); ++i) windowClick(Qt::Key_Right);
        QCOMPARE(ringOn(*focus), QStringLiteral("F1"));
        QWidget* area = QApplication::focusWidget();
        const int steps = undoSteps();

        QVERIFY(withMenu([] { windowClick(Qt::Key_F10, Qt::ShiftModifier); }, QStringLiteral("Record Key"))
                    .contains(QStringLiteral("Record Key")));
        QTRY_VERIFY(monitor.isMonitoring());
        QCOMPARE(selections().keyboardKey(), f1);
        // The awaited key tells a screen reader how the recording ends.
        auto hint = [canvas](const std::shared_ptr<KeyboardKey>& k) {
            for (auto* cell : canvas->findChildren<KeyboardKeyView*>())
                if (cell->keyboardKey() == k)
                    return QAccessible::queryAccessibleInterface(cell)->text(QAccessible::Description);
            return QStringLiteral("no cell");
        };
        QCOMPARE(hint(f1), QStringLiteral("recording; Escape ends the walk"));
        windowClick(Qt::Key_A);
        QCOMPARE(selections().keyboardKey(), f2);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.isMonitoring(), 5000);
        QCOMPARE(hint(f2), QStringLiteral("recording; Escape ends the walk"));
        windowClick(Qt::Key_S);
        QCOMPARE(selections().keyboardKey(), f3);
        if (inThePause) QVERIFY(monitor.recorder().isWalkPending());
        else QTRY_VERIFY_WITH_TIMEOUT(monitor.isMonitoring(), 5000);
        windowClick(Qt::Key_Escape);
        QVERIFY(!monitor.recorder().isWalkPending());
        QVERIFY(!monitor.isMonitoring());
        QCOMPARE(written(f1), QStringLiteral("A"));
        QCOMPARE(written(f2), QStringLiteral("S"));
        QCOMPARE(written(f3), f3Before);
        QCOMPARE(undoSteps(), steps + 2);
        QCOMPARE(selections().keyboardKey(), f3);
        // Nothing walks on after the pause.
        QTest::qWait(int(KeyRecorder::kWalkDelay * 1000) + 200);
        QVERIFY(!monitor.isMonitoring());
        QCOMPARE(QApplication::focusWidget(), area);
        QCOMPARE(ringOn(*focus), QStringLiteral("F3"));
        // The keys reach the keyboard again: the arrows move the ring.
        windowClick(Qt::Key_Left);
        QCOMPARE(ringOn(*focus), remap ? QStringLiteral("F2") : QStringLiteral("add before F3"));
    }

    // In the combo tab with no combo on show, Space on a drawn key (or a click) adds it to nothing:
    // the key says why beside itself, as a palette key does, and nothing changes.
    void comboKeySaysWhyItDoesNothing_data() {
        QTest::addColumn<bool>("byClick");
        QTest::addColumn<bool>("otherLayer");
        QTest::addColumn<QString>("why");
        const QString none =
            QStringLiteral("Select a combo in the list first, or add one: a click here then adds the key to it.");
        const QString other = QStringLiteral(
            "The selected combo belongs to another layer or condition. Select a combo of this list, or add one.");
        QTest::newRow("none selected, Space") << false << false << none;
        QTest::newRow("none selected, click") << true << false << none;
        QTest::newRow("another layer's, Space") << false << true << other;
    }
    void comboKeySaysWhyItDoesNothing() {
        QFETCH(bool, byClick);
        QFETCH(bool, otherLayer);
        QFETCH(QString, why);
        open(SelectedTab::combo);
        if (otherLayer) selections().setLayer(Layer::layer1);
        else selections().setCombo(Combo::placeholder());
        e->settle();
        QVERIFY(!config().isComboShown());
        auto* canvas = e->shown<AllDeviceView>();
        auto* focus = canvas->findChild<KeyboardFocus*>();
        const int steps = undoSteps();
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        if (byClick) {
            KeyboardKeyView* f1 = nullptr;
            for (KeyboardKeyView* cell : focus->cells())
                if (sourceOf(cell->keyboardKey()) == QStringLiteral("F1")) f1 = cell;
            QVERIFY(f1);
            pointerClick(screenPoint(f1, f1->keytopRect()));
        } else {
            canvas->setFocus(Qt::TabFocusReason);
            e->settle();
            windowClick(Qt::Key_Right);
            QCOMPARE(ringOn(*focus), QStringLiteral("F1"));
            windowClick(Qt::Key_Space);
        }
        e->settle();
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), why);
        QCOMPARE(undoSteps(), steps);
        QToolTip::hideText();
    }

    // After the drawn keyboard, Tab visits the device plates' buttons in the order they stand, left
    // to right and line by line (at 1,024 px the plus buttons stand on a line under the plate), also
    // once a device was added and taken back.
    void plateButtonsKeepTheirTabOrder() {
        open(SelectedTab::remap);
        e->choose(e->editor().tabPicker(), QStringLiteral("DeviceEdit"));
        auto* canvas = e->shown<AllDeviceView>();
        auto stopsAfterKeyboard = [&] {
            canvas->setFocus(Qt::TabFocusReason);
            e->settle();
            QStringList names;
            for (int i = 0; i < 8; ++i) {
                windowClick(Qt::Key_Tab);
                QWidget* at = QApplication::focusWidget();
                if (!at || !canvas->isAncestorOf(at)) break;
                names << at->accessibleName();
            }
            return names;
        };
        const QStringList order{"Remove Device", "Device Settings", "Add other device", "Add mouse device"};
        QCOMPARE(stopsAfterKeyboard(), order);
        canvas->setFocus(Qt::TabFocusReason);
        e->settle();
        for (int i = 0; i < 4; ++i) windowClick(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), canvas->plusButton(Devices::mouse));
        windowClick(Qt::Key_Space);
        e->settle();
        QVERIFY(config().keymap()->validSections()->contains(Devices::mouse));
        windowClick(Qt::Key_Z, Qt::ControlModifier);
        e->settle();
        QVERIFY(!config().keymap()->validSections()->contains(Devices::mouse));
        QCOMPARE(stopsAfterKeyboard(), order);
    }

    // The drawn keyboard's ring, left on another key in the combo tab, comes back on the selected
    // key when the focus comes back to it in the remap tab.
    void ringComesBackToTheSelection() {
        open(SelectedTab::remap);
        auto* canvas = e->shown<AllDeviceView>();
        auto* focus = canvas->findChild<KeyboardFocus*>();
        canvas->setFocus(Qt::TabFocusReason);
        e->settle();
        windowClick(Qt::Key_Right);
        windowClick(Qt::Key_Space);
        QCOMPARE(selectedKey(), QStringLiteral("F1"));
        e->choose(e->editor().tabPicker(), QStringLiteral("Combo"));
        canvas->setFocus(Qt::TabFocusReason);
        e->settle();
        windowClick(Qt::Key_Right);
        windowClick(Qt::Key_Right);
        QCOMPARE(ringOn(*focus), QStringLiteral("F3"));
        e->choose(e->editor().tabPicker(), QStringLiteral("Remap"));
        e->editor().tabPicker()->setFocus(Qt::TabFocusReason);
        canvas->setFocus(Qt::TabFocusReason);
        e->settle();
        QCOMPARE(ringOn(*focus), QStringLiteral("F1"));
    }

    // A click focuses the step editor with no ring beside the step it selects, and a right press
    // moves nothing; the first arrow key then shows the ring on the clicked step, the next goes on.
    void stepEditorClicksShowOneMark() {
        open(SelectedTab::macro);
        auto* steps = e->shown<SelectedMacro_ToDetail_macrosView>();
        QVERIFY(steps && steps->cells().size() == 3);
        auto marked = [steps] {
            QString found;
            for (ToDetail_macroView* cell : steps->cells())
                if (cell->isFocusMarked()) found += QString::fromStdString(cell->step()->outputAndDisplay()->display());
            if (auto* control = qobject_cast<HoverSymbolButton*>(steps->cursorItem());
                control && control->hasKeyboardMark())
                found += QStringLiteral("control");
            return found;
        };
        e->click(screenPoint(steps->cells()[0]));
        QVERIFY(steps->hasFocus());
        QCOMPARE(QString::fromStdString(selections().toDetail_macro()->outputAndDisplay()->display()),
                 QStringLiteral("B"));
        QCOMPARE(marked(), QString());
        withMenu([&] { pointerClick(screenPoint(steps->cells()[2]), Qt::RightButton); });
        e->settle();
        QCOMPARE(marked(), QString());
        QCOMPARE(QString::fromStdString(selections().toDetail_macro()->outputAndDisplay()->display()),
                 QStringLiteral("B"));
        windowClick(Qt::Key_Right);
        QCOMPARE(marked(), QStringLiteral("B"));
        windowClick(Qt::Key_Right);
        QCOMPARE(marked(), QStringLiteral("control"));
        QCOMPARE(steps->cursor(), 2);
    }

    // A click on a palette key taps it and focuses the palette with no ring; a right press shows
    // none either; the first arrow key shows the ring on the clicked key, the next goes on.
    void paletteClickShowsNoRing() {
        open(SelectedTab::remap);
        PaletteSurface* surface = paletteWithF1Selected();
        QVERIFY(surface);
        e->shown<AllDeviceView>()->setFocus(Qt::TabFocusReason);
        e->settle();
        e->click(screenPoint(surface, surface->cellFrame(2)));
        QVERIFY(surface->hasFocus());
        QCOMPARE(halves(QStringLiteral("F1")), QStringLiteral("tap {, hold -, tap/hold off"));
        QVERIFY(!surface->showsRing());
        withMenu([&] { pointerClick(screenPoint(surface, surface->cellFrame(4)), Qt::RightButton); });
        e->settle();
        QVERIFY(!surface->showsRing());
        windowClick(Qt::Key_Right);
        QVERIFY(surface->showsRing());
        QCOMPARE(surface->focusedCell(), std::optional<std::size_t>(2));
        windowClick(Qt::Key_Right);
        QCOMPARE(surface->focusedCell(), std::optional<std::size_t>(3));
    }

    // After a menu's action redraws the rows under the ring, the ring stays in its place (on the
    // strip, or on the key that moved into it) and the next arrow key goes on from there.
    void ringSurvivesAMenuAction_data() {
        QTest::addColumn<int>("rights");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("ring");
        QTest::addColumn<QString>("next");
        QTest::newRow("Add 5 Keys from a strip") << 1 << "Add 5 Keys"
                                                 << "add before A"
                                                 << "A";
        QTest::newRow("delete a key") << 2 << "delete"
                                      << "F2"
                                      << "add before F3";
    }
    void ringSurvivesAMenuAction() {
        QFETCH(int, rights);
        QFETCH(QString, item);
        QFETCH(QString, ring);
        QFETCH(QString, next);
        open(SelectedTab::deviceEdit);
        auto* canvas = e->shown<AllDeviceView>();
        auto* focus = canvas->findChild<KeyboardFocus*>();
        canvas->setFocus(Qt::TabFocusReason);
        e->settle();
        for (int i = 0; i < rights; ++i) windowClick(Qt::Key_Right);
        QVERIFY(withMenu([] { windowClick(Qt::Key_F10, Qt::ShiftModifier); }, item).contains(item));
        e->settle();
        QTRY_COMPARE(ringOn(*focus), ring);
        QTRY_COMPARE(QApplication::focusWidget(), canvas);
        windowClick(Qt::Key_Right);
        QCOMPARE(ringOn(*focus), next);
    }

    // The focus leaving a palette or the step editor by Tab scrolls nothing: the ringed place stays
    // in sight, also when it comes back.
    void focusLeavingKeepsTheScroll_data() {
        QTest::addColumn<bool>("steps");
        QTest::newRow("palette") << false;
        QTest::newRow("step editor") << true;
    }
    void focusLeavingKeepsTheScroll() {
        QFETCH(bool, steps);
        open(steps ? SelectedTab::macro : SelectedTab::remap);
        QWidget* stop = nullptr;
        if (steps) {
            ToDetail_macroCollection::Steps many;
            for (int i = 0; i < 150; ++i)
                many.push_back(std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::a)));
            selections().macro()->setToDetailCollection(ToDetail_macroCollection::make(many));
            e->settle();
            stop = e->shown<SelectedMacro_ToDetail_macrosView>();
        } else {
            stop = e->shown<PaletteSurface>();
        }
        QScrollArea* area = nullptr;
        for (QWidget* up = stop->parentWidget(); up && !area; up = up->parentWidget())
            area = qobject_cast<QScrollArea*>(up);
        QVERIFY(area);
        stop->setFocus(Qt::TabFocusReason);
        e->settle();
        // Down into the middle: the area scrolls to follow the ring.
        for (int i = 0; i < (steps ? 8 : 3); ++i) windowClick(Qt::Key_Down);
        e->settle();
        const int scrolled = area->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        windowClick(Qt::Key_Tab);
        e->settle();
        QVERIFY(!stop->hasFocus());
        QCOMPARE(area->verticalScrollBar()->value(), scrolled);
        windowClick(Qt::Key_Backtab, Qt::ShiftModifier);
        e->settle();
        QCOMPARE(QApplication::focusWidget(), stop);
        QCOMPARE(area->verticalScrollBar()->value(), scrolled);
    }
};

QTEST_MAIN(KeyboardParityTest)
#include "keyboard_parity_test.moc"
