// A popover opens beside what it was opened from and clear of the controls the person reaches
// for next, the condition menu and the layer buttons, wherever the window leaves it room: at
// 1,024 by 700 the combo row's popover and a key's popover keep off the strip above the keyboard,
// and the combo row's popover off the combo list's own controls (its sort switch and "add" button).

#include <QScreen>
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
        QTRY_VERIFY(row->showsPopover());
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

    // Keys at the left of the keyboard beside the inspector, and at its right end with the
    // inspector hidden, where they lie in the window's right part.
    void keyPopoverKeepsOffTheStrip_data() {
        QTest::addColumn<bool>("rightEnd");
        QTest::newRow("third keys, inspector shown") << false;
        QTest::newRow("last keys, inspector hidden") << true;
    }
    void keyPopoverKeepsOffTheStrip() {
        QFETCH(bool, rightEnd);
        EditorWindow w(SelectedTab::remap, QSize(1024, 700));
        const QRect screen = w.window().screen()->availableGeometry();
        QVERIFY2(screen.contains(w.window().frameGeometry()), "the window does not lie wholly on the screen");
        if (rightEnd) {
            w.f.content().toggleInspectorAction()->trigger();
            w.settle();
            QVERIFY(!w.f.content().toggleInspectorAction()->isChecked());
        }
        // The top row and a low one (at the right end the shift key: the arrows end the bottom row).
        for (RowIndex row : {RowIndex::row1, rightEnd ? RowIndex::row5 : RowIndex::row6}) {
            const auto keys = w.config().keymap()->main()->mainRows()->orderedKeys(row);
            QVERIFY(keys.size() > 2);
            auto* plate = w.shown<AllDeviceView>()->deviceView(Devices::main);
            KeyboardKeyView* cell = nullptr;
            std::shared_ptr<KeyboardKey> key;
            for (std::size_t i = rightEnd ? keys.size() : 3; i-- > 0 && !cell;) {
                key = keys[i];
                cell = qobject_cast<KeyboardKeyView*>(plate->rowsView(Block::main)->cellOf(key.get()));
                if (cell && cell->isGap()) cell = nullptr;
            }
            QVERIFY(cell);
            w.shown<AllDeviceView>()->ensureWidgetVisible(cell);
            w.settle();
            const QPoint at = screenPoint(cell, cell->keytopRect());
            // The window's right part, off an 800 pixel wide screen.
            if (rightEnd) QVERIFY2(at.x() > 800, qPrintable(QString::number(at.x())));
            w.clickKey(key);
            QCOMPARE(w.view().keyboardKey(), key);
            pointerMove(at - QPoint(80, 0));
            pointerMove(at);
            w.settle();
            QTRY_VERIFY(cell->showPopover());
            verifyBeside(cell->popover(), cell, cell->keytopRect());
            verifyClearOfTheStrip(w, cell->popover());
            QVERIFY(screen.contains(cell->popover()->geometry()));
            cell->popover()->close();
            w.settle();
        }
    }
};

QTEST_MAIN(PopoverPlacementTest)
#include "popover_placement_test.moc"
