// The window shows only what the user can edit. A selection that the layer and condition slot on
// show do not hold (a combo lives in one slot and layer; a key and a macro step in all of them) is
// neither drawn on the keyboard nor shown in the inspector, and a palette click does not write to
// it; back on its own layer and slot it is drawn and edited again. Looking around changes neither
// the stored selection nor the undo history.

#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QToolTip>
#include <QtTest>

#include <functional>

#include "EditorWindow.h"
#include "views/canvas/DeviceDetailView.h"
#include "views/canvas/LayerSelectorView.h"
#include "views/canvas/SelectConditionAndLayerView.h"
#include "views/combos/ComboListView.h"
#include "views/combos/ComboRowView.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"
#include "views/macros/UserMacrosListView.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/PaletteSurface.h"
#include "views/sidebar/SidebarView_Build.h"
#include "views/sidebar/SidebarView_Combo.h"
#include "views/sidebar/SidebarView_Macro.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "views/widgets/DisclosureGroup.h"

using namespace kq;
using namespace kq::test;

namespace {

using Editor = EditorWindow;

enum class Kind { key, combo, step };
enum class Away { layer, slot };

void clickLayer(Editor& e, Layer layer) { e.click(e.shown<SelectLayerButtonViews>()->button(layer)); }

// The selection of a kind, made by clicks, on its own layer and slot (the default slot; the combo's
// layer 2).
void select(Editor& e, Kind kind) {
    switch (kind) {
    case Kind::key: e.clickKey(e.keyQ()); break;
    case Kind::combo: {
        clickLayer(e, Layer::layer2);
        ComboRowView* row = e.shown<ComboListView>()->rows().front();
        e.click(screenPoint(row, row->keytopRect()));
        break;
    }
    case Kind::step: e.click(e.shown<SelectedMacro_ToDetail_macrosView>()->cells().at(1)); break;
    }
}

// Where the selection was made, and somewhere else. The macro tab has no layer strip: its step is
// left there and looked at again after a visit of the remap tab's layers or slots.
void goAway(Editor& e, Kind kind, Away away) {
    if (kind == Kind::step) e.chooseTab(SelectedTab::remap);
    if (away == Away::layer) clickLayer(e, Layer::layer1);
    else e.choose(e.shown<SelectConditionAndLayerView>()->slotMenu(), 1); // "Terminal"
    if (kind == Kind::step) e.chooseTab(SelectedTab::macro);
}

void comeBack(Editor& e, Kind kind, Away away) {
    if (kind == Kind::step) e.chooseTab(SelectedTab::remap);
    if (away == Away::layer) clickLayer(e, kind == Kind::combo ? Layer::layer2 : Layer::layer0);
    else e.choose(e.shown<SelectConditionAndLayerView>()->slotMenu(), 0);
    if (kind == Kind::step) e.chooseTab(SelectedTab::macro);
}

KeyboardKeyView* cellOf(Editor& e, const std::shared_ptr<KeyboardKey>& key) {
    auto* plate = e.shown<AllDeviceView>()->deviceView(Devices::main);
    RowsView* rows = plate ? plate->rowsView(Block::main) : nullptr;
    return rows ? qobject_cast<KeyboardKeyView*>(rows->cellOf(key.get())) : nullptr;
}

std::shared_ptr<KeyboardKey> keyWithId(Editor& e, const CustomUUID& id) {
    for (const auto& key : e.config().keymap()->enabledKeysWithoutSpacers())
        if (key->hasID(id.id)) return key;
    return nullptr;
}

// Whether the selection is drawn: its keys marked on the keyboard, its step marked in the editor,
// and the inspector showing it rather than its empty state.
bool drawn(Editor& e, Kind kind) {
    switch (kind) {
    case Kind::key: {
        KeyboardKeyView* cell = cellOf(e, e.view().keyboardKey());
        return cell && cell->isSelected() && e.shown<SidebarView_Remap>()->showsKey();
    }
    case Kind::combo: {
        bool marked = false;
        for (const CustomUUID& id : e.combo()->simultaneouses()) {
            KeyboardKeyView* cell = cellOf(e, keyWithId(e, id));
            if (!cell) return false;
            if (cell->isSelected()) marked = true;
        }
        const bool inspected = e.shown<SidebarView_Combo>()->showsCombo();
        if (marked != inspected) qWarning("the keyboard and the inspector disagree");
        return marked && inspected;
    }
    case Kind::step: {
        bool marked = false;
        for (ToDetail_macroView* cell : e.shown<SelectedMacro_ToDetail_macrosView>()->cells())
            marked = marked || cell->isSelectedStep();
        return marked && !e.shown<SidebarView_Macro>()->showsPlaceholder();
    }
    }
    return false;
}

// The first key of the palette on show, clicked.
ToKeycode clickPaletteKey(Editor& e) {
    const auto [point, output] = e.targetPaletteKey(0);
    e.click(point);
    return output;
}

// Whether the palette click wrote `output` into the selection of the kind.
bool edited(Editor& e, Kind kind, const std::shared_ptr<void>& selected, const ToKeycode& output) {
    switch (kind) {
    case Kind::key: {
        const auto& key = std::static_pointer_cast<KeyboardKey>(selected);
        const auto& target = key->toDetail(e.view().condition(), e.view().layer());
        return target->isCustomized_tap() && target->outputAndDisplay_tap()->output() == output;
    }
    case Kind::combo: {
        const auto& target = std::static_pointer_cast<Combo>(selected)->toDetail();
        return target->isCustomized_tap() && target->outputAndDisplay_tap()->output() == output;
    }
    case Kind::step: return std::static_pointer_cast<ToDetail_macro>(selected)->outputAndDisplay()->output() == output;
    }
    return false;
}

std::shared_ptr<void> selectionOf(Editor& e, Kind kind) {
    switch (kind) {
    case Kind::key: return e.view().keyboardKey();
    case Kind::combo: return e.view().combo();
    case Kind::step: return e.view().toDetail_macro();
    }
    return nullptr;
}

// Ways the selected key leaves the keyboard in the device-edit tab, and comes back: its block
// switched off in the gear's popover (another block on first), the key made a spacer in the
// inspector, its device removed.
enum class Leave { block, spacer, device };

void clickBlock(Editor& e, Block block) {
    auto* plate = e.shown<AllDeviceView>()->deviceView(Devices::main);
    e.click(plate->gearButton());
    auto* detail = plate->popover() ? plate->popover()->findChild<DeviceDetailView*>() : nullptr;
    QVERIFY(detail);
    e.click(detail->blockToggle(int(block)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    e.settle();
}

void takeOff(Editor& e, Leave how) {
    e.chooseTab(SelectedTab::deviceEdit);
    switch (how) {
    case Leave::block:
        clickBlock(e, Block::sub);
        clickBlock(e, Block::main);
        break;
    case Leave::spacer: e.flip(e.shown<SidebarView_Build>()->spacerSwitch()); break;
    case Leave::device: e.click(e.shown<AllDeviceView>()->deviceView(Devices::main)->minusButton()); break;
    }
    e.chooseTab(SelectedTab::remap);
}

void putBack(Editor& e, Leave how) {
    e.chooseTab(SelectedTab::deviceEdit);
    switch (how) {
    case Leave::block: clickBlock(e, Block::main); break;
    case Leave::spacer: e.flip(e.shown<SidebarView_Build>()->spacerSwitch()); break;
    case Leave::device: e.click(e.shown<AllDeviceView>()->plusButton(Devices::main)); break;
    }
    e.chooseTab(SelectedTab::remap);
}

SelectedTab tabOf(Kind kind) {
    switch (kind) {
    case Kind::key: return SelectedTab::remap;
    case Kind::combo: return SelectedTab::combo;
    case Kind::step: return SelectedTab::macro;
    }
    return SelectedTab::remap;
}

} // namespace

class ShownSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void switchesAwayAndBack_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("away");
        QTest::addColumn<bool>("shownAway");
        QTest::newRow("key, another layer") << int(Kind::key) << int(Away::layer) << true;
        QTest::newRow("key, another slot") << int(Kind::key) << int(Away::slot) << true;
        QTest::newRow("combo, another layer") << int(Kind::combo) << int(Away::layer) << false;
        QTest::newRow("combo, another slot") << int(Kind::combo) << int(Away::slot) << false;
        QTest::newRow("macro step, another layer") << int(Kind::step) << int(Away::layer) << true;
        QTest::newRow("macro step, another slot") << int(Kind::step) << int(Away::slot) << true;
    }
    void switchesAwayAndBack() {
        QFETCH(int, kind);
        QFETCH(int, away);
        QFETCH(bool, shownAway);
        const Kind k = Kind(kind);
        const Away a = Away(away);
        Editor e(tabOf(k));
        if (k == Kind::step) {
            QListView* list = e.shown<UserMacrosListView>()->list();
            e.click(screenPoint(list->viewport(), list->visualRect(list->model()->index(0, 0))));
            QCOMPARE(e.view().macro(), e.macro());
        }
        select(e, k);
        const std::shared_ptr<void> selected = selectionOf(e, k);
        QVERIFY(selected);
        QVERIFY2(drawn(e, k), "drawn where it was selected");
        const int steps = e.history().count();

        goAway(e, k, a);
        QCOMPARE(selectionOf(e, k), selected); // the stored selection stays
        QCOMPARE(drawn(e, k), shownAway);
        const ToKeycode output = clickPaletteKey(e);
        QCOMPARE(edited(e, k, selected, output), shownAway);
        QCOMPARE(e.history().count(), steps + (shownAway ? 1 : 0));
        if (!shownAway) {
            // Back where it lives, it is drawn and edited again.
            comeBack(e, k, a);
            QCOMPARE(selectionOf(e, k), selected);
            QVERIFY(drawn(e, k));
            const ToKeycode again = clickPaletteKey(e);
            QVERIFY(edited(e, k, selected, again));
            QCOMPARE(e.history().count(), steps + 1);
        }
    }

    // A selected key that the keyboard no longer draws is neither inspected nor edited: the
    // inspector shows its empty state, a palette click writes nothing and says why; the selection
    // stays, and once the key is drawn again it is selected and edited as before.
    void aKeyOffTheKeyboardIsNotEdited_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("says");
        QTest::newRow("its block switched off") << int(Leave::block) << "switched off";
        QTest::newRow("made a spacer") << int(Leave::spacer) << "spacer";
        // The only device: the keyboard is empty, and said to be.
        QTest::newRow("its device removed") << int(Leave::device) << "every device was removed";
    }
    void aKeyOffTheKeyboardIsNotEdited() {
        QFETCH(int, how);
        QFETCH(QString, says);
        const Leave leave = Leave(how);
        Editor e(SelectedTab::remap);
        const auto key = e.keyQ();
        e.clickKey(key);
        QCOMPARE(e.view().keyboardKey(), key);
        QVERIFY(drawn(e, Kind::key));
        takeOff(e, leave);
        QCOMPARE(e.view().keyboardKey(), key);
        KeyboardKeyView* cell = cellOf(e, key);
        QVERIFY(!cell || !cell->isVisible() || cell->isGap());
        QVERIFY2(!e.shown<SidebarView_Remap>()->showsKey(), "the inspector shows a key the keyboard does not");
        const auto target = key->toDetail(e.view().condition(), e.view().layer());
        const auto before = target->toJson();
        const int steps = e.history().count();

        const auto [point, output] = e.targetPaletteKey(0);
        // The surface under the key, found before the click's explanation shows over it.
        auto* surface = qobject_cast<PaletteSurface*>(QApplication::widgetAt(point));
        QVERIFY(surface);
        e.click(point);
        QVERIFY2(surface->lastExplanation().contains(says), qPrintable(surface->lastExplanation()));
        QTRY_COMPARE(QToolTip::text(), surface->lastExplanation());
        QVERIFY(target->toJson() == before);
        QCOMPARE(e.history().count(), steps);
        QCOMPARE(e.view().keyboardKey(), key);
        QVERIFY(e.window().grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/key_off_the_keyboard_%1.png").arg(how)));

        putBack(e, leave);
        QCOMPARE(e.view().keyboardKey(), key);
        QVERIFY(drawn(e, Kind::key));
        const auto [again, sent] = e.targetPaletteKey(0);
        e.click(again);
        QVERIFY(target->isCustomized_tap());
        QCOMPARE(target->outputAndDisplay_tap()->output(), sent);
    }

    // The device-edit tab leaves a selected key that the keyboard no longer draws alone too: its
    // block switched off (by the gear's popover or by the inspector's own switch), the inspector
    // shows the hint in place of the key's controls and keeps the device's settings; its device
    // removed, it shows the hint alone. Never the internal message. A source palette click labels
    // nothing, records no step and says why; the key drawn again, the editor and the click are back.
    void deviceEditLeavesAKeyOffTheKeyboardAlone_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("content");
        QTest::newRow("its block switched off") << int(Leave::block) << int(DeviceEditContent::deviceOnly);
        QTest::newRow("its device removed") << int(Leave::device) << int(DeviceEditContent::hint);
    }
    void deviceEditLeavesAKeyOffTheKeyboardAlone() {
        QFETCH(int, how);
        QFETCH(int, content);
        const Leave leave = Leave(how);
        Editor e(SelectedTab::deviceEdit);
        const auto key = e.keyQ();
        e.clickKey(key);
        QCOMPARE(e.view().keyboardKey(), key);
        auto* inspector = e.shown<SidebarView_Build>();
        QCOMPARE(inspector->content(), DeviceEditContent::editor);

        switch (leave) {
        case Leave::block:
            clickBlock(e, Block::sub);
            clickBlock(e, Block::main);
            break;
        case Leave::device: e.click(e.shown<AllDeviceView>()->deviceView(Devices::main)->minusButton()); break;
        case Leave::spacer: break;
        }
        QCOMPARE(e.view().keyboardKey(), key);
        inspector = e.shown<SidebarView_Build>();
        QCOMPARE(int(inspector->content()), content);
        QVERIFY(!inspector->keyPart()->isVisibleTo(inspector));
        QCOMPARE(inspector->ownedDeviceGroup()->isVisibleTo(inspector), leave == Leave::block);
        for (QLabel* label : e.window().findChildren<QLabel*>())
            QVERIFY2(!label->isVisible() || !label->text().contains(QStringLiteral("Exsist")),
                     qPrintable(label->text()));
        const auto before = key->fromDetail()->toJson();
        const int steps = e.history().count();

        const auto [point, output] = e.sourcePaletteKey(0);
        QVERIFY(!point.isNull());
        auto* surface = qobject_cast<PaletteSurface*>(QApplication::widgetAt(point));
        QVERIFY(surface);
        e.click(point);
        QVERIFY2(surface->lastExplanation().contains(leave == Leave::device ? QStringLiteral("every device was removed")
                                                                            : QStringLiteral("switched off")),
                 qPrintable(surface->lastExplanation()));
        QTRY_COMPARE(QToolTip::text(), surface->lastExplanation());
        QVERIFY(key->fromDetail()->toJson() == before);
        QCOMPARE(e.history().count(), steps);
        QCOMPARE(e.view().keyboardKey(), key);
        QVERIFY(e.window().grab().save(
            QStringLiteral(KEYQUILT_BUILD_DIR "/device_edit_key_off_the_keyboard_%1.png").arg(how)));

        switch (leave) {
        case Leave::block: clickBlock(e, Block::main); break;
        case Leave::device: e.click(e.shown<AllDeviceView>()->plusButton(Devices::main)); break;
        case Leave::spacer: break;
        }
        QCOMPARE(e.view().keyboardKey(), key);
        QCOMPARE(e.shown<SidebarView_Build>()->content(), DeviceEditContent::editor);
        const auto [again, labelled] = e.sourcePaletteKey(0);
        e.click(again);
        QCOMPARE(key->fromDetail()->output(), labelled);
    }

    // A palette click that cannot act says why, beside the key clicked: in the remap tab with no
    // key selected, and in the macro tab on a macro without steps; nothing changes.
    void aPaletteClickThatCannotActSaysWhy() {
        Editor e(SelectedTab::remap);
        const int steps = e.history().count();
        const auto [point, output] = e.targetPaletteKey(0);
        // The surface under the key, found before the click's explanation shows over it.
        auto* surface = qobject_cast<PaletteSurface*>(QApplication::widgetAt(point));
        QVERIFY(surface);
        e.click(point);
        QVERIFY2(surface->lastExplanation().startsWith(QStringLiteral("Select a key")),
                 qPrintable(surface->lastExplanation()));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), surface->lastExplanation());
        QCOMPARE(e.history().count(), steps);

        e.chooseTab(SelectedTab::macro);
        e.click(e.shown<UserMacrosListView>()->addButton());
        QListView* list = e.shown<UserMacrosListView>()->list();
        e.click(screenPoint(list->viewport(), list->visualRect(list->model()->index(0, 0))));
        QVERIFY(e.view().macro()->toDetailCollection()->collection().empty());
        const int added = e.history().count();
        const auto [inMacroTab, unused] = e.targetPaletteKey(0);
        e.click(inMacroTab);
        auto* macroPalette = qobject_cast<PaletteSurface*>(QApplication::widgetAt(inMacroTab));
        QVERIFY(macroPalette);
        QVERIFY2(macroPalette->lastExplanation().contains(QStringLiteral("no steps")),
                 qPrintable(macroPalette->lastExplanation()));
        QTRY_COMPARE(QToolTip::text(), macroPalette->lastExplanation());
        QVERIFY(e.view().macro()->toDetailCollection()->collection().empty());
        QCOMPARE(e.history().count(), added);
        QVERIFY(e.window().grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/palette_click_says_why.png")));
    }
};

QTEST_MAIN(ShownSelectionTest)
#include "shown_selection_test.moc"
