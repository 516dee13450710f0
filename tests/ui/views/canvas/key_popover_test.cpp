// The key popover: the layout editor of the deviceEdit tab (source keycap, width stepper, spacer
// switch, shape picker), the remap popover (tap and hold keycaps, modifier switches, the tap/hold
// disclosure), the two detail keycaps on their own, and pictures of both popovers.

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "CellFixture.h"
#include "views/widgets/SegmentedControl.h"
#include "recorder/qt/KeyboardMonitor.h"
#include "views/canvas/KeytopDetails.h"
#include "views/canvas/ModifierToggleView.h"
#include "views/canvas/PopoverView.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/SwitchButton.h"

using namespace kq;
using namespace kq::test;

// Works the popover's editors through their own controls and checks the key or target behind them.
// The path runs both ways: a click or drop writes to the model and records a named step, and a
// change made directly in the model must show in the controls after settle(). Several tests build
// one editor or keycap alone, around a key or a bare ToDetail, so a rule can be checked without
// the whole popover. The declaration here lets KeyShape be used in the test data columns.
Q_DECLARE_METATYPE(kq::KeyShape)

namespace {

// The middle of the drawn keytop in the keycap's own coordinates, used as the point for drops and
// double-clicks.
QPointF center(const DetailKeycap& keycap) { return keycap.keytopRect().center(); }

// Plays a user's choice in the picker. QComboBox sends activated only when the user picks an
// entry, so setting the index from code would not do; the signal is emitted by hand. A failed
// check leaves only this helper, and the calling test goes on.
void pickShape(PopoverFromDetail& editor, KeyShape shape) {
    QComboBox* picker = editor.shapePicker();
    const int index = picker->findData(static_cast<int>(shape));
    QVERIFY(index >= 0);
    emit picker->activated(index);
}

// A reference to the key's own base slot and not a copy, so writes through it reach the popover
// that edits the same key.
ToDetail& base(KeyboardKey& key) { return *key.toDetail(SpecificCondition::condition0, Layer::layer0); }

} // namespace

class KeyPopoverTest : public QObject {
    Q_OBJECT
private slots:
    void stepperRules() {
        Desk desk;
        auto key = letterKey('q');
        PopoverFromDetail editor(desk.context, key);
        QCOMPARE(editor.widthLabel()->text(), QStringLiteral("1 u"));
        editor.widthUp()->click();
        desk.settle();
        QCOMPARE(editor.widthLabel()->text(), QStringLiteral("1.25 u"));
        editor.widthUp()->click();
        desk.settle();
        QCOMPARE(editor.widthLabel()->text(), QStringLiteral("1.5 u"));
        // Each click is its own step, so two clicks take two undos.
        QCOMPARE(desk.steps, (std::vector<std::string>{"Key Width", "Key Width"}));

        struct Down {
            double from, after;
        };
        // The limit looks at the width before the step and not at the result. From 0.75 the step
        // of 0.25 gives 0.5; at 0.5 nothing happens; 0.6 is still above 0.5, so it steps to 0.35,
        // below the point where stepping stops.
        for (const Down& d : {Down{0.75, 0.5}, Down{0.5, 0.5}, Down{0.6, 0.35}}) {
            key->setUnitSize(d.from);
            desk.settle();
            // Setting the width directly may have recorded something, so the list is emptied to
            // count the click alone.
            desk.steps.clear();
            editor.widthDown()->click();
            desk.settle();
            QCOMPARE(key->unitSize(), d.after);
            QCOMPARE(desk.steps.size(), std::size_t(d.from == d.after ? 0 : 1)); // no empty undo step
        }
        QCOMPARE(editor.widthLabel()->text(), QStringLiteral("0.35 u"));
    }

    // The shape picker sets the width the shape brings; only a square key can be stepped.
    void shapeRule_data() {
        QTest::addColumn<KeyShape>("first");
        QTest::addColumn<KeyShape>("then");
        // The width expected after both picks, for a key that starts at 2.25 units.
        QTest::addColumn<double>("width");
        // Picking the same shape twice shows that the second pick changes nothing more: 2.25
        // becomes 1.5 and stays there.
        QTest::newRow("JIS enter") << KeyShape::enter_JIS << KeyShape::enter_JIS << 1.5;
        QTest::newRow("UK enter") << KeyShape::enter_UK << KeyShape::enter_UK << 1.0;
        QTest::newRow("ten-key enter") << KeyShape::enter_Tenkey << KeyShape::enter_Tenkey << 1.0;
        // Square brings no width of its own. The key goes from 2.25 to 1.5 with the JIS shape and
        // keeps 1.5 when it turns square again; the earlier 2.25 does not come back.
        QTest::newRow("square keeps the JIS width") << KeyShape::enter_JIS << KeyShape::square << 1.5;
        QTest::newRow("square keeps a wide key") << KeyShape::square << KeyShape::square << 2.25;
    }
    void shapeRule() {
        QFETCH(KeyShape, first);
        QFETCH(KeyShape, then);
        QFETCH(double, width);
        Desk desk;
        auto key = letterKey('q', KeyShape::square, 2.25);
        PopoverFromDetail editor(desk.context, key);
        // Square and the three enter shapes. Arrow shapes are not on offer, as the test for arrow
        // keys relies on.
        QCOMPARE(editor.shapePicker()->count(), 4);
        pickShape(editor, first);
        pickShape(editor, then);
        desk.settle();
        QCOMPARE(key->keyShape(), then);
        QCOMPARE(key->unitSize(), width);
        QCOMPARE(editor.widthUp()->isEnabled(), then == KeyShape::square);
        QCOMPARE(editor.widthDown()->isEnabled(), then == KeyShape::square);
        if (then != KeyShape::square) {
            // QAbstractButton ignores click() while it is disabled, so the width that came with
            // the shape stays.
            editor.widthUp()->click(); // ignored
            QCOMPARE(key->unitSize(), width);
        }
    }

    void arrowKeysKeepTheirShape() {
        Desk desk;
        auto key = letterKey('u', KeyShape::arrow_Up);
        PopoverFromDetail editor(desk.context, key);
        QVERIFY(!editor.shapePicker()->isEnabled());
        QCOMPARE(editor.shapePicker()->currentIndex(), -1); // no entry for an arrow shape
        QVERIFY(!editor.widthUp()->isEnabled());
        // Calls the editor directly and so goes round the disabled picker. The rule must hold in
        // the editor itself and not just through the greyed-out control.
        editor.pickShape(KeyShape::square);
        QCOMPARE(key->keyShape(), KeyShape::arrow_Up);
    }

    void spacerSwitch() {
        Desk desk;
        auto key = letterKey('q');
        PopoverFromDetail editor(desk.context, key);
        editor.spacerSwitch()->click();
        QVERIFY(key->isSpacer());
        QCOMPARE(desk.steps, (std::vector<std::string>{"Spacer"}));
        // Written to the model and not through the switch, so this tests the way back from the key
        // to the control.
        key->setIsSpacer(false); // elsewhere: the switch follows
        desk.settle();
        QVERIFY(!editor.spacerSwitch()->isChecked());
    }

    // The source keycap takes source-palette keys only, and its marker is the selected key's flag,
    // which the recorder lowers when the recording ends.
    void sourceKeycap() {
        Desk desk;
        // The marker is a flag on the selected key, so this keycap needs a key that is on the
        // keyboard and selected, although it is built from the source detail alone.
        auto key = desk.onKeyboard(letterKey('q'));
        desk.select(key);
        // The pair in braces gives the width in units and the size of a key in pixels, here one
        // unit at 65.
        KeytopView_FromDetail keycap(desk.context, key->fromDetail(), true, {1.0, 65}, KeyShape::square);
        keycap.show();
        QVERIFY(!dragAllowedAt(keycap, targetPalettePayload(), center(keycap)));
        QVERIFY(!dropAt(keycap, makeMimeData(targetPalettePayload()), center(keycap)));
        QVERIFY(!dropAt(keycap, makeMimeData(macroPayload()), center(keycap)));
        // Checked after both refused drops, so neither the palette key nor the macro may have left
        // a trace.
        QCOMPARE(key->fromDetail()->display(), std::string("Q"));
        QVERIFY(dragAllowedAt(keycap, sourcePalettePayload("Z"), center(keycap)));
        QVERIFY(dropAt(keycap, makeMimeData(sourcePalettePayload("Z")), center(keycap)));
        QCOMPARE(key->fromDetail()->display(), std::string("Z"));

        QTest::mouseDClick(&keycap, Qt::LeftButton, {}, center(keycap).toPoint());
        desk.settle();
        KeyboardMonitor& monitor = desk.context.keyboardMonitor();
        QVERIFY(monitor.isMonitoring());
        QVERIFY(keycap.plan().indicator);
        // No call stops the monitor here: one key ends this recording, and the check below
        // confirms that monitoring is over.
        monitor.recorder().keyDown({0x0B, 0}); // B, without walking on
        desk.settle();
        QCOMPARE(key->fromDetail()->display(), std::string("B"));
        QVERIFY(!monitor.isMonitoring());
        QVERIFY(!keycap.plan().indicator);
    }

    void targetKeycapDrops_data() {
        QTest::addColumn<bool>("hold");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("tapHold");
        QTest::newRow("palette key on tap") << false << "key" << true << false;
        // The tap/hold switch is off at first. A key dropped on the hold half would have no effect
        // while it is off, so the drop turns it on as well; the macro row expects no such help.
        QTest::newRow("palette key on hold turns tap/hold on") << true << "key" << true << true;
        QTest::newRow("macro on hold leaves tap/hold off") << true << "macro" << true << false;
        QTest::newRow("source key refused") << true << "source" << false << false;
    }
    void targetKeycapDrops() {
        QFETCH(bool, hold);
        QFETCH(QString, payload);
        QFETCH(bool, taken);
        QFETCH(bool, tapHold);
        Desk desk;
        // A bare target without a key or a selection, so the outcome depends on the keycap and the
        // chosen half alone.
        auto target = std::make_shared<ToDetail>();
        const TapOrHold half = hold ? TapOrHold::hold : TapOrHold::tap;
        KeyTopView_ToDetail keycap(desk.context, target, KeyShape::square, {1.0, 65}, half);
        const DragClass drag = payload == "key"     ? holdLayerPayload()
                               : payload == "macro" ? macroPayload()
                                                    : sourcePalettePayload();
        QCOMPARE(dragAllowedAt(keycap, drag, center(keycap)), taken);
        QCOMPARE(dropAt(keycap, makeMimeData(drag), center(keycap)), taken);
        QCOMPARE(target->isTapHoldEnabled(), tapHold);
        // Checks the half that was dropped on, and the next line checks that the other half is
        // still empty, so a drop that landed on the wrong side fails.
        QCOMPARE(hold ? target->isCustomized_hold() : target->isCustomized_tap(), taken);
        QVERIFY(!(hold ? target->isCustomized_tap() : target->isCustomized_hold()));
    }

    // Both keycaps of a tap/hold pair warn while only one half is set; "Reset Custom" resets its own
    // half only.
    void triangleAndReset() {
        Desk desk;
        auto key = letterKey('q');
        ToDetail& target = base(*key);
        PopoverToDetail popover(desk.context, key->toDetail(SpecificCondition::condition0, Layer::layer0),
                                KeyShape::square, {1.0, 65});
        // One half is set while tap/hold is off. The other half does not matter then, so there is
        // no warning until the switch is turned on below.
        tapOutput(target, "A");
        desk.settle();
        QVERIFY(!popover.tapKeycap()->plan().caution); // tap/hold off
        target.setIsTapHoldEnabled(true);
        desk.settle();
        QVERIFY(popover.tapKeycap()->plan().caution);
        // The empty hold half warns as well as the filled tap half, because the fault lies in the
        // pair.
        QVERIFY(popover.holdKeycap()->plan().caution);
        QVERIFY(dropAt(*popover.holdKeycap(), makeMimeData(targetPalettePayload("H")), center(*popover.holdKeycap())));
        desk.settle();
        QVERIFY(!popover.tapKeycap()->plan().caution);

        desk.steps.clear();
        QMenu menu;
        // The return value is the number of items added, which the caller can use to tell an empty
        // menu from a useful one.
        QCOMPARE(popover.holdKeycap()->buildContextMenu(menu), 2);
        QCOMPARE(menu.actions().front()->text(), QStringLiteral("Reset Custom"));
        QCOMPARE(menu.actions().back()->text(), QStringLiteral("Record Key")); // a double-click in words
        menu.actions().front()->trigger();
        desk.settle();
        QVERIFY(!target.isCustomized_hold());
        QVERIFY(target.isCustomized_tap());
        QCOMPARE(target.outputAndDisplay_tap()->display(), std::string("A"));
        // The reset empties the hold half but leaves the switch on, so the pair is incomplete
        // again and not silently turned into a plain tap.
        QVERIFY(target.isTapHoldEnabled());
        QCOMPARE(desk.steps, (std::vector<std::string>{"Reset Custom"}));
        // An empty hold half shows this prompt in place of a legend.
        QCOMPARE(popover.holdKeycap()->plan().legends.front().parts.front().text, std::string("Drop here"));
        // The modifier switches follow the new objects of the reset half.
        target.withModifier_hold()->setIsWithModifier(true);
        desk.settle();
        QVERIFY(popover.holdModifiers()->masterSwitch()->isChecked());
    }

    void disclosureRules() {
        Desk desk;
        auto target = std::make_shared<ToDetail>();
        PopoverToDetail popover(desk.context, target, KeyShape::square, {1.0, 65});
        // A widget counts as visible only when its parents are shown too, so without this the
        // isVisible() checks below would all be false.
        popover.show();
        DisclosureGroup* group = popover.tapHoldGroup();
        QVERIFY(!group->isExpanded());
        QVERIFY(!popover.showsHold());
        // Opening the group by hand does not turn tap/hold on. Expansion and the setting are
        // separate, though the switch in the header moves both.
        group->setExpanded(true); // by hand: shows why there is nothing to choose
        desk.settle();
        QVERIFY(popover.notEnabledLabel()->isVisible());
        QVERIFY(!popover.typePicker()->isVisible());
        QVERIFY(!target->isTapHoldEnabled());
        // Turning the setting on must not toggle the group shut. It is already open, so it stays
        // open and the label gives way to the picker.
        group->headerSwitch()->click(); // on while open: stays open
        desk.settle();
        QVERIFY(target->isTapHoldEnabled());
        QVERIFY(group->isExpanded());
        QVERIFY(popover.showsHold());
        QVERIFY(popover.typePicker()->isVisible());
        group->headerSwitch()->click(); // off: closes and hides the hold half
        desk.settle();
        QVERIFY(!group->isExpanded());
        QVERIFY(!popover.showsHold());
        group->headerSwitch()->click(); // on while closed: opens
        desk.settle();
        QVERIFY(group->isExpanded());

        // Choosing Duration sets the style only.
        const double threshold = target->to_if_held_down_threshold_milliseconds();
        desk.steps.clear();
        // Emits the signal for the second entry, Duration, as a user's choice would. The threshold
        // was read beforehand because picking a style must not put another number in its place.
        emit popover.typePicker()->activated(1);
        QCOMPARE(target->tapHoldType(), TapHoldType::duration);
        QCOMPARE(target->to_if_held_down_threshold_milliseconds(), threshold);
        QCOMPARE(desk.steps, (std::vector<std::string>{"Tap Hold Type"}));
    }

    void opensForATargetWithTapHoldOn() {
        Desk desk;
        auto target = std::make_shared<ToDetail>();
        target->setIsTapHoldEnabled(true);
        target->setTapHoldType(TapHoldType::duration);
        // The hold half is filled before the popover exists, so the popover has to read its
        // opening state from the target and not wait for a change.
        target->applyHold(OutputAndDisplay(ToKeycode::LetterKeys::a, "H", false, Layer::layer0), WithModifier());
        PopoverToDetail popover(desk.context, target, KeyShape::square, {1.0, 65});
        QVERIFY(popover.tapHoldGroup()->isExpanded());
        QVERIFY(popover.showsHold());
        QCOMPARE(popover.typePicker()->currentTag(), static_cast<int>(TapHoldType::duration));
        target->setIsTapHoldEnabled(false); // by another writer
        desk.settle();
        QVERIFY(!popover.tapHoldGroup()->isExpanded());
        // Switching tap/hold off hides the hold half without clearing it, so turning it on again
        // brings back what was there.
        QCOMPARE(target->outputAndDisplay_hold()->display(), std::string("H")); // kept for later
    }

    void modifierToggles() {
        Desk desk;
        auto w = std::make_shared<WithModifier>();
        w->setIsWithCommand(true);
        // The view gets a function that returns the modifiers and not a fixed object. It can ask
        // again when a reset has replaced them, which the reset test above depends on.
        ModifierToggleView toggles(desk.context, [w] { return w; });
        desk.steps.clear();
        const auto flags = {ModifierToggleView::shift, ModifierToggleView::control, ModifierToggleView::command,
                            ModifierToggleView::option, ModifierToggleView::function};
        // The master switch is off at first, so no flag can be changed, though a flag that is
        // already set still shows.
        for (auto f : flags) QVERIFY(!toggles.flagSwitch(f)->isEnabled());
        QVERIFY(toggles.flagSwitch(ModifierToggleView::command)->isChecked()); // shown while disabled
        toggles.masterSwitch()->click();
        desk.settle();
        QVERIFY(w->isWithModifier());
        QVERIFY(w->isWithCommand() && !w->isWithShift()); // the master sets no flag
        for (auto f : flags) QVERIFY(toggles.flagSwitch(f)->isEnabled());
        toggles.flagSwitch(ModifierToggleView::option)->click();
        QVERIFY(w->isWithOption());
        // Shift and function are checked along with option, so a switch wired to the wrong flag
        // would be noticed.
        QVERIFY(w->isWithModifier() && w->isWithCommand() && !w->isWithShift() && !w->isWithFunction());
        toggles.masterSwitch()->click();
        desk.settle();
        QVERIFY(!w->isWithModifier());
        QVERIFY(w->isWithCommand() && w->isWithOption()); // kept
        for (auto f : flags) QVERIFY(!toggles.flagSwitch(f)->isEnabled());
        QStringList names;
        for (const auto& n : desk.steps) names << QString::fromStdString(n);
        // Three clicks, three steps: master on, option, master off. All share one name, whichever
        // switch was used.
        QCOMPARE(names, (QStringList{"Modifier", "Modifier", "Modifier"}));
    }

    void popoverFollowsTheTab() {
        Desk desk;
        auto key = letterKey('q');
        desk.show(SelectedTab::remap, Layer::layer2);
        PopoverView view(desk.context, key, {1.0, 65});
        QVERIFY(view.toDetailEditor());
        // The same object as the key's slot in layer2, so edits in the popover go straight to the
        // layer on show.
        QVERIFY(view.toDetailEditor()->toDetail() == key->toDetail(SpecificCondition::condition0, Layer::layer2));
        desk.show(SelectedTab::deviceEdit);
        // Waits for the editor instead of checking at once, as the popover may change its content
        // after the tab change has been handled.
        QTRY_VERIFY(view.fromDetailEditor());
        desk.show(SelectedTab::macro);
        // The macro tab has nothing to edit in a popover, so the editor is removed and not left
        // over from deviceEdit. The combo tab that follows must keep it that way.
        QTRY_VERIFY(!view.editor());
        desk.show(SelectedTab::combo);
        QVERIFY(!view.editor());
    }

    void pictures() {
        Desk desk;
        desk.config->setDisplayKeySize(80);
        auto key = letterKey('q', KeyShape::square, 1.25);
        ToDetail& target = base(*key);
        tapOutput(target, "A", true);
        // A layer key on the hold half and a letter with a modifier on the tap half give the remap
        // picture different content on its two keycaps.
        target.applyHold(OutputAndDisplay(ToKeycode::LayerKeys::layer2, "layer2", false, Layer::layer2),
                         WithModifier());
        target.setIsTapHoldEnabled(true);
        desk.select(key);
        for (SelectedTab tab : {SelectedTab::remap, SelectedTab::deviceEdit}) {
            desk.show(tab);
            // Made anew for each tab with the key's real width, 1.25 units at 80 pixels, to match
            // the size set in the configuration above.
            PopoverView view(desk.context, key, {key->unitSize(), 80});
            view.setAutoFillBackground(true);
            // Takes the size its content needs before it is shown and grabbed.
            view.adjustSize();
            view.show();
            desk.settle();
            // Passes when the picture was written; its look is for a person to judge.
            QVERIFY(
                view.grab().save(pngPath(QStringLiteral("popover_%1").arg(QString::fromLatin1(rawValue(tab).data())))));
        }
    }
};

// Supplies main() with an application object. The moc file follows because the test class is
// declared in this source file.
QTEST_MAIN(KeyPopoverTest)
#include "key_popover_test.moc"
