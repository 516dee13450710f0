// Every control of the inspectors, the popovers and the condition strip, used in the real window:
// its change is one undo step that the Edit menu names, looking around afterwards adds none, and
// undo puts the value back and shows the tab, layer, condition slot and selection it was made in;
// redo makes it again.

#include <QCheckBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <vector>

#include "EditorWindow.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/document/DeviceDetail.h"
#include "model/document/FromDetail.h"
#include "views/canvas/DeviceDetailView.h"
#include "views/canvas/DeviceFormParts.h"
#include "views/canvas/LayerSelectorView.h"
#include "views/canvas/PopoverView.h"
#include "views/canvas/SelectConditionAndLayerView.h"
#include "views/macros/UserMacrosListView.h"
#include "views/sidebar/MultiActionsView.h"
#include "views/sidebar/SidebarView_Build.h"
#include "views/sidebar/SidebarView_Combo.h"
#include "views/sidebar/SidebarView_Macro.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "views/sidebar/TapHoldOptionsView.h"
#include "views/sidebar/core/TargetEditorContent.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/DisplayTextFieldView.h"
#include "views/widgets/PopoverFrame.h"

using namespace kq;
using namespace kq::test;

namespace {

using Editor = EditorWindow;

// One control: the tab it is used in, what is set up before (view state, and model values written
// without recording), the value it changes, and the user's change through the window.
struct Control {
    // What the Edit menu must show after "Undo " and "Redo ". It is compared letter for letter, so
    // renaming a step in the editor means changing it here too. It need not be unique: several
    // rows are called "Threshold".
    const char* step;
    // Handed to the Editor constructor, so the window is already on this tab when prepare runs.
    SelectedTab tab;
    // May be left empty, as several device rows do; the test checks for that before calling it. It
    // runs before the step count is taken, so the count measures only what change does.
    std::function<void(Editor&)> prepare;
    // Reads the document rather than the widget, so a control that moves without writing its value
    // is caught. It is called four times in a row's run: before the change, after it, after undo
    // and after redo.
    std::function<QString(Editor&)> value;
    // Must leave value different from what it was and add exactly one step. It may use QVERIFY
    // inside, since the test looks for a failure as soon as it returns.
    std::function<void(Editor&)> change;
};

// The overloads take bool, double and std::string only. An int argument would be ambiguous between
// the first two, which is why enum values go through QString::number(int(...)) instead. A bare
// string literal would pick this bool overload, not the string one.
QString text(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }
// QString::number keeps six significant digits by default, so two numbers that differ only beyond
// the sixth digit would compare as equal here.
QString text(double number) { return QString::number(number); }
QString text(const std::string& string) { return QString::fromStdString(string); }

// Writes set-up values without an undo step.
void quietly(const std::function<void()>& write) {
    // The pause must be a named local: it lasts until the function returns and so covers the write
    // below. An unnamed temporary would end before write is called.
    const RecordingPause pause;
    write();
}

// Q selected on layer 2, for the remap inspector and the key popover.
void onQ(Editor& e) {
    // The selection is set without a pause, unlike the model values in onQWith. The test takes its
    // step count after the whole set-up, so it compares against whatever count stands by then.
    e.view().setLayer(Layer::layer2);
    e.view().setKeyboardKey(e.keyQ());
}
void onQWith(Editor& e, const std::function<void(ToDetail&)>& set) {
    // Selects first and writes second, so the target is looked up with layer 2 and Q already
    // chosen.
    onQ(e);
    // The target is dereferenced unchecked, so it has to exist once Q is selected on layer 2. Only
    // the write is paused.
    quietly([&] { set(*e.targetOfQ()); });
}
// The combo of layer 2 selected, for the combo inspector.
void onCombo(Editor& e) {
    e.view().setLayer(Layer::layer2);
    e.view().setCombo(e.combo());
}
void onComboWith(Editor& e, const std::function<void(Combo&)>& set) {
    // Same pattern as onQWith, for the combo: select, then write without recording.
    onCombo(e);
    quietly([&] { set(*e.combo()); });
}
// Condition slot 1 (enabled, named "Terminal") on show.
void onSlot(Editor& e) {
    e.view().setLayer(Layer::layer2);
    e.view().setCondition(SpecificCondition::condition1);
}
ConditionDetail& slot1(Editor& e) {
    // Looked up at each call instead of being kept, so set-up, reading and checking after undo or
    // redo all go through the current configuration.
    return *e.config().conditionDetailCollection()->conditionDetail(SpecificCondition::condition1);
}
// Q selected in the device-edit tab.
void onKeyToEdit(Editor& e) { e.view().setKeyboardKey(e.keyQ()); }
// Both device helpers dereference what they find, so the keymap needs rows for the main device,
// and those rows a section detail with a device detail.
DeviceRows& mainDevice(Editor& e) { return *e.config().keymap()->deviceRows(Devices::main); }
DeviceDetail& mainDetail(Editor& e) { return *mainDevice(e).sectionDetail()->deviceDetail(); }

// Opens a disclosure group that is closed, by its chevron.
void open(Editor& e, DisclosureGroup* group) {
    // An open group is left alone, so a change can call this without knowing how the group starts
    // out, and can open several in turn.
    if (!group->isExpanded()) e.click(group->disclosureButton());
}

// These lookups take the window at each use. The table of controls is built before any window
// exists, and again for each row, so its functions can't hold widget pointers.
SidebarView_Remap* remap(Editor& e) { return e.shown<SidebarView_Remap>(); }
SidebarView_Combo* comboInspector(Editor& e) { return e.shown<SidebarView_Combo>(); }
SidebarView_Build* build(Editor& e) { return e.shown<SidebarView_Build>(); }
SelectConditionAndLayerView* strip(Editor& e) { return e.shown<SelectConditionAndLayerView>(); }

// The key popover of the selected key, opened by resting the pointer on the key.
PopoverToDetail* keyPopover(Editor& e) {
    auto* plate = e.shown<AllDeviceView>()->deviceView(Devices::main);
    // The cast gives null both when the plate has no cell for Q and when the cell is of another
    // type, so the one check below covers both.
    auto* cell = qobject_cast<KeyboardKeyView*>(plate->rowsView(Block::main)->cellOf(e.keyQ().get()));
    if (!cell) return nullptr;
    // The pointer is aimed at the keytop inside the cell, not at the cell as a whole, and the
    // position is turned into screen coordinates first.
    e.hoverOnto(screenPoint(cell, cell->keytopRect()));
    // The popover is read only after the hover, which is what brings it up. The result is null
    // when nothing opened or when the popover holds no PopoverToDetail, and the callers verify it.
    return cell->popover() ? cell->popover()->findChild<PopoverToDetail*>() : nullptr;
}
// The gear's popover of the main device, opened by a click on the gear.
DeviceDetailView* gearPopover(Editor& e) {
    auto* plate = e.shown<AllDeviceView>()->deviceView(Devices::main);
    // Each call clicks the gear again, so a change that needs several widgets of the popover
    // should call this once and keep what it gets.
    e.click(plate->gearButton());
    return plate->popover() ? plate->popover()->findChild<DeviceDetailView*>() : nullptr;
}
// A switch of a view found by its title, the only one there.
SwitchButton* switchTitled(QWidget* in, const QString& title) {
    // Stays null when no switch has the title, so a null result means either none or more than
    // one.
    SwitchButton* found = nullptr;
    for (SwitchButton* button : in->findChildren<SwitchButton*>())
        if (button->text() == title) {
            // A second match gives up instead of taking the first one, because the row could
            // otherwise flip a switch other than the one it reads back.
            if (found) return nullptr;
            found = button;
        }
    return found;
}

// Builds the whole table anew at each call. The data function calls it for the row names and the
// test calls it again to pick a row by index, so the order must be the same each time and must not
// depend on any state.
std::vector<Control> controls() {
    // Shared by the inspector row and the popover row for the same setting; the enum is compared
    // as its number.
    const auto tapHoldType = [](Editor& e) { return QString::number(int(e.targetOfQ()->tapHoldType())); };
    // Gives the label of a segment that is not the current type, so the rows work whatever type
    // the target starts with. Segment tags hold TapHoldType numbers. If the first segment's tag is
    // the current type, the second label is returned; otherwise the first one is.
    const auto otherType = [](Editor& e, SegmentedControl* picker) {
        const TapHoldType now = e.targetOfQ()->tapHoldType();
        for (int i = 0; i < picker->count(); ++i)
            if (picker->tag(i) != int(now)) return picker->label(i);
        // Reached only when no segment differs from the current type.
        return QString();
    };
    return {
        // The remap inspector.
        {"Tap Hold", SelectedTab::remap, onQ, [](Editor& e) { return text(e.targetOfQ()->isTapHoldEnabled()); },
         [](Editor& e) { e.flip(remap(e)->tapHoldGroup()->headerSwitch()); }},
        {"Tap Hold Type", SelectedTab::remap,
         [](Editor& e) { onQWith(e, [](ToDetail& t) { t.setIsTapHoldEnabled(true); }); }, tapHoldType,
         [otherType](Editor& e) {
             // The picker is needed twice, to find another type's label and to choose it.
             SegmentedControl* picker = remap(e)->tapHoldOptions()->typePicker();
             e.choose(picker, otherType(e, picker));
         }},
        {"Lazy", SelectedTab::remap, [](Editor& e) { onQWith(e, [](ToDetail& t) { t.setIsTapHoldEnabled(true); }); },
         [](Editor& e) { return text(e.targetOfQ()->is_lazy()); },
         [](Editor& e) { e.flip(remap(e)->tapHoldOptions()->lazySwitch()); }},
        {"Threshold", SelectedTab::remap,
         [](Editor& e) { onQWith(e, [](ToDetail& t) { t.setIsTapHoldEnabled(true); }); },
         [](Editor& e) { return text(TapHoldOptionsContent::of(*e.targetOfQ()).thresholdEnabled); },
         [](Editor& e) { e.flip(remap(e)->tapHoldOptions()->thresholdSwitch()); }},
        {"Threshold", SelectedTab::remap,
         [](Editor& e) {
             // The slider row turns on tap hold, the duration type and the threshold in the model
             // beforehand. Flipping them through the window would add steps of their own, and this
             // row is about the drag alone.
             onQWith(e, [](ToDetail& t) {
                 t.setIsTapHoldEnabled(true);
                 t.setTapHoldType(TapHoldType::duration);
                 t.setIs_held_down_threshold_enabled(true);
             });
         },
         [](Editor& e) { return text(e.targetOfQ()->to_if_held_down_threshold_milliseconds()); },
         [](Editor& e) { e.drag(remap(e)->tapHoldOptions()->slider(), 3); }},
        {"Multi Tap Hold", SelectedTab::remap, onQ,
         [](Editor& e) { return text(e.targetOfQ()->isMultiTapHoldEnabled()); },
         [](Editor& e) { e.flip(remap(e)->multiActionGroup()->headerSwitch()); }},
        {"Repeat", SelectedTab::remap,
         [](Editor& e) {
             onQWith(e, [](ToDetail& t) {
                 t.setIsTapHoldEnabled(true);
                 t.setTapHoldType(TapHoldType::chord);
                 t.setIsMultiTapHoldEnabled(true);
             });
         },
         [](Editor& e) { return text(e.targetOfQ()->is_repeat()); },
         [](Editor& e) { e.flip(remap(e)->multiActions()->repeatSwitch()); }},
        {"Threshold", SelectedTab::remap,
         [](Editor& e) { onQWith(e, [](ToDetail& t) { t.setIsMultiTapHoldEnabled(true); }); },
         [](Editor& e) { return text(e.targetOfQ()->isMultiTapThresholdEnabled()); },
         [](Editor& e) { e.flip(remap(e)->multiActions()->thresholdSwitch()); }},
        {"Threshold", SelectedTab::remap,
         [](Editor& e) {
             // The switches the slider depends on are set in the model, so that the drag is the
             // only recorded change.
             onQWith(e, [](ToDetail& t) {
                 t.setIsMultiTapHoldEnabled(true);
                 t.setIsMultiTapThresholdEnabled(true);
             });
         },
         [](Editor& e) { return text(e.targetOfQ()->multiTapThreshold()); },
         [](Editor& e) { e.drag(remap(e)->multiActions()->slider(), -4); }},
        {"UserCustomJSON", SelectedTab::remap, onQ,
         [](Editor& e) { return text(e.targetOfQ()->isUserCustomJSONEnabled()); },
         [](Editor& e) { e.flip(remap(e)->customJSONGroup()->headerSwitch()); }},
        {"JSON Text", SelectedTab::remap,
         [](Editor& e) { onQWith(e, [](ToDetail& t) { t.setIsUserCustomJSONEnabled(true); }); },
         [](Editor& e) { return text(e.targetOfQ()->userJSONEContent()); },
         [](Editor& e) { e.type(remap(e)->jsonEditor(), QStringLiteral("{}")); }},
        {"Tap Label", SelectedTab::remap, onQ,
         [](Editor& e) { return text(e.targetOfQ()->outputAndDisplay_tap()->display()); },
         [](Editor& e) {
             // The groups are opened from the outside in before the field is used. As this happens
             // inside the change, the check for exactly one new step also proves that opening a
             // group records nothing.
             open(e, remap(e)->labelGroup());
             open(e, remap(e)->labelTapGroup());
             e.type(remap(e)->tapLabelField()->lineEdit(), QStringLiteral("ab"));
         }},
        {"SF Symbol", SelectedTab::remap, onQ,
         [](Editor& e) { return text(e.targetOfQ()->outputAndDisplay_tap()->isSFSymbol()); },
         [](Editor& e) {
             open(e, remap(e)->labelGroup());
             open(e, remap(e)->labelTapGroup());
             e.click(remap(e)->tapLabelField()->symbolCheckBox());
         }},

        // The combo inspector.
        {"Tap Hold", SelectedTab::combo, onCombo,
         [](Editor& e) { return text(e.combo()->toDetail()->isTapHoldEnabled()); },
         [](Editor& e) { e.flip(comboInspector(e)->tapHoldGroup()->headerSwitch()); }},
        {"Multi Tap Hold", SelectedTab::combo, onCombo,
         [](Editor& e) { return text(e.combo()->toDetail()->isMultiTapHoldEnabled()); },
         [](Editor& e) { e.flip(comboInspector(e)->multiActionGroup()->headerSwitch()); }},
        {"Threshold", SelectedTab::combo, onCombo, [](Editor& e) { return text(e.combo()->isThresholdEnabled()); },
         [](Editor& e) {
             open(e, comboInspector(e)->optionsGroup());
             e.flip(comboInspector(e)->thresholdSwitch());
         }},
        {"Threshold", SelectedTab::combo,
         [](Editor& e) { onComboWith(e, [](Combo& c) { c.setIsThresholdEnabled(true); }); },
         [](Editor& e) { return text(e.combo()->comboThreshold()); },
         [](Editor& e) {
             // The options group is opened here and not in the set-up, so the slider is reached
             // the way a user reaches it; only the drag may count as a step.
             open(e, comboInspector(e)->optionsGroup());
             e.drag(comboInspector(e)->thresholdSlider(), 2);
         }},
        {"Uninterrupt", SelectedTab::combo, onCombo,
         [](Editor& e) { return text(e.combo()->detect_key_down_uninterruptedly()); },
         [](Editor& e) {
             open(e, comboInspector(e)->optionsGroup());
             e.flip(comboInspector(e)->uninterruptSwitch());
         }},
        {"Down Order", SelectedTab::combo, onCombo,
         [](Editor& e) { return QString::number(int(e.combo()->key_down_order())); },
         [](Editor& e) {
             open(e, comboInspector(e)->optionsGroup());
             QComboBox* box = comboInspector(e)->downOrderPicker();
             // Picks an entry that can't be the current one: from index 1 it goes to 2, from any
             // other index to 1. The list therefore needs at least three entries.
             e.choose(box, box->currentIndex() == 1 ? 2 : 1);
         }},
        {"Up Order", SelectedTab::combo, onCombo,
         [](Editor& e) { return QString::number(int(e.combo()->key_up_order())); },
         [](Editor& e) {
             open(e, comboInspector(e)->optionsGroup());
             QComboBox* box = comboInspector(e)->upOrderPicker();
             // The same choice as for the down order, so the new index differs from the old one
             // whatever the default is.
             e.choose(box, box->currentIndex() == 1 ? 2 : 1);
         }},
        {"Up When All Keys Up", SelectedTab::combo, onCombo,
         [](Editor& e) { return text(e.combo()->key_up_when_all_keys_up()); },
         [](Editor& e) {
             open(e, comboInspector(e)->optionsGroup());
             e.flip(comboInspector(e)->upWhenAllKeysUpSwitch());
         }},
        {"Custom JSON", SelectedTab::combo, onCombo,
         [](Editor& e) { return text(e.combo()->toDetail()->isUserCustomJSONEnabled()); },
         [](Editor& e) { e.flip(comboInspector(e)->customJSONGroup()->headerSwitch()); }},

        // The key popover.
        {"Tap Hold", SelectedTab::remap, onQ, [](Editor& e) { return text(e.targetOfQ()->isTapHoldEnabled()); },
         [](Editor& e) {
             // The same setting and step name as the inspector's Tap Hold row, reached through
             // another control: both places must record the edit alike.
             PopoverToDetail* popover = keyPopover(e);
             // A failed QVERIFY returns only from this lambda. It keeps the null pointer from
             // being used, and the test itself stops at its own failure check.
             QVERIFY(popover);
             e.flip(popover->tapHoldGroup()->headerSwitch());
         }},
        {"Tap Hold Type", SelectedTab::remap,
         [](Editor& e) { onQWith(e, [](ToDetail& t) { t.setIsTapHoldEnabled(true); }); }, tapHoldType,
         [otherType](Editor& e) {
             PopoverToDetail* popover = keyPopover(e);
             QVERIFY(popover);
             // The popover's picker is also a SegmentedControl, so the helper written for the
             // inspector serves here.
             e.choose(popover->typePicker(), otherType(e, popover->typePicker()));
         }},

        // The condition strip.
        {"Disable Condition", SelectedTab::remap, onSlot, [](Editor& e) { return text(slot1(e).isEnabled()); },
         [](Editor& e) { e.flip(strip(e)->enabledSwitch()); }},
        {"Condition Name", SelectedTab::remap, onSlot, [](Editor& e) { return text(slot1(e).name()); },
         [](Editor& e) { e.type(strip(e)->nameField(), QStringLiteral(" 2")); }},
        // The type and the value it empties are one step.
        {"Condition Type", SelectedTab::remap,
         [](Editor& e) {
             onSlot(e);
             // Gives the type change something to empty. Without it the value would be blank
             // before and after, and the row could not tell whether undo brings the value back
             // together with the type.
             quietly([&] { slot1(e).setValue("com.apple.Terminal"); });
         },
         [](Editor& e) { return QString::number(int(slot1(e).type())) + QLatin1Char(' ') + text(slot1(e).value()); },
         [](Editor& e) { e.choose(strip(e)->typePicker(), QStringLiteral("InputSource")); }},
        {"Condition Identifier", SelectedTab::remap, onSlot, [](Editor& e) { return text(slot1(e).value()); },
         [](Editor& e) { e.type(strip(e)->valueField(), QStringLiteral("com.apple.Terminal")); }},

        // The gear's popover.
        {"Sub Section",
         SelectedTab::deviceEdit,
         {},
         [](Editor& e) { return text(mainDevice(e).isEnableSub()); },
         [](Editor& e) { e.click(gearPopover(e)->blockToggle(1)); }},
        {"Tenkey Section",
         SelectedTab::deviceEdit,
         {},
         [](Editor& e) { return text(mainDevice(e).isEnableTenkey()); },
         [](Editor& e) { e.click(gearPopover(e)->blockToggle(2)); }},
        {"Main Section", SelectedTab::deviceEdit,
         [](Editor& e) { quietly([&] { mainDevice(e).setIsEnableSub(true); }); },
         [](Editor& e) { return text(mainDevice(e).isEnableMain()); },
         [](Editor& e) { e.click(gearPopover(e)->blockToggle(0)); }},
        {"Key Size",
         SelectedTab::deviceEdit,
         {},
         [](Editor& e) { return text(e.config().displayKeySize()); },
         [](Editor& e) { e.drag(gearPopover(e)->keySizeSlider(), -3); }},
        {"Device Name",
         SelectedTab::deviceEdit,
         {},
         [](Editor& e) { return text(mainDetail(e).device_name()); },
         [](Editor& e) { e.type(gearPopover(e)->nameField(), QStringLiteral("Board")); }},
        {"Builtin Keyboard",
         SelectedTab::deviceEdit,
         {},
         [](Editor& e) { return text(mainDetail(e).is_builtin_keyboard()); },
         [](Editor& e) { e.flip(gearPopover(e)->builtinSwitch()); }},
        {"Vendor ID",
         SelectedTab::deviceEdit,
         {},
         [](Editor& e) { return text(mainDetail(e).is_vendor_id_Enabled()); },
         [](Editor& e) { e.flip(gearPopover(e)->identifierGroup(0)->headerSwitch()); }},
        {"Vendor ID",
         SelectedTab::deviceEdit,
         {},
         [](Editor& e) { return text(mainDetail(e).vendor_id()); },
         [](Editor& e) {
             // Kept in a variable so that the gear is clicked only once, although the group is
             // used twice.
             IdentifierGroup* group = gearPopover(e)->identifierGroup(0);
             // The field belongs to the group, which may start closed. The header switch is not
             // touched here: the row before this one covers it.
             open(e, group);
             e.type(group->field(), QStringLiteral("1452"));
         }},

        // The device-edit inspector.
        {"Spacer", SelectedTab::deviceEdit, onKeyToEdit, [](Editor& e) { return text(e.keyQ()->isSpacer()); },
         [](Editor& e) { e.flip(build(e)->spacerSwitch()); }},
        {"Key Width", SelectedTab::deviceEdit, onKeyToEdit, [](Editor& e) { return text(e.keyQ()->unitSize()); },
         [](Editor& e) { e.click(build(e)->incrementButton()); }},
        {"Key Shape", SelectedTab::deviceEdit, onKeyToEdit,
         [](Editor& e) { return QString::number(int(e.keyQ()->keyShape())); },
         [](Editor& e) { e.choose(build(e)->shapePicker(), build(e)->shapePicker()->currentIndex() == 0 ? 1 : 0); }},
        {"Label", SelectedTab::deviceEdit, onKeyToEdit,
         [](Editor& e) { return text(e.keyQ()->fromDetail()->display()); },
         [](Editor& e) {
             open(e, build(e)->labelGroup());
             e.type(build(e)->labelField()->lineEdit(), QStringLiteral("x"));
         }},
        {"Device Name", SelectedTab::deviceEdit, onKeyToEdit,
         [](Editor& e) { return text(mainDetail(e).device_name()); },
         [](Editor& e) {
             open(e, build(e)->ownedDeviceGroup());
             e.type(build(e)->deviceNameField(), QStringLiteral("Board"));
         }},
        {"Sub Section", SelectedTab::deviceEdit, onKeyToEdit,
         [](Editor& e) { return text(mainDevice(e).isEnableSub()); },
         [](Editor& e) {
             open(e, build(e)->ownedDeviceGroup());
             // This switch is looked up by its title among those of the inspector. The value read
             // back is the one that the gear popover's Sub Section row changes too.
             e.flip(switchTitled(build(e), QStringLiteral("Sub Section")));
         }},
        {"Builtin Keyboard", SelectedTab::deviceEdit, onKeyToEdit,
         [](Editor& e) { return text(mainDetail(e).is_builtin_keyboard()); },
         [](Editor& e) {
             open(e, build(e)->ownedDeviceGroup());
             // Opened second, after the group for the device. The switch is used only when both
             // are open.
             open(e, build(e)->deviceConditionGroup());
             e.flip(build(e)->builtinSwitch());
         }},

        // The macro's name, in the inspector and in the list.
        {"Macro Name", SelectedTab::macro, [](Editor& e) { e.view().setMacro(e.macro()); },
         [](Editor& e) { return text(e.macro()->name()); },
         [](Editor& e) { e.type(e.shown<SidebarView_Macro>()->nameField(), QStringLiteral(" more")); }},
        {"Macro Name", SelectedTab::macro, [](Editor& e) { e.view().setMacro(e.macro()); },
         [](Editor& e) { return text(e.macro()->name()); },
         [](Editor& e) {
             // F2 on the list's selected row opens its rename field.
             auto* list = e.shown<UserMacrosListView>();
             // The list gets the focus first, as it would have when a user presses F2 in it. The
             // row to rename is the macro that the set-up selected.
             list->list()->setFocus(Qt::TabFocusReason);
             QTest::keyClick(list->list(), Qt::Key_F2);
             // The field is asked for only after the key press, since that press is what opens it.
             e.type(list->renameField(), QStringLiteral(" more"));
         }},
    };
}

// Looks around after the edit: another layer (where the buttons show) and another tab.
void lookAround(Editor& e) {
    // A tab without the strip gives null here, and then only the tab is changed.
    if (auto* selector = e.shown<SelectConditionAndLayerView>()) {
        auto buttons = selector->layerButtons()->findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons)
            if (button->text() == QStringLiteral("Layer 5")) e.click(button);
        // Proves that the view really moved, which a missing button would prevent. Layer 5 is used
        // by none of the set-ups, which choose layer 2 or leave the layer as it is. A failure
        // returns only from this helper, so callers check for it.
        QCOMPARE(e.view().layer(), Layer::layer5);
    }
    // Always a different tab from the current one: from macro to remap, from any other to macro.
    // Looking around on the deviceEdit tab, for example, goes to macro.
    const SelectedTab other = e.view().tab() == SelectedTab::macro ? SelectedTab::remap : SelectedTab::macro;
    e.chooseTab(other);
    QCOMPARE(e.view().tab(), other);
}

} // namespace

// One data-driven test run once per row of controls(): prepare, change, look around, undo, look
// around again, redo. The value and the selection are compared at both ends of the trip.
class UndoStepsTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlIsANamedStep_data() {
        QTest::addColumn<int>("row");
        const auto all = controls();
        // The index goes in front because step names repeat: rows 3 and 4 are both "Threshold" and
        // would otherwise share a name. Inserting a row shifts the numbers of those after it.
        for (std::size_t i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(i).arg(QString::fromLatin1(all[i].step)))) << int(i);
    }
    void everyControlIsANamedStep() {
        QFETCH(int, row);
        // Copied, not bound to a reference: the vector is a temporary that is gone at the end of
        // this line, and its element with it.
        const Control control = controls()[std::size_t(row)];
        // A new window for each row, so no history or selection carries over from the row before.
        Editor e(control.tab);
        // Calling an empty std::function would throw, and the rows that need no set-up have one.
        if (control.prepare) control.prepare(e);
        e.settle();
        // The starting point, taken once the set-up has settled; later checks are relative to it
        // instead of assuming an empty history.
        const int steps = e.history().count();
        const QString before = control.value(e);

        control.change(e);
        // The change may have failed a check inside its own function, which ends only that
        // function. Stopping here keeps the first failure as the one reported.
        if (QTest::currentTestFailed()) return;
        const QString after = control.value(e);
        // Guards the rest of the test: with equal values, the checks after undo and redo would
        // pass without proving anything.
        QVERIFY2(after != before, "the control changed nothing");
        QCOMPARE(e.history().count(), steps + 1); // one step, a drag and a run of keystrokes too
        const QString undoText = QStringLiteral("Undo ") + QString::fromLatin1(control.step);
        QCOMPARE(e.undo()->text(), undoText);
        // Taken after the change, so it includes any selection the change itself made. Undo and
        // redo are both compared with it.
        const SelectionSnapshot made = SelectionSnapshot::of(e.view());

        lookAround(e);
        if (QTest::currentTestFailed()) return;
        // Neither the other layer nor the other tab may add a step or change which edit the menu
        // offers to undo.
        QCOMPARE(e.history().count(), steps + 1);
        QCOMPARE(e.undo()->text(), undoText);

        e.undo()->trigger();
        e.settle();
        QCOMPARE(control.value(e), before);
        QVERIFY(SelectionSnapshot::of(e.view()) == made); // where it was made
        QCOMPARE(e.redo()->text(), QStringLiteral("Redo ") + QString::fromLatin1(control.step));

        // Undo has just restored the selection, so without moving away again the check after redo
        // would pass even if redo restored nothing. It also shows that looking around leaves the
        // undone step available for redo.
        lookAround(e);
        if (QTest::currentTestFailed()) return;
        e.redo()->trigger();
        e.settle();
        QCOMPARE(control.value(e), after);
        QVERIFY(SelectionSnapshot::of(e.view()) == made);
    }
};

// Supplies main with an application object for the widgets. The moc include after it is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(UndoStepsTest)
#include "undo_steps_test.moc"
