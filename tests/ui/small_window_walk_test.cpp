// A user's walk through the editor in the smallest window (1,024×700), where the keyboard and the
// palettes scroll: every event goes to the window on top at the screen point. A scrolled palette's
// first click lands on the cell under the pointer; focus given by the keyboard, and only that,
// scrolls to the palette's ring. Hover popovers close once the pointer has left the key and the
// popover, keep clear of the palette, and do not open by themselves after a drop.

#include <QScrollArea>
#include <QSlider>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <set>
#include <QScrollBar>
#include <QtTest>

#include "EditorWalk.h"
#include "views/canvas/core/LayoutEditing.h"
#include "app/ConfigurationView.h"
#include "model/document/Keymap.h"
#include "model/document/Rows.h"
#include "views/widgets/SegmentedControl.h"
#include "views/widgets/HoverButtons.h"
#include "views/canvas/DeviceDetailView.h"
#include "views/canvas/KeyboardFocus.h"
#include "views/canvas/RowsAddButtonView.h"
#include "views/combos/ComboListView.h"
#include "views/combos/ComboRowView.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"
#include "model/ChangeHub.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/document/FromDetail.h"
#include "platform/DragPayload.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/PaletteSurface.h"
#include "views/widgets/StepSlider.h"

using namespace kq;
using namespace kq::test;

namespace {

constexpr QSize kSmallWindow{1024, 700};

// The palette surface shown in the window, and the scroll area it scrolls in.
PaletteSurface* shownPalette(QWidget& window) {
    for (auto* surface : window.findChildren<PaletteSurface*>())
        if (surface->isVisible()) return surface;
    return nullptr;
}

QScrollArea* scrollAreaOf(QWidget* widget) {
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) return area;
    return nullptr;
}

// A cell of the surface that lies wholly below the area's viewport while it is scrolled to the top.
std::optional<std::size_t> cellBelowTheFold(PaletteSurface* surface, QScrollArea* area) {
    const int shown = area->viewport()->height();
    for (std::size_t i = 0; i < surface->cellCount(); ++i) {
        const QRectF frame = surface->cellFrame(i);
        if (frame.top() > shown + 10 && frame.bottom() < surface->height() - 10) return i;
    }
    return std::nullopt;
}

// Right-clicks at the point and chooses the menu's item `text`; returns whether it was there.
bool pointerMenuChoose(QPoint global, const QString& text) { return pointerMenu(global, text).contains(text); }

// Whether a key cell's keytop lies wholly in sight in the keyboard's scroll area.
bool keytopInSight(const AllDeviceView* canvas, const KeyboardKeyView* cell) {
    const QRect keytop = cell->keytopRect().toAlignedRect();
    const QRect inViewport(cell->mapTo(canvas->viewport(), keytop.topLeft()), keytop.size());
    return canvas->viewport()->rect().contains(inViewport);
}

// Clicks the segment of the editor's tab picker with `label`.
void clickEditorTab(QWidget& window, const QString& label) {
    SegmentedControl* picker = window.findChild<ConfigurationView*>()->tabPicker();
    for (int i = 0; i < picker->count(); ++i)
        if (picker->label(i) == label) pointerClick(screenPoint(picker, picker->segmentRect(i)));
    AppFixture::settle();
}

// The popover's panel on the screen.
QRect panelOnScreen(const PopoverFrame* popover) {
    return {popover->mapToGlobal(popover->panelRect().topLeft()), popover->panelRect().size()};
}

QRect rectOnScreen(const QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }

} // namespace

class SmallWindowWalkTest : public QObject {
    Q_OBJECT
private slots:
    // Scrolled down, a palette's first click lands on the cell under the pointer: the key gets it
    // and the palette stays where it was scrolled, also when the focus comes back to it after a
    // click on the keyboard. Tab into the palette brings its ring into view.
    void scrolledPaletteTakesTheFirstClick() {
        Walk w(SelectedTab::remap, kSmallWindow);
        w.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window()));
        const auto q = w.key(RowIndex::row3, 1);
        const auto wKey = w.key(RowIndex::row3, 2);
        w.clickAt(w.at(q));
        QCOMPARE(w.selections().keyboardKey(), q);

        PaletteSurface* surface = shownPalette(w.window());
        QScrollArea* area = scrollAreaOf(surface);
        QVERIFY(surface && area);
        QVERIFY2(!surface->hasFocus(), "the palette has the focus before it is clicked");
        const auto below = cellBelowTheFold(surface, area);
        QVERIFY2(below, "the palette does not scroll at this size");
        // Scrolled as the wheel scrolls it, the cell in sight.
        const QRect frame = surface->cellFrame(*below).toAlignedRect();
        area->ensureVisible(frame.center().x(), frame.center().y(), frame.width() / 2 + 8, frame.height() / 2 + 8);
        w.settle();
        const int scrolled = area->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        const QString expected = surface->cell(*below).targetItem
                                     ? QString::fromStdString(surface->cell(*below).targetItem->display)
                                     : QString();
        QVERIFY(!expected.isEmpty());

        w.clickAt(screenPoint(surface, surface->cellFrame(*below)));
        const Selections& s = w.selections();
        const auto target = q->toDetail(s.condition(), s.layer());
        QVERIFY2(target->isCustomized_tap(), "the first click into the scrolled palette was lost");
        QCOMPARE(QString::fromStdString(target->outputAndDisplay_tap()->display()), expected);
        QCOMPARE(area->verticalScrollBar()->value(), scrolled);
        QVERIFY(surface->hasFocus());
        // The tap walked the selection on to W.
        QCOMPARE(w.selections().keyboardKey(), wKey);

        // The focus goes to the keyboard by a click and comes back by a click: no jump either way.
        w.clickAt(w.at(q));
        QCOMPARE(area->verticalScrollBar()->value(), scrolled);
        const auto next = *below + 1 < surface->cellCount() &&
                                  surface->cellFrame(*below + 1).top() == surface->cellFrame(*below).top()
                              ? *below + 1
                              : *below;
        w.clickAt(screenPoint(surface, surface->cellFrame(next)));
        QCOMPARE(area->verticalScrollBar()->value(), scrolled);
        QVERIFY(q->toDetail(s.condition(), s.layer())->isCustomized_tap());

        // Scrolled back to the top, Tab from the keyboard into the palette: the ring, on the
        // cell last pressed, comes into view.
        area->verticalScrollBar()->setValue(0);
        w.settle();
        surface->clearFocus();
        w.settle();
        surface->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(surface->focusedCell(), std::optional<std::size_t>(next));
        QTRY_VERIFY(area->verticalScrollBar()->value() > 0);
    }

    // A key's popover opened by hovering stays while the pointer goes from the key into it and
    // back, and closes a moment after the pointer has left both.
    void keyPopoverClosesOnceThePointerHasLeftKeyAndPopover() {
        Walk w(SelectedTab::remap, kSmallWindow);
        const auto key = w.key(RowIndex::row3, 1);
        const auto far = w.key(RowIndex::row3, 9);
        w.clickAt(w.at(key));
        w.hoverOnto(w.at(key));
        KeyboardKeyView* cell = w.cell(key);
        QTRY_VERIFY(cell->showPopover());
        QPointer<PopoverFrame> popover = cell->popover();
        verifyPopoverDoesNotGrab(popover);

        // Into the popover by its arrow, and about in it: it stays.
        const QPoint tip = popover->mapToGlobal(popover->arrowTip());
        pointerMove(tip + (tip - w.at(key)) / 4);
        pointerMove(popover->mapToGlobal(popover->panelRect().center()));
        QTest::qWait(PopoverFrame::kHoverLeaveMs * 2);
        QVERIFY(popover->isVisible());
        // Back onto the key: it stays.
        pointerMove(w.at(key));
        QTest::qWait(PopoverFrame::kHoverLeaveMs * 2);
        QVERIFY(popover->isVisible());
        // Off both, onto another key: it closes, a moment later.
        QVERIFY(!popover->geometry().contains(w.at(far)));
        pointerMove(w.at(far));
        QVERIFY(popover->isVisible());
        QTRY_VERIFY(!popover->isVisible());

        // Again, and straight off the key without entering the popover: it closes too.
        w.hoverOnto(w.at(key));
        QTRY_VERIFY(cell->showPopover());
        pointerMove(w.at(far));
        QTRY_VERIFY(!cell->showPopover());
    }

    // Key popovers lie clear of the palette where the screen has room elsewhere (beside the key,
    // or above it), so the click on a palette key that follows lands on the palette.
    void keyPopoversKeepClearOfThePalette() {
        Walk w(SelectedTab::remap, kSmallWindow);
        auto* palette = w.window().findChild<CustomizeKeyAndMacroKeyView*>();
        QVERIFY(palette && palette->isVisible());
        // A key of the top row, keys of the middle and the bottom row.
        for (const auto& key : {w.key(RowIndex::row1, 1), w.key(RowIndex::row3, 1), w.key(RowIndex::row5, 3)}) {
            KeyboardKeyView* cell = w.cell(key);
            if (!cell->visibleRegion().boundingRect().contains(cell->keytopRect().center().toPoint())) continue;
            w.clickAt(w.at(key));
            w.hoverOnto(w.at(key));
            QTRY_VERIFY(cell->showPopover());
            PopoverFrame* popover = cell->popover();
            verifyBeside(popover, cell, cell->keytopRect());
            QVERIFY(w.window().screen()->availableGeometry().contains(popover->geometry()));
            const QString name = QString::fromStdString(key->fromDetail()->display());
            QVERIFY2(!panelOnScreen(popover).intersects(rectOnScreen(palette)),
                     qPrintable(QStringLiteral("the popover of %1 covers the palette").arg(name)));
            // The window with the popover where it lies, for a person to look at.
            QPixmap picture = w.window().grab();
            {
                QPainter painter(&picture);
                painter.drawPixmap(popover->mapToGlobal(QPoint(0, 0)) - w.window().mapToGlobal(QPoint(0, 0)),
                                   popover->grab());
            }
            QVERIFY(picture.save(QStringLiteral(KEYQUILT_BUILD_DIR "/small_window_popover_%1.png").arg(name)));
            pointerMove(screenPoint(palette));
            QTRY_VERIFY(!popover->isVisible());
        }
    }

    // A palette key dropped on a key selects it, and the pointer that let go rests there: no
    // popover opens until the pointer has left the key and come back.
    void noPopoverAfterADrop() {
        Walk w(SelectedTab::remap, kSmallWindow);
        const auto a = w.key(RowIndex::row4, 1);
        pointerMove(w.at(w.key(RowIndex::row1, 5)));
        QVERIFY(pointerDrop(w.at(a), makeMimeData(paletteKey("P"))));
        QCOMPARE(w.selections().keyboardKey(), a);
        // The pointer comes to rest on the key after the drop.
        pointerMove(w.at(a));
        pointerMove(w.at(a) + QPoint(2, 1));
        w.settle();
        KeyboardKeyView* cell = w.cell(a);
        QVERIFY2(!cell->showPopover(), "the popover opened by itself after the drop");
        // Away and back: now it opens.
        w.hoverOnto(w.at(a));
        QTRY_VERIFY(cell->showPopover());
    }

    // A macro step's popover behaves as a key's: clear of the palette, closed once the pointer
    // has left the step and the popover, and not opened by a drop on the selected step.
    void macroStepPopoverAsAKeys() {
        Walk w(SelectedTab::macro, kSmallWindow);
        const auto macro = w.config().macroCollection()->collection().front();
        {
            RecordingPause pause;
            w.selections().setMacro(macro);
        }
        w.settle();
        auto* editor = w.window().findChild<SelectedMacro_ToDetail_macrosView*>();
        auto* palette = w.window().findChild<CustomizeKeyAndMacroKeyView*>();
        QVERIFY(editor && palette);
        QTRY_COMPARE(editor->cells().size(), qsizetype(12));
        ToDetail_macroView* step = editor->cells().at(1);
        w.clickAt(screenPoint(step));
        QCOMPARE(w.selections().toDetail_macro(), step->step());
        w.hoverOnto(screenPoint(step));
        QTRY_VERIFY(step->popover() && step->popover()->isVisible());
        QPointer<PopoverFrame> popover = qobject_cast<PopoverFrame*>(step->popover());
        verifyPopoverDoesNotGrab(popover);
        verifyBeside(popover, step, step->rect().adjusted(6, 6, -6, -6));
        QVERIFY2(!panelOnScreen(popover).intersects(rectOnScreen(palette)), "the step's popover covers the palette");
        pointerMove(screenPoint(editor->cells().at(6)));
        QTRY_VERIFY(!popover);

        // A palette key dropped on the selected step: the pointer rests there, nothing opens.
        QVERIFY(pointerDrop(screenPoint(step), makeMimeData(paletteKey("P"))));
        pointerMove(screenPoint(step));
        pointerMove(screenPoint(step) + QPoint(1, 1));
        w.settle();
        QVERIFY2(!step->popover(), "the step's popover opened by itself after the drop");
    }

    // The device popover goes with its gear when the key-size slider shrinks the plate under it:
    // its arrow keeps pointing at the gear. Back at the largest keys, the keyboard's pane is as
    // tall as it was there before: the palette gives back the height it took from small keys. (At
    // the first window's size: in the smallest window the palette is at its least at every key
    // size, in a large one the keys fitted to the pane leave it all it asks for.)
    void gearPopoverFollowsItsPlate() {
        Walk w(SelectedTab::deviceEdit, QSize(1296, 810));
        w.clickAt(screenPoint(w.plate()->gearButton()));
        QPointer<PopoverFrame> popover = w.plate()->popover();
        QVERIFY(popover && popover->isVisible());
        auto* details = popover->findChild<DeviceDetailView*>();
        QVERIFY(details && details->keySizeSlider());
        auto* canvas = w.window().findChild<AllDeviceView*>();
        QVERIFY(canvas);
        QTest::keyClick(details->keySizeSlider()->slider(), Qt::Key_End);
        w.settle();
        const int largestHigh = canvas->height();
        const QPoint gearBefore = screenPoint(w.plate()->gearButton());
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Right, Qt::Key_End}) {
            QTest::keyClick(details->keySizeSlider()->slider(), key);
            w.settle();
            if (key == Qt::Key_Home) QVERIFY(canvas->height() < largestHigh);
            if (key == Qt::Key_End) QCOMPARE(canvas->height(), largestHigh);
            QVERIFY(popover && popover->isVisible());
            const QPoint gear = screenPoint(w.plate()->gearButton());
            const QPoint tip = popover->mapToGlobal(popover->arrowTip());
            QVERIFY2((tip - gear).manhattanLength() <= w.plate()->gearButton()->width(),
                     qPrintable(QStringLiteral("the arrow points at %1,%2, the gear is at %3,%4")
                                    .arg(tip.x())
                                    .arg(tip.y())
                                    .arg(gear.x())
                                    .arg(gear.y())));
            if (key == Qt::Key_Home) QVERIFY(gear != gearBefore);
        }
    }

    // Palette taps walk the selection on through the keyboard: each key they reach is scrolled
    // into sight, sideways along a row and down to the next. (With a top row eight keys longer:
    // the built-in keyboard fits the small window whole at a fitted key size.)
    void theSelectionWalksInSight() {
        Walk w(SelectedTab::remap, kSmallWindow);
        {
            ActionScope widen("Add Keys");
            for (int i = 0; i < 8; ++i) w.config().keymap()->main()->mainRows()->append(makeAddedKey(), RowIndex::row1);
        }
        w.settle();
        auto* canvas = w.window().findChild<AllDeviceView*>();
        QVERIFY(canvas);
        // The last key of the top row wholly in sight; those after it are not.
        const auto row = w.config().keymap()->main()->mainRows()->orderedKeys(RowIndex::row1);
        std::size_t last = 0;
        while (last + 1 < row.size() && keytopInSight(canvas, w.cell(row[last + 1]))) ++last;
        QVERIFY2(last + 1 < row.size(), "the whole top row is in sight at this size");
        w.clickAt(w.at(row[last]));
        QCOMPARE(w.selections().keyboardKey(), row[last]);
        PaletteSurface* surface = shownPalette(w.window());
        QVERIFY(surface);
        std::set<const KeyboardKey*> reached;
        for (int tap = 0; tap < int(row.size() - last) + 3; ++tap) {
            w.clickAt(screenPoint(surface, surface->cellFrame(0)));
            const auto selected = w.selections().keyboardKey();
            QVERIFY(selected && selected != KeyboardKey::placeholder());
            reached.insert(selected.get());
            KeyboardKeyView* cell = nullptr;
            for (auto* c : canvas->findChildren<KeyboardKeyView*>())
                if (c->keyboardKey() == selected && c->isVisible()) cell = c;
            QVERIFY(cell);
            QVERIFY2(keytopInSight(canvas, cell),
                     qPrintable(QStringLiteral("%1 is selected out of sight")
                                    .arg(QString::fromStdString(selected->fromDetail()->display()))));
        }
        QVERIFY(reached.size() > row.size() - last); // it went on into the next row
    }

    // Click A, right-click D, close the menu: no ring comes up on A. With a ring on the keyboard
    // (focus by Tab), a click on another key takes the ring away; it never marks one key while
    // another is selected.
    void noStaleRingAfterAMenuOrAClick() {
        Walk w(SelectedTab::remap, kSmallWindow);
        w.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window()));
        auto* focus = w.window().findChild<KeyboardFocus*>();
        auto* canvas = w.window().findChild<AllDeviceView*>();
        QVERIFY(focus && canvas);
        const auto a = w.key(RowIndex::row4, 1), d = w.key(RowIndex::row4, 3), g = w.key(RowIndex::row4, 5);
        const auto ringOnlyOnSelected = [&] {
            return !focus->showsRing() || focus->focusedCell()->keyboardKey() == w.selections().keyboardKey();
        };

        w.clickAt(w.at(a));
        QCOMPARE(w.selections().keyboardKey(), a);
        QVERIFY(canvas->hasFocus());
        QCOMPARE(pointerMenu(w.at(d)).size(), 3); // the two resets and "Record Key"
        // The focus comes back from the closed menu on a later turn of the event loop. On a loaded
        // machine the offscreen platform can hand activation to the closed menu's window late and
        // leave the editor inactive; the user's next click would activate it again, as this does.
        if (!QTest::qWaitFor([&] { return canvas->hasFocus(); }, 10000)) {
            w.window().activateWindow();
            QTRY_VERIFY(canvas->hasFocus());
        }
        w.settle();
        QVERIFY2(!focus->showsRing(), "a ring came up on the keyboard after the menu");
        w.clickAt(w.at(g));
        QCOMPARE(w.selections().keyboardKey(), g);
        QVERIFY(ringOnlyOnSelected());

        // By the keyboard: Tab puts the ring on the selected key; a click on another key takes
        // the ring away; Tab again brings it back on that key.
        canvas->clearFocus();
        canvas->setFocus(Qt::TabFocusReason);
        w.settle();
        QVERIFY(focus->showsRing());
        QCOMPARE(focus->focusedCell()->keyboardKey(), g);
        w.clickAt(w.at(a));
        QCOMPARE(w.selections().keyboardKey(), a);
        QVERIFY(ringOnlyOnSelected());
        QVERIFY(!focus->showsRing());
        canvas->clearFocus();
        canvas->setFocus(Qt::TabFocusReason);
        w.settle();
        QVERIFY(focus->showsRing());
        QCOMPARE(focus->focusedCell()->keyboardKey(), a);
        // Right and Space select the next key, also where the pointer happens to rest on it:
        // the ring stays.
        QTest::keyClick(canvas, Qt::Key_Right);
        const auto next = focus->focusedCell()->keyboardKey();
        QVERIFY(next != a);
        pointerMove(w.at(next));
        QTest::keyClick(canvas, Qt::Key_Space);
        w.settle();
        QCOMPARE(w.selections().keyboardKey(), next);
        QVERIFY(focus->showsRing());
        QVERIFY(ringOnlyOnSelected());
        // A palette tap walks the selection on: the ring goes with it.
        PaletteSurface* surface = shownPalette(w.window());
        pointerClick(screenPoint(surface, surface->cellFrame(0)));
        w.settle();
        QVERIFY(w.selections().keyboardKey() != a);
        QVERIFY(ringOnlyOnSelected());
    }

    // In DeviceEdit, deleting a key that is not selected keeps the selection.
    void deletingAnotherKeyKeepsTheSelection() {
        Walk w(SelectedTab::deviceEdit);
        const auto a = w.key(RowIndex::row4, 1), d = w.key(RowIndex::row4, 3);
        const std::size_t before = w.config().keymap()->main()->mainRows()->orderedKeys(RowIndex::row4).size();
        w.clickAt(w.at(a));
        QCOMPARE(w.selections().keyboardKey(), a);
        QVERIFY(pointerMenuChoose(w.at(d), QStringLiteral("delete")));
        w.settle();
        QCOMPARE(w.config().keymap()->main()->mainRows()->orderedKeys(RowIndex::row4).size(), before - 1);
        QCOMPARE(w.selections().keyboardKey(), a);
        // The selected key itself: the selection goes with it.
        QVERIFY(pointerMenuChoose(w.at(a), QStringLiteral("delete")));
        w.settle();
        QCOMPARE(w.config().keymap()->main()->mainRows()->orderedKeys(RowIndex::row4).size(), before - 2);
        QVERIFY(!w.config().isKeyboardKeySelected());
    }

    // DeviceEdit, whose strip has the add controls, opens at the start of its scroll: the
    // keyboard scrolled down and sideways in Remap shows DeviceEdit from its top-left, "Add
    // Device" whole, also after a key is added.
    void deviceEditOpensAtItsStart() {
        // The full-size keyboard, which scrolls sideways there also at the smallest legible key
        // size (its six rows fit the pane's height at that size, so it scrolls down only where
        // the pane is lower).
        Walk w(SelectedTab::remap, kSmallWindow, KeyboardSize::fullSize);
        auto* canvas = w.window().findChild<AllDeviceView*>();
        QVERIFY(canvas);
        QVERIFY(canvas->horizontalScrollBar()->maximum() > 0);
        canvas->verticalScrollBar()->setValue(canvas->verticalScrollBar()->maximum());
        canvas->horizontalScrollBar()->setValue(canvas->horizontalScrollBar()->maximum());
        w.settle();
        const auto addDeviceInSight = [&] {
            HoverSymbolButton* plus = canvas->plusButton(Devices::other);
            if (!plus) return false;
            const QRect inViewport(plus->mapTo(canvas->viewport(), QPoint(0, 0)), plus->size());
            return canvas->viewport()->rect().contains(inViewport);
        };

        clickEditorTab(w.window(), QStringLiteral("DeviceEdit"));
        w.settle();
        QCOMPARE(w.selections().tab(), SelectedTab::deviceEdit);
        QCOMPARE(canvas->verticalScrollBar()->value(), 0);
        QVERIFY2(addDeviceInSight(), "\"Add Device\" is cut");
        // Adding a key keeps the view where the tab opened it.
        RowsAddButtonView* strips = w.plate()->addButtons(Block::main);
        QVERIFY(strips);
        HoverSymbolButton* strip = strips->button(0);
        const QRect stripInViewport(strip->mapTo(canvas->viewport(), QPoint(0, 0)), strip->size());
        if (canvas->viewport()->rect().contains(stripInViewport.center())) {
            w.clickAt(screenPoint(strip));
            QCOMPARE(canvas->verticalScrollBar()->value(), 0);
            QVERIFY(addDeviceInSight());
        }
    }

    // The combo row's popover closes, as a key's does, once the pointer has left the row and the
    // popover; it does not stay over the keyboard until a click.
    void comboPopoverClosesOnLeaving() {
        Walk w(SelectedTab::combo);
        auto* list = w.window().findChild<ComboListView*>();
        QVERIFY(list);
        w.clickAt(screenPoint(list->addButton()));
        QCOMPARE(list->rows().size(), std::size_t(1));
        ComboRowView* row = list->rows()[0];
        w.hoverOnto(screenPoint(row, row->keytopRect()));
        QTRY_VERIFY(row->showsPopover());
        // Off the row onto a key of the keyboard, no click: it closes.
        pointerMove(w.at(w.key(RowIndex::row3, 5)));
        QTRY_VERIFY(!row->showsPopover());
        // Again, through the popover: it stays while the pointer is in it, and closes after.
        w.hoverOnto(screenPoint(row, row->keytopRect()));
        QTRY_VERIFY(row->showsPopover());
        QPointer<PopoverFrame> popover = row->popover();
        pointerMove(popover->mapToGlobal(popover->panelRect().center()));
        QTest::qWait(PopoverFrame::kHoverLeaveMs * 2);
        QVERIFY(row->showsPopover());
        pointerMove(w.at(w.key(RowIndex::row3, 5)));
        QTRY_VERIFY(!row->showsPopover());
    }
};

QTEST_MAIN(SmallWindowWalkTest)
#include "small_window_walk_test.moc"
