// A user's walk through the editor's tabs in the real window, every event sent to the window on
// top at the screen point: clicks, double-clicks that record, right-clicks, hovering until a
// popover shows and then clicking elsewhere, drops on keys and steps. Each checks that it landed
// where the pointer was: on the key cell under an add-strip layer, past an open popover, on the
// double-clicked key rather than the one selected before, on the menu and not under a popover.
// Also: the window's commands from a focused name field, and selections outside the undo history.

#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "EditorWalk.h"
#include "app/ConfigurationView.h"
#include "model/actions/Combo.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "platform/DragPayload.h"
#include "views/widgets/SegmentedControl.h"
#include "recorder/qt/KeyboardMonitor.h"
#include "views/canvas/AllDeviceView.h"
#include "views/canvas/DeviceView.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/RowsAddButtonView.h"
#include "views/canvas/RowsView.h"
#include "views/combos/ComboListView.h"
#include "views/combos/ComboRowView.h"
#include "views/sidebar/SidebarView_Build.h"
#include "views/sidebar/SidebarView_Combo.h"
#include "views/macros/MacroView.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"
#include "runtime/Animations.h"
#include "views/widgets/HoverButtons.h"
#include "views/widgets/PopoverFrame.h"

using namespace kq;
using namespace kq::test;
using TK = ToKeycode;

namespace {

// Claims keys for the widget it watches, as a text field does for the keys it binds: the shortcut
// override is accepted (no shortcut of the window runs) and the key press is the widget's.
class ClaimedKeys : public QObject {
public:
    explicit ClaimedKeys(QList<QKeySequence> keys) : keys_(std::move(keys)) {}
    int pressed = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
        if (!keys_.contains(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()))) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return false;
        }
        ++pressed;
        return true;
    }

private:
    QList<QKeySequence> keys_;
};

} // namespace

class EditorWalkTest : public QObject {
    Q_OBJECT
private slots:
    // deviceEdit: the add-strip layer over the keys lets every event through to the cells but on
    // its strips; the gear's popover opens at the gear and the next click lands.
    void deviceEditTab() {
        Walk w(SelectedTab::deviceEdit);
        auto* inspector = w.window().findChild<SidebarView_Build*>();
        QVERIFY(inspector);
        const auto q = w.key(RowIndex::row3, 1), a = w.key(RowIndex::row4, 1), s = w.key(RowIndex::row4, 2);

        // Click: selected, and the inspector edits it.
        w.clickAt(w.at(q));
        QCOMPARE(w.selections().keyboardKey(), q);
        QCOMPARE(inspector->content(), DeviceEditContent::editor);

        // Right-click: the key's own menu.
        QCOMPARE(pointerMenu(w.at(a)), (QStringList{QStringLiteral("Record Key"), QStringLiteral("delete")}));
        w.settle();

        // Double-click another key: it is selected and records its source.
        w.doubleClickAt(w.at(a));
        QCOMPARE(w.selections().keyboardKey(), a);
        QVERIFY(w.monitor().isMonitoring());
        nativeKey(w.window(), Qt::Key_Z, kEvdevZ);
        w.settle();
        QCOMPARE(a->fromDetail()->display(), std::string("Z"));
        w.endWalk();

        // Drop a source key dragged from another cell: it lands on the key under the pointer.
        const std::string before = s->fromDetail()->display();
        QVERIFY(pointerDrop(w.at(s), makeMimeData(DragClass{.fromDetail = q->fromDetail()})));
        QCOMPARE(s->fromDetail()->display(), q->fromDetail()->display());
        QVERIFY(s->fromDetail()->display() != before);

        // The add strips still take their own clicks.
        RowsAddButtonView* strips = w.plate()->addButtons(Block::main);
        QVERIFY(strips);
        const std::size_t keysBefore = w.config().keymap()->main()->mainRows()->orderedKeys(RowIndex::row1).size();
        HoverSymbolButton* firstStrip = strips->button(0);
        QCOMPARE(strips->strips()[0].row, RowIndex::row1);
        w.clickAt(screenPoint(firstStrip));
        QCOMPARE(w.config().keymap()->main()->mainRows()->orderedKeys(RowIndex::row1).size(), keysBefore + 1);

        // The gear's popover: at the gear, on the screen, and the next click lands on a key.
        w.clickAt(screenPoint(w.plate()->gearButton()));
        PopoverFrame* popover = w.plate()->popover();
        QVERIFY(popover && popover->isVisible());
        QVERIFY(popover->windowType() != Qt::Popup);
        const QPoint tip = popover->mapToGlobal(popover->arrowTip());
        QVERIFY2((tip - screenPoint(w.plate()->gearButton())).manhattanLength() <= w.plate()->gearButton()->width(),
                 "the arrow does not point at the gear");
        const QRect screen = w.window().screen()->availableGeometry();
        QVERIFY(screen.contains(popover->geometry()));
        // A key the popover does not cover: the click lands on it and closes the popover.
        auto free = q;
        for (std::size_t i = 2; popover->geometry().contains(w.at(free)) && i < 10; ++i)
            free = w.key(RowIndex::row3, i);
        QVERIFY(!popover->geometry().contains(w.at(free)));
        w.clickAt(w.at(free));
        QCOMPARE(w.selections().keyboardKey(), free);
        QTRY_VERIFY(!w.plate()->popover() || !w.plate()->popover()->isVisible());
    }

    // remap: the key popover shows on hovering the selected key, grabs nothing and covers nothing
    // of its key; a click elsewhere lands. A double-click on another key while a walk is armed
    // records into that key.
    void remapTab() {
        Walk w(SelectedTab::remap);
        const auto q = w.key(RowIndex::row3, 1), wKey = w.key(RowIndex::row3, 2), e = w.key(RowIndex::row3, 3);
        const auto a = w.key(RowIndex::row4, 1);

        w.clickAt(w.at(q));
        QCOMPARE(w.selections().keyboardKey(), q);
        w.hoverOnto(w.at(q));
        KeyboardKeyView* qCell = w.cell(q);
        QTRY_VERIFY(qCell->showPopover());
        verifyPopoverDoesNotGrab(qCell->popover());
        verifyBeside(qCell->popover(), qCell, qCell->keytopRect());
        // A right-click elsewhere (on I, clear of the popover): the popover goes, I's menu comes.
        QCOMPARE(pointerMenu(w.at(w.key(RowIndex::row3, 8))).size(), 3);
        QTRY_VERIFY(!qCell->showPopover());

        // Again, and a click elsewhere (on a key the popover leaves free) closes it and lands.
        w.hoverOnto(w.at(q));
        QTRY_VERIFY(qCell->showPopover());
        auto free = e;
        for (std::size_t i = 4; qCell->popover()->geometry().contains(w.at(free)) && i < 10; ++i)
            free = w.key(RowIndex::row3, i);
        QVERIFY(!qCell->popover()->geometry().contains(w.at(free)));
        w.clickAt(w.at(free));
        QCOMPARE(w.selections().keyboardKey(), free);
        QTRY_VERIFY(!qCell->showPopover());

        // Double-click Q: a walk is armed on Q. Double-click W: W is selected and records.
        w.doubleClickAt(w.at(q));
        QVERIFY(w.monitor().isMonitoring());
        w.doubleClickAt(w.at(wKey));
        QCOMPARE(w.selections().keyboardKey(), wKey);
        QVERIFY(w.monitor().isMonitoring());
        nativeKey(w.window(), Qt::Key_Z, kEvdevZ);
        w.settle();
        const Layer layer = w.selections().layer();
        const SpecificCondition condition = w.selections().condition();
        QVERIFY(wKey->toDetail(condition, layer)->isCustomized_tap());
        QVERIFY(!q->toDetail(condition, layer)->isCustomized_tap());
        w.endWalk();

        // A palette key dropped on A lands on A.
        QVERIFY(pointerDrop(w.at(a), makeMimeData(paletteKey("P"))));
        QCOMPARE(a->toDetail(condition, layer)->outputAndDisplay_tap()->display(), std::string("P"));
        QCOMPARE(w.selections().keyboardKey(), a);
    }

    // combo: the row's popover shows after resting on the selected row; it grabs nothing, a key
    // click lands; a right-click shows the menu and no popover over it; leaving early opens
    // nothing, and a new combo's row does not open by itself. Selecting is no undo step.
    void comboTab() {
        Walk w(SelectedTab::combo);
        auto* list = w.window().findChild<ComboListView*>();
        QVERIFY(list);
        const auto q = w.key(RowIndex::row3, 1), wKey = w.key(RowIndex::row3, 2), e = w.key(RowIndex::row3, 3);

        // Add Combo, then straight to the keys: no popover, and both key clicks land.
        w.clickAt(screenPoint(list->addButton()));
        QCOMPARE(list->rows().size(), std::size_t(1));
        const auto first = w.selections().combo();
        pointerMove(screenPoint(list->addButton()) + QPoint(1, 0)); // the new row lies here now
        w.clickAt(w.at(q));
        QTest::qWait(ComboRowView::kHoverDelayMs + 150);
        QVERIFY(!list->rows()[0]->showsPopover());
        w.clickAt(w.at(wKey));
        QCOMPARE(first->simultaneouses().size(), std::size_t(2));

        // Rest on the selected row: the popover opens beside it and grabs nothing.
        ComboRowView* row = list->rows()[0];
        w.hoverOnto(screenPoint(row, row->keytopRect()));
        QTRY_VERIFY(row->showsPopover());
        verifyPopoverDoesNotGrab(row->popover());
        verifyBeside(row->popover(), row, row->keytopRect());
        w.clickAt(w.at(e));
        QCOMPARE(first->simultaneouses().size(), std::size_t(3));
        QTRY_VERIFY(!row->showsPopover());

        // Leaving within the delay opens nothing. A loaded machine may let the delay pass before
        // the pointer leaves: then the pointer comes again.
        for (bool leftInTime = false; !leftInTime;) {
            w.hoverOnto(screenPoint(row, row->keytopRect()));
            leftInTime = row->hoverTimerPending();
            pointerMove(w.at(e));
            QTRY_VERIFY(!row->showsPopover());
        }
        QVERIFY(!row->hoverTimerPending());
        QTest::qWait(ComboRowView::kHoverDelayMs + 150);
        QVERIFY(!row->showsPopover());

        // Right-click on the selected row: its menu, and no popover opens over it while it is open.
        w.hoverOnto(screenPoint(row, row->keytopRect()));
        pointerClick(screenPoint(row, row->keytopRect()), Qt::RightButton);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QStringList menu;
        for (QAction* action : open->actions()) menu << action->text();
        QCOMPARE(menu, (QStringList{QStringLiteral("Record Key"), QStringLiteral("delete")}));
        QTest::qWait(ComboRowView::kHoverDelayMs + 200);
        QVERIFY(!row->showsPopover());
        closeMenu(open, &w.window());
        QVERIFY(!row->showsPopover());
        w.settle();

        // Selections are not undo steps: Undo names the last edit and brings its combo back.
        w.clickAt(screenPoint(list->addButton()));
        const auto second = w.selections().combo();
        QVERIFY(second != first);
        ComboRowView* firstRow = nullptr;
        for (ComboRowView* r : list->rows())
            if (r->combo() == first) firstRow = r;
        QVERIFY(firstRow);
        w.clickAt(screenPoint(firstRow, firstRow->keytopRect()));
        QCOMPARE(w.selections().combo(), first);
        w.clickAt(w.at(q)); // takes Q out of the first combo
        QCOMPARE(first->simultaneouses().size(), std::size_t(2));
        for (ComboRowView* r : list->rows())
            if (r->combo() == second) w.clickAt(screenPoint(r, r->keytopRect()));
        QCOMPARE(w.selections().combo(), second);
        QAction* undo = w.f.windowAction(QKeySequence::Undo);
        QCOMPARE(undo->text(), QStringLiteral("Undo Remove Key from Combo"));
        undo->trigger();
        w.settle();
        QCOMPARE(first->simultaneouses().size(), std::size_t(3));
        QCOMPARE(w.selections().combo(), first);
        QCOMPARE(undo->text(), QStringLiteral("Undo Add Combo"));

        // The inspector lists every key of the combo, one row each.
        auto* inspector = w.window().findChild<SidebarView_Combo*>();
        QVERIFY(inspector);
        if (!inspector->isVisible()) w.f.content().toggleInspectorAction()->trigger();
        w.settle();
        QVERIFY(inspector->isVisible());
        QCOMPARE(inspector->keyList()->count(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(inspector->keyList()->visualItemRect(inspector->keyList()->item(i)).height() > 0);
    }

    // macro: the step editor scrolls; clicks, double-clicks and drops land on the step under the
    // pointer; the modifier popover grabs nothing and a click elsewhere lands.
    void macroTab() {
        Walk w(SelectedTab::macro);
        const auto macro = w.config().macroCollection()->collection().front();
        {
            RecordingPause pause;
            w.selections().setMacro(macro);
        }
        w.settle();
        auto* view = w.window().findChild<MacroView*>();
        auto* editor = w.window().findChild<SelectedMacro_ToDetail_macrosView*>();
        QVERIFY(view && editor);
        QTRY_COMPARE(editor->cells().size(), qsizetype(12));
        const auto cellOf = [&](std::size_t i) {
            const auto step = macro->toDetailCollection()->collection().at(i);
            for (ToDetail_macroView* c : editor->cells())
                if (c->step() == step) return c;
            return static_cast<ToDetail_macroView*>(nullptr);
        };
        // Click at the right edge of a step, above the button over the column edge: the step.
        ToDetail_macroView* third = cellOf(2);
        QVERIFY(third);
        QPointer<ToDetail_macroView> thirdGuard(third);
        w.clickAt(third->mapToGlobal(QPoint(third->width() - 3, third->height() / 4)));
        QCOMPARE(w.selections().toDetail_macro(), macro->toDetailCollection()->collection().at(2));
        QCOMPARE(macro->toDetailCollection()->collection().size(), std::size_t(12));

        // Hover the selected step: its modifier popover, which grabs nothing; a click on another
        // step lands.
        QVERIFY(thirdGuard);
        w.hoverOnto(screenPoint(third));
        // Guarded: the click on another step may rebuild the third cell and its popover with it.
        QPointer<PopoverFrame> popover = third->findChild<PopoverFrame*>();
        QVERIFY(popover);
        verifyPopoverDoesNotGrab(popover);
        verifyBeside(popover, third, third->rect().adjusted(6, 6, -6, -6));
        ToDetail_macroView* fifth = cellOf(4);
        QVERIFY(fifth);
        w.clickAt(screenPoint(fifth));
        QCOMPARE(w.selections().toDetail_macro(), fifth->step());
        QTRY_VERIFY(!popover || !popover->isVisible());

        // Double-click the eleventh (second row), record Z into it.
        QScrollArea* scroll = view->stepScrollArea();
        QVERIFY(scroll);
        ToDetail_macroView* eleventh = cellOf(10);
        QVERIFY(eleventh);
        scroll->ensureWidgetVisible(eleventh);
        w.settle();
        w.doubleClickAt(screenPoint(eleventh));
        QCOMPARE(w.selections().toDetail_macro(), eleventh->step());
        QVERIFY(w.monitor().isMonitoring());
        nativeKey(w.window(), Qt::Key_Z, kEvdevZ);
        w.settle();
        QCOMPARE(macro->toDetailCollection()->collection().at(10)->outputAndDisplay()->display(), std::string("Z"));
        w.endWalk();

        // A palette key dropped on the first step lands on it.
        ToDetail_macroView* firstStep = cellOf(0);
        QVERIFY(firstStep);
        scroll->ensureWidgetVisible(firstStep);
        w.settle();
        QVERIFY(pointerDrop(screenPoint(firstStep), makeMimeData(paletteKey("P"))));
        QCOMPARE(macro->toDetailCollection()->collection().at(0)->outputAndDisplay()->display(), std::string("P"));
        QCOMPARE(macro->toDetailCollection()->collection().size(), std::size_t(12));
    }

    // The File and Edit commands reach the window from the focused name field, though the field
    // claims their keys; the field keeps the editing keys it uses.
    void menuCommandsFromTheNameField() {
        Walk w(SelectedTab::remap);
        w.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window()));
        QLineEdit* field = w.f.renameChosen();
        QVERIFY(field);
        // An X11 line edit moves to the end of the line on Ctrl+E, and every line edit undoes its
        // own text on Ctrl+Z; offscreen line edits bind no Ctrl+E, so the field claims both here as
        // it would there. Only the window's filters let the commands run.
        ClaimedKeys claimed({QKeySequence(Qt::CTRL | Qt::Key_E), QKeySequence(Qt::CTRL | Qt::Key_Z)});
        field->installEventFilter(&claimed);
        w.clickAt(screenPoint(field));
        QCOMPARE(QApplication::focusWidget(), field);

        // The rename typed here is undone by the window's Undo.
        field->end(false);
        QTest::keyClicks(field, QStringLiteral("d"));
        w.settle();
        QCOMPARE(w.config().name(), std::string("Templated"));
        QTest::keyClick(w.window().windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        w.settle();
        QCOMPARE(w.config().name(), std::string("Template"));

        QSignalSpy exported(w.f.content().exportMenuAction(), &QAction::triggered);
        QTest::keyClick(w.window().windowHandle(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(exported.count(), 1);
        QCOMPARE(claimed.pressed, 0);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &w.window() && top->isVisible() && top->isWindow() && top->windowType() != Qt::ToolTip)
                top->close();
        w.settle();

        // Select all and copy stay with the field.
        if (QApplication::focusWidget() != field) w.clickAt(screenPoint(field));
        QTest::keyClick(w.window().windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), field->text());
    }
};

QTEST_MAIN(EditorWalkTest)
#include "editor_walk_test.moc"
