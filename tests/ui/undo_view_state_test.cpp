// Looking around is no edit: choosing a tab, a palette, a layer, a condition slot or a key, combo,
// macro or step after an edit adds no undo step, is saved all the same, and the first Ctrl+Z
// undoes the edit and goes back to where it was made. Search fields keep their own undo, every
// other field leaves the undo keys to the window; an edit session of a field ends when the focus
// leaves it, and one of a slider when the knob is let go.

#include <QListView>
#include <QPlainTextEdit>
#include <QtTest>

#include <functional>
#include <vector>

#include "EditorWindow.h"
#include "app/library/ConfigurationListView.h"
#include "app/support/FieldKeys.h"
#include "model/document/DeviceDetail.h"
#include "views/canvas/DeviceDetailView.h"
#include "views/canvas/LayerSelectorView.h"
#include "views/canvas/SelectConditionAndLayerView.h"
#include "views/combos/ComboListView.h"
#include "views/combos/ComboRowView.h"
#include "views/macros/SelectedMacro_ToDetail_macrosView.h"
#include "views/macros/UserMacrosListView.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/SearchablePaletteGrid.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/PopoverFrame.h"

using namespace kq;
using namespace kq::test;

namespace {

using Editor = EditorWindow;

// One way of looking around: what it does through the window, and the member of the selections
// it changes.
struct Look {
    const char* what;
    std::function<void(Editor&)> act;
    std::function<QString(const Selections&)> member;
};

QString shown(int value) { return QString::number(value); }
QString shown(const void* object) { return QString::number(quintptr(object), 16); }

SegmentedControl* paletteTabs(Editor& e, const char* title) {
    for (SegmentedControl* picker : e.shown<CustomizeKeyAndMacroKeyView>()->pickers())
        if (picker->objectName() == QLatin1String(title) && picker->isVisible()) return picker;
    return nullptr;
}

void clickLayer(Editor& e, const QString& name) {
    for (QAbstractButton* button : e.shown<SelectLayerButtonViews>()->findChildren<QAbstractButton*>())
        if (button->text() == name) e.click(button);
}

std::vector<Look> looks() {
    const auto tab = [](const Selections& s) { return shown(int(s.tab())); };
    return {
        {"tab combo", [](Editor& e) { e.chooseTab(SelectedTab::combo); }, tab},
        {"tab macro", [](Editor& e) { e.chooseTab(SelectedTab::macro); }, tab},
        {"tab deviceEdit", [](Editor& e) { e.chooseTab(SelectedTab::deviceEdit); }, tab},
        {"palette tab",
         [](Editor& e) {
             e.chooseTab(SelectedTab::remap);
             e.choose(paletteTabs(e, "display custom type"), QStringLiteral("Single Keycode"));
             e.choose(paletteTabs(e, "To Customize tab"), QStringLiteral("Contorols"));
         },
         [](const Selections& s) { return shown(int(s.toTab())); }},
        {"palette",
         [](Editor& e) {
             e.chooseTab(SelectedTab::remap);
             e.choose(paletteTabs(e, "display custom type"), QStringLiteral("Macro"));
         },
         [](const Selections& s) { return shown(int(s.customOrMacroTab())); }},
        {"layer",
         [](Editor& e) {
             e.chooseTab(SelectedTab::remap);
             clickLayer(e, QStringLiteral("Layer 5"));
         },
         [](const Selections& s) { return shown(int(s.layer())); }},
        {"condition slot",
         [](Editor& e) {
             e.chooseTab(SelectedTab::remap);
             e.choose(e.shown<SelectConditionAndLayerView>()->slotMenu(), 3);
         },
         [](const Selections& s) { return shown(int(s.condition())); }},
        {"key",
         [](Editor& e) {
             e.chooseTab(SelectedTab::remap);
             e.clickKey(e.config().keymap()->main()->mainRows()->orderedKeys(RowIndex::row3).at(5));
         },
         [](const Selections& s) { return shown(s.keyboardKey().get()); }},
        {"combo",
         [](Editor& e) {
             e.chooseTab(SelectedTab::combo);
             // Where the combo is: the default slot, layer 2.
             e.choose(e.shown<SelectConditionAndLayerView>()->slotMenu(), 0);
             clickLayer(e, QStringLiteral("Layer 2"));
             ComboRowView* row = e.shown<ComboListView>()->rows().front();
             e.click(screenPoint(row, row->keytopRect()));
         },
         [](const Selections& s) { return shown(s.combo().get()); }},
        {"macro",
         [](Editor& e) {
             e.chooseTab(SelectedTab::macro);
             QListView* list = e.shown<UserMacrosListView>()->list();
             e.click(screenPoint(list->viewport(), list->visualRect(list->model()->index(0, 0))));
         },
         [](const Selections& s) { return shown(s.macro().get()); }},
        {"macro step",
         [](Editor& e) {
             e.chooseTab(SelectedTab::macro);
             {
                 const RecordingPause quiet;
                 e.view().setMacro(e.macro());
             }
             e.settle();
             auto cells = e.shown<SelectedMacro_ToDetail_macrosView>()->cells();
             if (!cells.isEmpty()) e.click(cells.at(1));
         },
         [](const Selections& s) { return shown(s.toDetail_macro().get()); }},
    };
}

// The edit the looks follow: Tap Hold switched on for Q on layer 2, in the remap inspector.
void switchTapHoldOn(Editor& e) {
    e.view().setLayer(Layer::layer2);
    e.view().setKeyboardKey(e.keyQ());
    e.settle();
    e.flip(e.shown<SidebarView_Remap>()->tapHoldGroup()->headerSwitch());
}

void pressKeys(Editor& e, Qt::KeyboardModifiers modifiers) {
    QWindow* to = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : e.window().windowHandle();
    QTest::keyClick(to, Qt::Key_Z, modifiers);
    e.settle();
}

} // namespace

class UndoViewStateTest : public QObject {
    Q_OBJECT
private slots:
    // Without any edit, looking around leaves nothing to undo.
    void lookingAroundAloneLeavesNothingToUndo() {
        Editor e(SelectedTab::remap);
        for (const Look& look : looks()) look.act(e);
        QCOMPARE(e.history().count(), 0);
        QVERIFY(!e.undo()->isEnabled());
        QCOMPARE(e.undo()->text(), QStringLiteral("Undo"));
    }

    void lookingAroundIsNoStep_data() {
        QTest::addColumn<int>("row");
        const auto all = looks();
        for (std::size_t i = 0; i < all.size(); ++i) QTest::newRow(all[i].what) << int(i);
    }
    void lookingAroundIsNoStep() {
        QFETCH(int, row);
        const Look look = looks()[std::size_t(row)];
        Editor e(SelectedTab::remap);
        switchTapHoldOn(e);
        QVERIFY(e.targetOfQ()->isTapHoldEnabled());
        const SelectionSnapshot made = SelectionSnapshot::of(e.view());
        const auto target = e.targetOfQ();
        QCOMPARE(e.history().count(), 1);
        QVERIFY(e.f.app->autosave().flushAll());

        const QString before = look.member(e.view());
        look.act(e);
        QVERIFY2(look.member(e.view()) != before, "the view did not change");
        QCOMPARE(e.history().count(), 1);
        QCOMPARE(e.undo()->text(), QStringLiteral("Undo Tap Hold"));
        // Kept as what the user looks at, a record of its own: the configuration is not due.
        QVERIFY(e.f.app->autosave().isViewDirty(e.id));
        QVERIFY(!e.f.app->autosave().isDirty(e.id));

        // One press: the edit is undone where it was made.
        pressKeys(e, Qt::ControlModifier);
        QVERIFY(!target->isTapHoldEnabled());
        QVERIFY(SelectionSnapshot::of(e.view()) == made);
        QVERIFY(!e.undo()->isEnabled());
    }

    // Ctrl+Z and Ctrl+Shift+Z in a search field act on its text; the configuration's history is
    // left alone, and is back in reach once the focus leaves the field.
    void searchFieldsKeepTheirOwnUndo() {
        Editor e(SelectedTab::macro);
        {
            const RecordingPause quiet;
            e.view().setMacro(e.macro());
        }
        e.settle();
        auto* macros = e.shown<UserMacrosListView>();
        QVERIFY(macros);
        macros->startRename(e.macro());
        QVERIFY(macros->renameField());
        e.type(macros->renameField(), QStringLiteral("!"));
        QCOMPARE(e.macro()->name(), std::string("three!"));
        QCOMPARE(e.undo()->text(), QStringLiteral("Undo Macro Name"));
        // In the rename field, the keys are the window's.
        pressKeys(e, Qt::ControlModifier);
        QCOMPARE(e.macro()->name(), std::string("three"));
        pressKeys(e, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(e.macro()->name(), std::string("three!"));

        QLineEdit* search = macros->searchField();
        QCOMPARE(undoKeysTarget(search), UndoKeysTarget::field);
        QCOMPARE(undoKeysTarget(macros->renameField()), UndoKeysTarget::window);
        e.type(search, QStringLiteral("zz"));
        pressKeys(e, Qt::ControlModifier);
        QVERIFY(search->text() != QStringLiteral("zz"));
        QCOMPARE(e.macro()->name(), std::string("three!"));
        pressKeys(e, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(search->text(), QStringLiteral("zz"));
        QCOMPARE(e.macro()->name(), std::string("three!"));
        QCOMPARE(e.history().count(), 1);

        // The palette's search field too.
        e.chooseTab(SelectedTab::remap);
        {
            const RecordingPause quiet;
            e.view().setToTab(ToTab::all);
        }
        e.settle();
        auto* grid = e.shown<SearchablePaletteGrid>();
        QVERIFY(grid);
        e.type(grid->searchField(), QStringLiteral("ab"));
        pressKeys(e, Qt::ControlModifier);
        QVERIFY(grid->searchText() != QStringLiteral("ab"));
        QCOMPARE(e.macro()->name(), std::string("three!"));
        pressKeys(e, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(grid->searchText(), QStringLiteral("ab"));
    }

    // Every text field of the editor edits the model, and leaves the undo keys to the window,
    // but the search fields, which keep their own.
    void onlySearchFieldsKeepTheirOwnUndo() {
        Editor e(SelectedTab::remap);
        {
            const RecordingPause quiet;
            e.view().setKeyboardKey(e.keyQ());
            e.view().setCondition(SpecificCondition::condition1);
            e.view().setMacro(e.macro());
            e.view().setToTab(ToTab::all);
        }
        e.settle();
        // Every tab's views, and the popovers, made.
        for (SelectedTab tab : {SelectedTab::combo, SelectedTab::macro, SelectedTab::deviceEdit}) e.chooseTab(tab);
        e.click(e.shown<AllDeviceView>()->deviceView(Devices::main)->gearButton());
        e.chooseTab(SelectedTab::remap);
        e.hoverOnto(screenPoint(e.shown<AllDeviceView>(), {}));

        QList<QWidget*> searches;
        QList<QWidget*> fields;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (auto* grid : top->findChildren<SearchablePaletteGrid*>()) searches << grid->searchField();
            for (auto* list : top->findChildren<UserMacrosListView*>()) searches << list->searchField();
            for (auto* field : top->findChildren<QLineEdit*>()) fields << field;
            for (auto* field : top->findChildren<QPlainTextEdit*>()) fields << field;
        }
        QVERIFY(searches.size() >= 2);
        QVERIFY(fields.size() > 10);
        for (QWidget* field : fields) {
            const bool search = searches.contains(field);
            const QString what = QStringLiteral("%1 \"%2\" in %3")
                                     .arg(QString::fromLatin1(field->metaObject()->className()), field->objectName(),
                                          QString::fromLatin1(field->parentWidget()->metaObject()->className()));
            QVERIFY2((undoKeysTarget(field) == UndoKeysTarget::field) == search, qPrintable(what));
        }
    }

    // Ctrl+Z in a field of a popover, a window of its own, undoes what was typed there.
    void undoKeysInAPopoverField() {
        Editor e(SelectedTab::deviceEdit);
        auto* plate = e.shown<AllDeviceView>()->deviceView(Devices::main);
        e.click(plate->gearButton());
        auto* detail = plate->popover()->findChild<DeviceDetailView*>();
        QVERIFY(detail);
        const DeviceDetail& device = *e.config().keymap()->deviceRows(Devices::main)->sectionDetail()->deviceDetail();
        const std::string before = device.device_name();
        e.type(detail->nameField(), QStringLiteral("X"));
        QCOMPARE(device.device_name(), before + "X");
        QCOMPARE(QApplication::focusWidget(), detail->nameField());
        pressKeys(e, Qt::ControlModifier);
        QCOMPARE(device.device_name(), before);
        QCOMPARE(detail->nameField()->text(), QString::fromStdString(before));
    }

    // Typing is one step per edit session: leaving the field and typing again is a second one.
    // A slider's drags are one step each, though the focus stays on it.
    void editSessionsEndWhenTheFocusLeaves() {
        Editor e(SelectedTab::remap);
        QLineEdit* name = e.f.renameChosen();
        QVERIFY(name);
        e.type(name, QStringLiteral(" one"));
        QTest::keyClick(name, Qt::Key_Tab);
        e.settle();
        QCOMPARE(e.f.list().nameField(), nullptr);
        name = e.f.renameChosen();
        QVERIFY(name);
        e.type(name, QStringLiteral(" two"));
        QCOMPARE(e.config().name(), std::string("Template one two"));
        QCOMPARE(e.undo()->text(), QStringLiteral("Undo Rename"));
        e.undo()->trigger();
        QCOMPARE(e.config().name(), std::string("Template one"));
        QCOMPARE(e.undo()->text(), QStringLiteral("Undo Rename"));
        e.undo()->trigger();
        QCOMPARE(e.config().name(), std::string("Template"));

        // The condition slot's name: two sessions, two steps.
        e.view().setCondition(SpecificCondition::condition1);
        e.settle();
        auto* strip = e.shown<SelectConditionAndLayerView>();
        const int steps = e.history().index(); // the renames undone above are dropped by the next edit
        e.type(strip->nameField(), QStringLiteral("ab"));
        QTest::keyClick(strip->nameField(), Qt::Key_Tab);
        e.settle();
        QVERIFY(!strip->nameField()->hasFocus());
        e.type(strip->nameField(), QStringLiteral("cd"));
        QCOMPARE(e.history().index(), steps + 2);

        // Two drags of the key size slider: two steps.
        e.chooseTab(SelectedTab::deviceEdit);
        auto* plate = e.shown<AllDeviceView>()->deviceView(Devices::main);
        e.click(plate->gearButton());
        auto* detail = plate->popover()->findChild<DeviceDetailView*>();
        QVERIFY(detail);
        const double size = e.config().displayKeySize();
        e.drag(detail->keySizeSlider(), -2);
        const double once = e.config().displayKeySize();
        e.drag(detail->keySizeSlider(), -2);
        QVERIFY(e.config().displayKeySize() < once && once < size);
        QCOMPARE(e.history().index(), steps + 4);
        e.undo()->trigger();
        QCOMPARE(e.config().displayKeySize(), once);
        QCOMPARE(e.undo()->text(), QStringLiteral("Undo Key Size"));
    }
};

QTEST_MAIN(UndoViewStateTest)
#include "undo_view_state_test.moc"
