// A popover opens beside what it was opened from and clear of the controls the person reaches
// for next, the condition menu and the layer buttons, wherever the window leaves it room: at
// 1,024 by 700 the combo row's popover and a key's popover keep off the strip above the keyboard,
// and the combo row's popover off the combo list's own controls (its sort switch and "add" button).

#include <QtTest>

#include "EditorWalk.h"
#include "views/canvas/LayerSelectorView.h"
#include "views/canvas/SelectConditionAndLayerView.h"
#include "views/combos/ComboListView.h"
#include "views/combos/ComboRowView.h"
#include "views/widgets/SwitchButton.h"

using namespace kq;
using namespace kq::test;

namespace {

QRect onScreen(const QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }

QRect panelOnScreen(const PopoverFrame* popover) {
    return {popover->mapToGlobal(popover->panelRect().topLeft()), popover->panelRect().size()};
}

// The strip's controls: the slot menu and each layer button.
std::vector<std::pair<QString, QRect>> stripControls(EditorWindow& e) {
    auto* strip = e.shown<SelectConditionAndLayerView>();
    std::vector<std::pair<QString, QRect>> controls{{QStringLiteral("condition menu"), onScreen(strip->slotMenu())}};
    for (Layer layer : allLayers()) {
        const auto* button = strip->layerButtons()->button(layer);
        controls.emplace_back(button->text(), onScreen(button));
    }
    return controls;
}

void verifyClearOf(const PopoverFrame* popover, const std::vector<std::pair<QString, QRect>>& controls) {
    const QRect panel = panelOnScreen(popover);
    for (const auto& [name, rect] : controls)
        QVERIFY2(!panel.intersects(rect), qPrintable(name + QStringLiteral(" is under the popover")));
}

void verifyClearOfTheStrip(EditorWindow& e, const PopoverFrame* popover) { verifyClearOf(popover, stripControls(e)); }

// The combo list's controls beside its rows.
std::vector<std::pair<QString, QRect>> listControls(EditorWindow& e) {
    auto* list = e.shown<ComboListView>();
    return {{QStringLiteral("sort switch"), onScreen(list->sortSwitch())},
            {QStringLiteral("add button"), onScreen(list->addButton())}};
}

} // namespace

class PopoverPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void comboRowPopoverKeepsOffTheStrip() {
        EditorWindow w(SelectedTab::combo, QSize(1024, 700));
        w.click(w.shown<SelectLayerButtonViews>()->button(Layer::layer2));
        auto* list = w.shown<ComboListView>();
        QVERIFY(list && !list->rows().empty());
        ComboRowView* row = list->rows().front();
        w.click(screenPoint(row, row->keytopRect()));
        QCOMPARE(w.view().combo(), w.combo());

        w.hoverOnto(screenPoint(row, row->keytopRect()));
        QTRY_VERIFY_WITH_TIMEOUT(row->showsPopover(), 1500);
        verifyPopoverDoesNotGrab(row->popover());
        verifyBeside(row->popover(), row, row->keytopRect());
        verifyClearOfTheStrip(w, row->popover());
        QVERIFY(w.window().grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/popover_combo_row_1024x700.png")));
        verifyClearOf(row->popover(), listControls(w));

        // The way to the sort switch crosses no popover either.
        const bool sorted = w.shown<ComboListView>()->sortSwitch()->isChecked();
        pointerMove(screenPoint(w.shown<ComboListView>()->sortSwitch()));
        w.click(w.shown<ComboListView>()->sortSwitch());
        QCOMPARE(w.shown<ComboListView>()->sortSwitch()->isChecked(), !sorted);

        // The way from the row to a layer button crosses no popover: the click lands on the button.
        pointerMove(screenPoint(w.shown<SelectLayerButtonViews>()->button(Layer::layer1)));
        w.click(w.shown<SelectLayerButtonViews>()->button(Layer::layer1));
        QCOMPARE(w.view().layer(), Layer::layer1);
    }

    void keyPopoverKeepsOffTheStrip() {
        EditorWindow w(SelectedTab::remap, QSize(1024, 700));
        for (RowIndex row : {RowIndex::row1, RowIndex::row6}) {
            const auto keys = w.config().keymap()->main()->mainRows()->orderedKeys(row);
            QVERIFY(keys.size() > 2);
            const auto key = keys[2];
            auto* plate = w.shown<AllDeviceView>()->deviceView(Devices::main);
            auto* cell = qobject_cast<KeyboardKeyView*>(plate->rowsView(Block::main)->cellOf(key.get()));
            QVERIFY(cell);
            w.shown<AllDeviceView>()->ensureWidgetVisible(cell);
            w.settle();
            w.clickKey(key);
            QCOMPARE(w.view().keyboardKey(), key);
            pointerMove(screenPoint(cell, cell->keytopRect()) - QPoint(80, 0));
            pointerMove(screenPoint(cell, cell->keytopRect()));
            w.settle();
            QTRY_VERIFY_WITH_TIMEOUT(cell->showPopover(), 1500);
            verifyBeside(cell->popover(), cell, cell->keytopRect());
            verifyClearOfTheStrip(w, cell->popover());
            cell->popover()->close();
            w.settle();
        }
    }
};

QTEST_MAIN(PopoverPlacementTest)
#include "popover_placement_test.moc"
