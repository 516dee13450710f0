// The window by keyboard alone, from a known focus: Tab goes round every area whatever the
// inspector shows, the menu bar during a rename gives the focus back where a ring shows it, and a
// new edit ends what Redo could do.

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <set>

#include "../EditorWindow.h"
#include "app/SidebarColumn.h"
#include "app/library/ConfigurationListView.h"
#include "model/ChangeHub.h"
#include "model/actions/Macro.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/ToDetail_multi.h"
#include "recorder/qt/KeyboardMonitor.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/RowsView.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/KeytopDetails.h"
#include "views/macros/UserMacrosListView.h"
#include "views/palettes/PaletteSurface.h"
#include "views/sidebar/MultiActionsView.h"
#include "views/sidebar/MultiTapStepView.h"
#include "views/sidebar/SidebarView_Combo.h"
#include "views/sidebar/core/MultiTapSteps.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/StepSlider.h"

using namespace kq;
using namespace kq::test;

namespace {

// What part of the window a focused widget belongs to, in the user's words.
QString areaOf(EditorWindow& w, QWidget* focus) {
    if (!focus) return QStringLiteral("nothing");
    const auto within = [focus](const QWidget* area) { return area && (area == focus || area->isAncestorOf(focus)); };
    if (within(&w.f.list())) return QStringLiteral("configurations");
    if (focus == w.editor().tabPicker()) return QStringLiteral("tab picker");
    if (focus == w.editor().helpButton()) return QStringLiteral("help");
    if (qobject_cast<QSlider*>(focus) && qobject_cast<StepSlider*>(focus->parentWidget()))
        return QStringLiteral("slider");
    if (within(w.f.content().inspector())) return QStringLiteral("inspector");
    for (QWidget* up = focus; up; up = up->parentWidget()) {
        if (qobject_cast<AllDeviceView*>(up)) return QStringLiteral("keyboard");
        if (qobject_cast<PaletteSurface*>(up)) return QStringLiteral("palette");
        if (qobject_cast<QToolBar*>(up)) return QStringLiteral("toolbar");
    }
    return QStringLiteral("other");
}

// Q selected, its target's tap/hold on (by duration) and multi-tap on with `steps` new steps, the
// multi-tap group open: the step rows.
std::vector<ToDetail_multiView*> stepsOfQ(EditorWindow& w, int steps) {
    w.clickKey(w.keyQ());
    const auto target = w.targetOfQ();
    {
        const RecordingPause quiet;
        target->setIsTapHoldEnabled(true);
        target->setTapHoldType(TapHoldType::duration);
        target->setIsMultiTapHoldEnabled(true);
        for (int i = 0; i < steps; ++i) addStep(*target->multiTapHoldCollection());
    }
    w.settle();
    w.shown<SidebarView_Remap>()->multiActionGroup()->setExpanded(true);
    w.settle();
    return w.shown<MultiActionsView>()->rows();
}

// The toolbar's button of the inspector action.
QWidget* inspectorButton(EditorWindow& w) {
    for (auto* bar : w.window().findChildren<QToolBar*>())
        if (QWidget* button = bar->widgetForAction(w.f.content().toggleInspectorAction())) return button;
    return nullptr;
}

QWidget* shownSlider(EditorWindow& w) {
    for (auto* slider : w.window().findChildren<StepSlider*>())
        if (slider->isVisible()) return slider->slider();
    return nullptr;
}

} // namespace

class FocusWalksTest : public QObject {
    Q_OBJECT

private slots:
    // From each start, Tab (and Shift+Tab) goes once round the window and comes back: every area
    // is reached on the way, whichever threshold slider the inspector shows.
    void tabGoesRoundEveryArea_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("forward");
        const struct {
            SelectedTab tab;
            const char* shows;
        } views[] = {{SelectedTab::remap, "nothing more"},
                     {SelectedTab::remap, "tap hold threshold"},
                     {SelectedTab::remap, "multi-tap threshold"},
                     {SelectedTab::combo, "combo threshold"}};
        for (const auto& view : views)
            for (QSize size : {QSize(1024, 700), QSize(1440, 900)})
                for (const char* from : {"inspector button", "slider", "tab picker"})
                    for (bool forward : {true, false}) {
                        if (QByteArray(from) == "slider" && QByteArray(view.shows) == "nothing more") continue;
                        QTest::addRow("%s, %dx%d, from the %s, %s", view.shows, size.width(), size.height(), from,
                                      forward ? "Tab" : "Shift+Tab")
                            << int(view.tab) << QString::fromLatin1(view.shows) << size << QString::fromLatin1(from)
                            << forward;
                    }
    }
    void tabGoesRoundEveryArea() {
        QFETCH(int, tab);
        QFETCH(QString, shows);
        QFETCH(QSize, size);
        QFETCH(QString, from);
        QFETCH(bool, forward);
        EditorWindow w(static_cast<SelectedTab>(tab), size);
        if (shows == QStringLiteral("combo threshold")) {
            w.view().setLayer(Layer::layer2);
            w.combo()->setIsThresholdEnabled(true);
            w.view().setCombo(w.combo());
            w.settle();
            auto* inspector = w.shown<SidebarView_Combo>();
            QVERIFY(inspector);
            inspector->optionsGroup()->setExpanded(true);
        } else {
            w.clickKey(w.keyQ());
            const auto target = w.targetOfQ();
            if (shows == QStringLiteral("tap hold threshold")) {
                target->setIsTapHoldEnabled(true);
                target->setIs_held_down_threshold_enabled(true);
                target->setIs_alone_timeout_enabled(true);
            } else if (shows == QStringLiteral("multi-tap threshold")) {
                target->setIsMultiTapHoldEnabled(true);
                target->setIsMultiTapThresholdEnabled(true);
            }
            w.settle();
            auto* inspector = w.shown<SidebarView_Remap>();
            QVERIFY(inspector);
            inspector->tapHoldGroup()->setExpanded(true);
            inspector->multiActionGroup()->setExpanded(true);
        }
        w.settle();
        QWidget* slider = shownSlider(w);
        QCOMPARE(slider != nullptr, shows != QStringLiteral("nothing more"));

        QWidget* start = from == QStringLiteral("inspector button") ? inspectorButton(w)
                         : from == QStringLiteral("slider")         ? slider
                                                                    : w.editor().tabPicker();
        QVERIFY(start);
        w.reveal(start);
        start->setFocus(Qt::TabFocusReason);
        w.settle();
        QCOMPARE(QApplication::focusWidget(), start);

        std::set<QString> reached;
        QStringList walk;
        bool round = false;
        for (int press = 0; press < 400 && !round; ++press) {
            QWidget* at = QApplication::focusWidget();
            QVERIFY(at);
            QTest::keyClick(at, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            AppFixture::settle();
            const QString area = areaOf(w, QApplication::focusWidget());
            reached.insert(area);
            if ((walk.isEmpty() || walk.back() != area) && walk.size() < 30) walk << area;
            round = QApplication::focusWidget() == start;
        }
        QVERIFY2(round, qPrintable(QStringLiteral("Tab never came back: ") + walk.join(QStringLiteral(", "))));
        // "?" is a stop as every control is.
        QStringList wanted{"configurations", "tab picker", "help", "keyboard", "palette", "inspector"};
        if (slider) wanted << QStringLiteral("slider");
        for (const QString& area : wanted)
            QVERIFY2(reached.count(area),
                     qPrintable(area + QStringLiteral(" never reached: ") + walk.join(QStringLiteral(", "))));
    }

    // A rename in either list, then the menu bar by Alt+E, then Escape twice: the menu closes, the
    // menu bar lets go, the rename is kept and the focus is back on the list, whose focus shows.
    void menuBarDuringARenameGivesTheFocusBack_data() {
        QTest::addColumn<QString>("list");
        QTest::newRow("configurations") << QStringLiteral("configurations");
        QTest::newRow("macros") << QStringLiteral("macros");
    }
    void menuBarDuringARenameGivesTheFocusBack() {
        QFETCH(QString, list);
        const bool macros = list == QStringLiteral("macros");
        EditorWindow w(macros ? SelectedTab::macro : SelectedTab::remap);
        QAbstractItemView* view = nullptr;
        QLineEdit* field = nullptr;
        if (macros) {
            auto* macroList = w.shown<UserMacrosListView>();
            QVERIFY(macroList);
            view = macroList->list();
            w.view().setMacro(w.macro());
            w.settle();
            view->setFocus(Qt::TabFocusReason);
            QTest::keyClick(view, Qt::Key_F2);
            w.settle();
            field = macroList->renameField();
        } else {
            view = &w.f.list();
            field = w.f.renameChosen();
        }
        QVERIFY(field);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, QStringLiteral(" two"));
        w.settle();

        QTest::keyClick(field, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(qobject_cast<QMenuBar*>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        w.settle();

        // The window's focus is on the list, also once the window is active again.
        QCOMPARE(w.window().focusWidget(), view);
        w.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window()));
        QTRY_COMPARE(QApplication::focusWidget(), view);
        const QString name =
            macros ? QString::fromStdString(w.macro()->name()) : QString::fromStdString(w.config().name());
        QVERIFY2(name.endsWith(QStringLiteral(" two")), qPrintable(name));
        // The list shows it has the focus.
        const QImage focused = view->viewport()->grab().toImage();
        view->clearFocus();
        w.settle();
        QVERIFY(view->viewport()->grab().toImage() != focused);
    }

    // After Undo Delete "X", a new step (an edit of X, a configuration added) ends what Redo
    // could do, as any new step does; undoing and redoing X's own steps does not.
    void aNewStepEndsTheRedo_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("redo");
        QTest::newRow("nothing") << QString() << QStringLiteral("Redo Delete \"B\"");
        QTest::newRow("an edit of the configuration") << QStringLiteral("edit") << QStringLiteral("Redo");
        QTest::newRow("its own undo and redo") << QStringLiteral("undo redo") << QStringLiteral("Redo Delete \"B\"");
    }
    void aNewStepEndsTheRedo() {
        QFETCH(QString, then);
        QFETCH(QString, redo);
        AppFixture f;
        const auto ids = f.seed({"A", "B"});
        KeyquiltApp& app = f.start();
        f.clickRow(ids[1]);
        const auto b = app.viewModel().configuration();
        {
            ActionScope step("Key Size");
            b->setDisplayKeySize(40);
        }
        std::unique_ptr<QMenu> menu(f.list().contextMenuFor(f.model().indexOf(ids[1]), nullptr));
        menu->actions().back()->trigger();
        AppFixture::settle();
        QAction* undo = f.windowAction(QKeySequence::Undo);
        QAction* redoAction = f.windowAction(QKeySequence::Redo);
        undo->trigger();
        AppFixture::settle();
        QCOMPARE(app.viewModel().configuration(), b);
        if (then == QStringLiteral("edit")) {
            ActionScope step("Key Size");
            b->setDisplayKeySize(50);
        } else if (then == QStringLiteral("undo redo")) {
            undo->trigger();
            redoAction->trigger();
        }
        AppFixture::settle();
        QCOMPARE(redoAction->text(), redo);
        redoAction->trigger();
        AppFixture::settle();
        QCOMPARE(f.rowNames().contains(QStringLiteral("B")), redo == QStringLiteral("Redo"));
    }

    // A configuration added after an edit was undone ends that edit's Redo too.
    void anAddedConfigurationEndsTheRedoOfAnEdit() {
        AppFixture f;
        const auto ids = f.seed({"A"});
        KeyquiltApp& app = f.start();
        f.clickRow(ids[0]);
        const auto a = app.viewModel().configuration();
        {
            ActionScope step("Key Size");
            a->setDisplayKeySize(40);
        }
        QAction* undo = f.windowAction(QKeySequence::Undo);
        QAction* redo = f.windowAction(QKeySequence::Redo);
        undo->trigger();
        QCOMPARE(redo->text(), QStringLiteral("Redo Key Size"));
        app.undo().pushLibraryStep(new QUndoCommand(QStringLiteral("Add")));
        QVERIFY(!redo->isEnabled());
    }

    // A multi-tap step filled by keyboard alone: Space or Return on a step's keycap (or its menu)
    // chooses that half, and a palette key tapped by Space then goes there, not to the key's own
    // tap half; the choice walks on to the next step and is given back by Space again or Escape.
    void stepKeycapTakesAPaletteKeyByKeyboard_data() {
        QTest::addColumn<QString>("keycap");   // "tap 0", "hold 0", …
        QTest::addColumn<QStringList>("keys"); // on the keycap, then "palette", then on the palette
        QTest::addColumn<QString>("expected"); // step 0 tap/hold, step 1 tap/hold, the key's tap
        const auto row = [](const char* name, const char* keycap, QStringList keys, const char* expected) {
            QTest::newRow(name) << QString::fromLatin1(keycap) << keys << QString::fromLatin1(expected);
        };
        row("space chooses the tap half", "tap 0", {"Space", "palette", "Space"}, "0/- -/- key -");
        row("return chooses the hold half", "hold 0", {"Return", "palette", "Space"}, "-/0 -/- key -");
        row("the choice walks on to the next step", "tap 0", {"Space", "palette", "Space", "Right", "Space"},
            "0/- 1/- key -");
        row("it stays on the last step", "tap 1", {"Space", "palette", "Space", "Right", "Space"}, "-/- 1/- key -");
        row("space again gives it back", "tap 0", {"Space", "Space", "palette", "Space"}, "-/- -/- key 0");
        row("escape gives it back", "tap 1", {"Return", "Escape", "palette", "Space"}, "-/- -/- key 0");
        row("the menu chooses it", "hold 1", {"menu", "palette", "Right", "Space"}, "-/- -/1 key -");
        row("nothing chosen: the key's tap half", "tap 0", {"palette", "Space"}, "-/- -/- key 0");
    }
    void stepKeycapTakesAPaletteKeyByKeyboard() {
        QFETCH(QString, keycap);
        QFETCH(QStringList, keys);
        QFETCH(QString, expected);
        EditorWindow w(SelectedTab::remap);
        w.clickKey(w.keyQ());
        const auto target = w.targetOfQ();
        // The hold halves show with tap/hold on in the duration style (the chord style has no steps).
        target->setIsTapHoldEnabled(true);
        target->setTapHoldType(TapHoldType::duration);
        target->setIsMultiTapHoldEnabled(true);
        const auto first = addStep(*target->multiTapHoldCollection());
        const auto second = addStep(*target->multiTapHoldCollection());
        w.settle();
        auto* inspector = w.shown<SidebarView_Remap>();
        QVERIFY(inspector);
        inspector->multiActionGroup()->setExpanded(true);
        w.settle();
        auto* steps = w.shown<MultiActionsView>();
        QVERIFY(steps);
        const auto rows = steps->rows();
        QCOMPARE(rows.size(), std::size_t(2));
        const int stepIndex = keycap.back().digitValue();
        KeytopView_ToDetail_multi* start = keycap.startsWith(QStringLiteral("tap"))
                                               ? rows[std::size_t(stepIndex)]->tapKeycap()
                                               : rows[std::size_t(stepIndex)]->holdKeycap();
        PaletteSurface* palette = nullptr;
        for (auto* surface : w.window().findChildren<PaletteSurface*>())
            if (surface->isVisible() && surface->cellCount() > 1 && surface->cell(0).targetItem) palette = surface;
        QVERIFY(palette);
        const ToKeycode cell0 = palette->cell(0).targetItem->output;
        const ToKeycode cell1 = palette->cell(1).targetItem->output;

        w.reveal(start);
        start->setFocus(Qt::TabFocusReason);
        w.settle();
        QCOMPARE(QApplication::focusWidget(), start);
        for (const QString& key : keys) {
            if (key == QStringLiteral("palette")) {
                palette->setFocus(Qt::TabFocusReason);
                w.settle();
                QCOMPARE(QApplication::focusWidget(), palette);
            } else if (key == QStringLiteral("menu")) {
                std::unique_ptr<QMenu> menu(KeytopView_ToDetail_multi::buildMenu(start->step(), start->half(), start));
                QAction* choose = nullptr;
                for (QAction* action : menu->actions())
                    if (action->text() == QStringLiteral("Fill from Palette")) choose = action;
                QVERIFY(choose);
                QVERIFY(!choose->isChecked());
                choose->trigger();
            } else {
                const Qt::Key code = key == QStringLiteral("Space")    ? Qt::Key_Space
                                     : key == QStringLiteral("Return") ? Qt::Key_Return
                                     : key == QStringLiteral("Escape") ? Qt::Key_Escape
                                                                       : Qt::Key_Right;
                QTest::keyClick(QApplication::focusWidget(), code);
            }
            w.settle();
        }
        const auto which = [&](bool customized, const ToKeycode& output) {
            if (!customized) return QStringLiteral("-");
            return output == cell0 ? QStringLiteral("0") : output == cell1 ? QStringLiteral("1") : QStringLiteral("?");
        };
        const auto half = [&](const std::shared_ptr<ToDetail_multi>& step) {
            return which(step->isCustomized_tap(), step->outputAndDisplay_tap()->output()) + QLatin1Char('/') +
                   which(step->isCustomized_hold(), step->outputAndDisplay_hold()->output());
        };
        const QString reached = half(first) + QLatin1Char(' ') + half(second) + QStringLiteral(" key ") +
                                which(target->isCustomized_tap(), target->outputAndDisplay_tap()->output());
        QCOMPARE(reached, expected);
    }

    // A chosen step half is drawn as the selected key is; giving it back draws it as before.
    void aChosenStepLooksChosen() {
        EditorWindow w(SelectedTab::remap);
        w.clickKey(w.keyQ());
        const auto target = w.targetOfQ();
        target->setIsMultiTapHoldEnabled(true);
        addStep(*target->multiTapHoldCollection());
        w.settle();
        w.shown<SidebarView_Remap>()->multiActionGroup()->setExpanded(true);
        w.settle();
        KeytopView_ToDetail_multi* keycap = w.shown<MultiActionsView>()->rows().front()->tapKeycap();
        w.reveal(keycap);
        keycap->setFocus(Qt::TabFocusReason);
        w.settle();
        const QImage before = keycap->grab().toImage();
        QTest::keyClick(keycap, Qt::Key_Space);
        w.settle();
        QVERIFY(keycap->isChosen());
        const QImage chosen = keycap->grab().toImage();
        chosen.save(QStringLiteral(KEYQUILT_BUILD_DIR "/chosen_step_keycap.png"));
        QVERIFY(chosen != before);
        QTest::keyClick(keycap, Qt::Key_Space);
        w.settle();
        QCOMPARE(keycap->grab().toImage(), before);
    }

    // Steps say which they are: a header with the step's number over each, and, where the
    // inspector is too narrow for the halves side by side and the hold stands under the tap, a
    // "Tap" and a "Hold" over each half; the keycaps are named with the step's number.
    void stepsSayWhichTheyAre_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024 by 700") << QSize(1024, 700);
        QTest::newRow("1440 by 900") << QSize(1440, 900);
    }
    void stepsSayWhichTheyAre() {
        QFETCH(QSize, size);
        EditorWindow w(SelectedTab::remap, size);
        const std::vector<ToDetail_multiView*> rows = stepsOfQ(w, 2);
        const auto target = w.targetOfQ();
        QCOMPARE(rows.size(), std::size_t(2));
        QStringList seen;
        for (ToDetail_multiView* row : rows) {
            w.reveal(row);
            QVERIFY(row->header()->isVisible());
            const bool stacked = row->isStacked();
            QCOMPARE(row->tapCaption()->isVisible(), stacked);
            QCOMPARE(row->holdCaption()->isVisible(), stacked);
            if (stacked) {
                // Each caption stands over its own keycap, the hold's under the tap's.
                QVERIFY(row->tapCaption()->mapTo(row, QPoint()).y() < row->tapKeycap()->mapTo(row, QPoint()).y());
                QVERIFY(row->tapKeycap()->mapTo(row, QPoint()).y() < row->holdCaption()->mapTo(row, QPoint()).y());
                QVERIFY(row->holdCaption()->mapTo(row, QPoint()).y() < row->holdKeycap()->mapTo(row, QPoint()).y());
            }
            seen << row->header()->text() + (stacked ? QStringLiteral(" stacked") : QString())
                 << row->tapKeycap()->accessibleName() << row->holdKeycap()->accessibleName();
        }
        // The narrow inspector stacks the halves.
        if (size.width() == 1024) QVERIFY(rows.front()->isStacked());
        const QString stacked = rows.front()->isStacked() ? QStringLiteral(" stacked") : QString();
        QCOMPARE(seen, (QStringList{"Step 1" + stacked, "Step 1 Tap", "Step 1 Hold", "Step 2" + stacked, "Step 2 Tap",
                                    "Step 2 Hold"}));
        // A step moved to the front is step 1.
        moveStep(*target->multiTapHoldCollection(), rows.back()->step()->id(), &rows.front()->step()->id());
        w.settle();
        QCOMPARE(w.shown<MultiActionsView>()->rows().front()->header()->text(), QStringLiteral("Step 1"));
        QCOMPARE(w.shown<MultiActionsView>()->rows().front()->step(), rows.back()->step());
        QCOMPARE(rows.back()->holdKeycap()->accessibleName(), QStringLiteral("Step 1 Hold"));
        w.reveal(rows.front());
        w.shown<MultiActionsView>()->grab().save(
            QStringLiteral(KEYQUILT_BUILD_DIR "/multi_tap_steps_%1.png").arg(size.width()));
    }

    // A click on a step's half ("Drop here") chooses it for the palette, as Space does: the next
    // palette click fills that half, not the key's own tap. A click on the chosen half gives it
    // back; the focus stays where it was. A double-click records into the half and chooses nothing.
    void aClickChoosesAStepHalf() {
        EditorWindow w(SelectedTab::remap);
        ToDetail_multiView* row = stepsOfQ(w, 1).front();
        const auto target = w.targetOfQ();
        KeytopView_ToDetail_multi* hold = row->holdKeycap();
        w.reveal(hold);
        QWidget* focus = QApplication::focusWidget();
        w.click(hold);
        QVERIFY(hold->isChosen());
        QCOMPARE(QApplication::focusWidget(), focus);
        w.click(hold);
        QVERIFY(!hold->isChosen());
        w.click(hold);
        QVERIFY(hold->isChosen());

        const auto [cell, sends] = w.targetPaletteKey(0);
        QVERIFY(!cell.isNull());
        const int steps = w.history().count();
        w.click(cell);
        QVERIFY(row->step()->isCustomized_hold());
        QCOMPARE(row->step()->outputAndDisplay_hold()->output(), sends);
        QVERIFY(!row->step()->isCustomized_tap());
        QVERIFY(!target->isCustomized_tap());
        QCOMPARE(w.history().count(), steps + 1);

        KeyboardMonitor& monitor = *w.f.app->viewModel().keyboardMonitor();
        KeytopView_ToDetail_multi* tap = row->tapKeycap();
        w.reveal(tap);
        const bool holdChosen = hold->isChosen();
        pointerDoubleClick(screenPoint(tap));
        w.settle();
        QVERIFY(monitor.isMonitoring());
        QVERIFY(!tap->isChosen());
        QCOMPARE(hold->isChosen(), holdChosen);
        monitor.stopMonitoring();
    }

    // A rename typed and typed back by Escape leaves no step; nor does a reset of a half that has
    // nothing of its own, so Redo keeps what it had.
    void stepsThatChangeNothingAreNotKept() {
        EditorWindow w(SelectedTab::remap);
        QAction* undo = w.undo();
        const int before = w.history().count();
        QLineEdit* field = w.f.renameChosen();
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("other"));
        w.settle();
        QCOMPARE(w.history().count(), before + 1);
        QTest::keyClick(field, Qt::Key_Escape);
        w.settle();
        QCOMPARE(w.config().name(), std::string("Template"));
        QCOMPARE(w.history().count(), before);

        w.clickKey(w.keyQ());
        const auto target = w.targetOfQ();
        {
            ActionScope step("Tap Hold");
            target->setIsTapHoldEnabled(true);
        }
        undo->trigger();
        w.settle();
        QCOMPARE(w.redo()->text(), QStringLiteral("Redo Tap Hold"));
        auto* inspector = w.shown<SidebarView_Remap>();
        QVERIFY(inspector);
        auto* tap = inspector->findChild<KeyTopView_ToDetail*>();
        QVERIFY(tap);
        w.reveal(tap);
        tap->setFocus(Qt::TabFocusReason);
        w.settle();
        QTest::keyClick(tap, Qt::Key_Delete);
        w.settle();
        QCOMPARE(w.redo()->text(), QStringLiteral("Redo Tap Hold"));
    }

    // In the window, as a user reaches them: "Reset Key" in the menu of a drawn key with nothing
    // of its own, and Delete or "Reset Custom" on a multi-tap step's empty half, make no undo step,
    // so Redo keeps what it had.
    void nothingToTakeBackMakesNoStep_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Reset Key on a key with nothing custom") << "reset key";
        QTest::newRow("Delete on an empty step half") << "delete";
        QTest::newRow("Reset Custom on an empty step half") << "reset custom";
    }
    void nothingToTakeBackMakesNoStep() {
        QFETCH(QString, how);
        EditorWindow w(SelectedTab::remap);
        w.clickKey(w.keyQ());
        const auto target = w.targetOfQ();
        KeytopView_ToDetail_multi* half = nullptr;
        if (how != QStringLiteral("reset key")) {
            half = stepsOfQ(w, 1).front()->tapKeycap();
            w.reveal(half);
        }
        // Something for Redo to keep: a step undone, elsewhere than the key.
        const auto other =
            w.config().keymap()->enabledKeysWithoutSpacers().at(5)->toDetail(w.view().condition(), w.view().layer());
        {
            ActionScope step("Tap Hold");
            other->setIsTapHoldEnabled(true);
        }
        w.undo()->trigger();
        w.settle();
        QCOMPARE(w.redo()->text(), QStringLiteral("Redo Tap Hold"));
        const int steps = w.history().count();
        if (how == QStringLiteral("reset key")) {
            QVERIFY(target->isAtDefaults());
            auto* plate = w.shown<AllDeviceView>()->deviceView(Devices::main);
            auto* cell = qobject_cast<KeyboardKeyView*>(plate->rowsView(Block::main)->cellOf(w.keyQ().get()));
            QVERIFY(cell);
            const QStringList menu = pointerMenu(screenPoint(cell, cell->keytopRect()), cell->resetCurrentText());
            QVERIFY(menu.contains(cell->resetCurrentText()));
        } else if (how == QStringLiteral("delete")) {
            half->setFocus(Qt::TabFocusReason);
            w.settle();
            QTest::keyClick(w.window().windowHandle(), Qt::Key_Delete);
        } else {
            // Offered, but off: there is nothing of its own to reset.
            const QStringList menu = menuWhile([&] { pointerClick(screenPoint(half), Qt::RightButton); }, {}, true);
            QVERIFY2(menu.contains(QStringLiteral("Reset Custom (off)")), qPrintable(menu.join(QStringLiteral(", "))));
        }
        w.settle();
        QCOMPARE(w.history().count(), steps);
        QCOMPARE(w.redo()->text(), QStringLiteral("Redo Tap Hold"));
    }

    // "add" in the multi-tap section, pressed by Space again and again in a small window: the
    // button stays in sight, and the new steps lie between the threshold and "add" in the Tab
    // order, so Shift+Tab from "add" reaches the last step's stops.
    void addingStepsByKeyboardKeepsThemInReach() {
        EditorWindow w(SelectedTab::remap, QSize(1024, 700));
        w.clickKey(w.keyQ());
        const auto target = w.targetOfQ();
        target->setIsMultiTapHoldEnabled(true);
        w.settle();
        w.shown<SidebarView_Remap>()->multiActionGroup()->setExpanded(true);
        w.settle();
        auto* steps = w.shown<MultiActionsView>();
        QVERIFY(steps);
        QPushButton* add = steps->addButton();
        w.reveal(add);
        add->setFocus(Qt::TabFocusReason);
        w.settle();
        QScrollArea* area = nullptr;
        for (QWidget* up = add->parentWidget(); up && !area; up = up->parentWidget())
            area = qobject_cast<QScrollArea*>(up);
        QVERIFY(area);
        for (int press = 0; press < 6; ++press) {
            QCOMPARE(QApplication::focusWidget(), add);
            QTest::keyClick(add, Qt::Key_Space);
            w.settle();
            const QRect shown(add->mapTo(area->viewport(), QPoint(0, 0)), add->size());
            QVERIFY2(area->viewport()->rect().contains(shown),
                     qPrintable(QStringLiteral("after %1 adds").arg(press + 1)));
        }
        QCOMPARE(target->multiTapHoldCollection()->collection().size(), std::size_t(6));
        // Back from "add": the last step's stops, then its keycap.
        const auto rows = steps->rows();
        QWidget* lastTap = rows.back()->tapKeycap();
        bool reached = false;
        for (int press = 0; press < 12 && !reached; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            w.settle();
            QVERIFY2(rows.back()->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(QApplication::focusWidget()->metaObject()->className()));
            reached = QApplication::focusWidget() == lastTap;
        }
        QVERIFY(reached);
        // And on from the first step's keycap, the steps in their order, then "add".
        rows.front()->tapKeycap()->setFocus(Qt::TabFocusReason);
        w.settle();
        std::size_t row = 0;
        for (int press = 0; press < 200 && QApplication::focusWidget() != add; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            w.settle();
            QWidget* at = QApplication::focusWidget();
            if (at == add) break;
            while (row < rows.size() && !rows[row]->isAncestorOf(at)) ++row;
            QVERIFY2(row < rows.size(),
                     qPrintable(QStringLiteral("left the steps for ") + at->metaObject()->className()));
        }
        QCOMPARE(QApplication::focusWidget(), add);
    }
};

QTEST_MAIN(FocusWalksTest)
#include "focus_walks_test.moc"
