// The remap inspector with its tap/hold and multi-tap editors, driven through the view model's
// selection: what each shows per state, threshold labels, step editing by identity, drops and
// resets on step keycaps, recordings into steps, and the user JSON switch.

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <cmath>
#include <memory>

#include "../../../core/export/DocumentFixture.h"
#include "../../FakeServices.h"
#include "export/JSONExporter.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "platform/DragPayload.h"
#include "views/widgets/SegmentedControl.h"
#include "recorder/core/KeyCodeTables.h"
#include "views/canvas/KeytopDetails.h"
#include "views/sidebar/MultiActionsView.h"
#include "views/sidebar/MultiTapStepView.h"
#include "views/sidebar/SidebarView_Remap.h"
#include "views/sidebar/TapHoldOptionsView.h"
#include "views/sidebar/core/MultiTapSteps.h"
#include "views/keycap/core/KeycapLegends.h"
#include "views/widgets/DisplayTextFieldView.h"
#include "runtime/Animations.h"
#include "runtime/SlideTransition.h"
#include "views/widgets/DisclosureGroup.h"
#include "views/widgets/StepSlider.h"
#include "views/widgets/SwitchButton.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

using namespace kq;
using namespace kq::test;
using FK = FromKeycode;
using TK = ToKeycode;

namespace {

void saveShot(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(KEYQUILT_BUILD_DIR "/inspectors"));
    QTest::qWait(30); // pending layouts
    QVERIFY(widget.grab().save(QStringLiteral(KEYQUILT_BUILD_DIR "/inspectors/%1.png").arg(name)));
}

// Whether a widget would show if its window were shown (visibility up to `root`).
bool shownIn(const QWidget* widget, const QWidget* root) {
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget())
        if (w->isHidden()) return false;
    return true;
}

// Sends a drop of `mime` onto `target` at `at` (in its coordinates); true when accepted.
bool drop(QWidget* target, QMimeData* mime, QPoint at) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropEvent(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEvent);
    const bool accepted = dropEvent.isAccepted();
    delete mime;
    return accepted;
}

std::shared_ptr<CustomizeKey_to> paletteKey(TK output, std::string display, std::optional<Layer> layer = {}) {
    return std::make_shared<CustomizeKey_to>(output, std::move(display), false, layer);
}

void triggerAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) action->trigger();
    delete menu;
}

} // namespace

class RemapInspectorTest : public QObject {
    Q_OBJECT

    FakeFileDialogs dialogs;
    ModelWatcher watcher;
    std::unique_ptr<ViewModel> viewModel;
    std::shared_ptr<KeyboardKey> a, b, wide;
    std::shared_ptr<Configuration> config;

    ViewContext context() { return ViewContext{*viewModel, watcher, dialogs}; }
    std::shared_ptr<ToDetail> targetOf(const std::shared_ptr<KeyboardKey>& key) {
        const auto& selections = config->selections();
        return key->toDetail(selections->condition(), selections->layer());
    }
    void select(const std::shared_ptr<KeyboardKey>& key) {
        config->selections()->setKeyboardKey(key);
        watcher.flush();
    }

private slots:
    void init() {
        Animations::setEnabled(false);
        a = makeKey(FK(FK::LetterKeys::a));
        b = makeKey(FK(FK::LetterKeys::b));
        wide = makeKey(FK(FK::ControlsAndSymbols::return_or_enter));
        wide->setUnitSize(2.0);
        wide->setKeyShape(KeyShape::enter_UK);
        config = threeDevices("Work", {a, b, wide}, {}, {}, {}, {});
        viewModel = std::make_unique<ViewModel>();
        viewModel->setConfiguration(config);
        watcher.flush();
    }
    void cleanup() {
        viewModel->keyboardMonitor()->stopMonitoring();
        viewModel.reset();
        Animations::setEnabled(true);
    }

    // Content per state of the tap/hold editor, and its labels: the stored value as a whole
    // number with " ms", also outside the slider's range, which is shown and never rewritten.
    void tapHoldOptionsContent_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("thresholdOn");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("label");
        QTest::newRow("off") << false << 0 << true << 1000.0 << QString();
        QTest::newRow("chord, switch off") << true << 0 << false << 1000.0 << QString();
        QTest::newRow("chord default") << true << 0 << true << 1000.0 << "1000 ms";
        QTest::newRow("chord 1234.9") << true << 0 << true << 1234.9 << "1234 ms";
        QTest::newRow("duration default below range") << true << 1 << true << 200.0 << "200 ms";
        QTest::newRow("duration huge") << true << 1 << true << 1e20 << "1e+20 ms";
        QTest::newRow("duration nan") << true << 1 << true << double(NAN) << "nan ms";
    }
    void tapHoldOptionsContent() {
        QFETCH(bool, on);
        QFETCH(int, type);
        QFETCH(bool, thresholdOn);
        QFETCH(double, stored);
        QFETCH(QString, label);
        auto t = targetOf(a);
        t->setIsTapHoldEnabled(on);
        t->setTapHoldType(static_cast<TapHoldType>(type));
        if (type == 0) {
            t->setIs_alone_timeout_enabled(thresholdOn);
            t->setTo_if_alone_timeout_milliseconds(stored);
        } else {
            t->setIs_held_down_threshold_enabled(thresholdOn);
            t->setTo_if_held_down_threshold_milliseconds(stored);
        }
        TapHoldOptionsView view(context(), t);
        view.show();
        QCOMPARE(shownIn(view.notice(), &view), !on);
        QCOMPARE(view.notice()->text(), QStringLiteral("Tap Hold is not Enabled"));
        QCOMPARE(shownIn(view.typePicker(), &view), on);
        QCOMPARE(shownIn(view.lazySwitch(), &view), on);
        QCOMPARE(shownIn(view.thresholdSwitch(), &view), on);
        QCOMPARE(shownIn(view.slider(), &view), on && thresholdOn);
        if (!on) return;
        QCOMPARE(view.typePicker()->label(0), QStringLiteral("Chord"));
        QCOMPARE(view.typePicker()->label(1), QStringLiteral("Duration"));
        QCOMPARE(view.typePicker()->currentIndex(), type);
        QCOMPARE(view.thresholdSwitch()->isChecked(), thresholdOn);
        if (!thresholdOn) return;
        QCOMPARE(view.thresholdLabel()->text(), label);
        view.slider()->refresh();
        watcher.flush();
        const double now =
            type == 0 ? t->to_if_alone_timeout_milliseconds() : t->to_if_held_down_threshold_milliseconds();
        QVERIFY(now == stored || (std::isnan(now) && std::isnan(stored))); // kept as stored
        // Moving the knob writes a stop of the grid.
        view.slider()->slider()->setValue(3);
        const double moved =
            type == 0 ? t->to_if_alone_timeout_milliseconds() : t->to_if_held_down_threshold_milliseconds();
        QCOMPARE(moved, 800.0);
    }

    // Choosing a style changes only the style; each style shows its own threshold switch.
    void tapHoldStyleKeepsBothThresholds() {
        auto t = targetOf(a);
        t->setIsTapHoldEnabled(true);
        t->setIs_alone_timeout_enabled(true);
        TapHoldOptionsView view(context(), t);
        view.show();
        QTest::mouseClick(view.typePicker(), Qt::LeftButton, {}, view.typePicker()->segmentRect(1).center());
        QCOMPARE(t->tapHoldType(), TapHoldType::duration);
        watcher.flush();
        QVERIFY(!view.thresholdSwitch()->isChecked());
        view.thresholdSwitch()->click();
        QVERIFY(t->is_held_down_threshold_enabled());
        QVERIFY(t->is_alone_timeout_enabled());
        QCOMPARE(t->to_if_held_down_threshold_milliseconds(), 200.0);
        QTest::mouseClick(view.typePicker(), Qt::LeftButton, {}, view.typePicker()->segmentRect(0).center());
        watcher.flush();
        QVERIFY(view.thresholdSwitch()->isChecked());
        QCOMPARE(view.thresholdLabel()->text(), QStringLiteral("1000 ms"));
        view.lazySwitch()->click();
        QVERIFY(t->is_lazy());
    }

    // Content per state of the multi-tap editor. "Repeat" and "Threshold" show wherever their
    // settings shape the rule file, multi-tap on or off: "Repeat" under chord, "Threshold" where a
    // duration key, a repeat or multi-tap steps wait on it.
    void multiActionsContent_data() {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("tapHold");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("steps");
        QTest::addColumn<bool>("notices");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("threshold");
        QTest::newRow("off, duration") << false << true << 1 << false << false << false << true;
        QTest::newRow("off, chord") << false << true << 0 << false << false << true << false;
        QTest::newRow("off, tap/hold off") << false << false << 0 << false << false << false << false;
        QTest::newRow("chord") << true << true << 0 << false << true << true << false;
        QTest::newRow("duration") << true << true << 1 << true << false << false << true;
        QTest::newRow("tap/hold off") << true << false << 0 << true << false << false << true;
    }
    void multiActionsContent() {
        QFETCH(bool, multi);
        QFETCH(bool, tapHold);
        QFETCH(int, type);
        QFETCH(bool, steps);
        QFETCH(bool, notices);
        QFETCH(bool, repeat);
        QFETCH(bool, threshold);
        auto t = targetOf(a);
        t->setIsMultiTapHoldEnabled(multi);
        t->setIsTapHoldEnabled(tapHold);
        t->setTapHoldType(static_cast<TapHoldType>(type));
        t->setIsMultiTapThresholdEnabled(true);
        t->multiTapHoldCollection()->add(std::make_shared<ToDetail_multi>());
        MultiActionsView view(context(), t, KeyShape::square);
        view.show();
        QCOMPARE(shownIn(view.notice(), &view), !multi);
        QCOMPARE(view.notice()->text(), QStringLiteral("Multi Action is not Enabled"));
        QCOMPARE(shownIn(view.chordNotice(), &view), notices);
        QCOMPARE(shownIn(view.holdTapNotice(), &view), notices);
        QCOMPARE(view.holdTapNotice()->text(), QString::fromUtf8("You Can type \uFF65- as Hold Tap-Keycode."));
        QCOMPARE(shownIn(view.repeatSwitch(), &view), repeat);
        QCOMPARE(shownIn(view.thresholdSwitch(), &view), threshold);
        QCOMPARE(shownIn(view.slider(), &view), threshold);
        QCOMPARE(shownIn(view.stepsBox(), &view), steps);
        QCOMPARE(shownIn(view.addButton(), &view), steps);
        QCOMPARE(t->multiTapHoldCollection()->collection().size(), std::size_t(1)); // kept while hidden
        if (steps) {
            QCOMPARE(view.rows().size(), std::size_t(1));
            QCOMPARE(shownIn(view.rows()[0]->holdColumn(), &view), tapHold);
        }
        if (repeat) {
            // Under chord the threshold is the repeat's: it shows once "Repeat" is on.
            view.repeatSwitch()->click();
            QVERIFY(t->is_repeat());
            watcher.flush();
            QVERIFY(shownIn(view.thresholdSwitch(), &view));
        }
        if (!shownIn(view.thresholdSwitch(), &view)) return;
        QCOMPARE(view.thresholdLabel()->text(), QStringLiteral("500ms"));
        QCOMPARE(view.slider()->slider()->value(), view.slider()->slider()->maximum());
        view.thresholdSwitch()->click();
        QVERIFY(!t->isMultiTapThresholdEnabled());
        watcher.flush();
        QVERIFY(!shownIn(view.slider(), &view));
        QCOMPARE(t->multiTapThreshold(), 500.0);
    }

    // "add" three times, drag the last row to the top, delete the middle one: the rows and the
    // stored order follow, each row staying with its step.
    void stepOrderAfterAddMoveDelete() {
        auto t = targetOf(a);
        t->setIsMultiTapHoldEnabled(true);
        MultiActionsView view(context(), t, KeyShape::square);
        view.resize(360, 600);
        view.show();
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(view.addButton(), Qt::LeftButton);
            watcher.flush();
        }
        auto steps = t->multiTapHoldCollection()->collection();
        QCOMPARE(steps.size(), std::size_t(3));
        QCOMPARE(view.rows().size(), std::size_t(3));
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* third = view.rows()[2];

        // Dropped above the first row's middle.
        const QPoint top(10, view.rows()[0]->geometry().top() + 2);
        QVERIFY(drop(view.stepsBox(), makeMimeData(steps[2]->id()), top));
        watcher.flush();
        const auto moved = t->multiTapHoldCollection()->collection();
        QCOMPARE(moved, (MultiTapHoldCollection::Steps{steps[2], steps[0], steps[1]}));
        QCOMPARE(view.rows()[0], third); // the same row, moved with its step
        QCOMPARE(view.rows()[0]->step(), steps[2]);

        // A foreign id is refused.
        QVERIFY(!drop(view.stepsBox(), makeMimeData(Uuid::random()), top));

        triggerAction(MultiActionsView::buildRowMenu(t->multiTapHoldCollection(), steps[0], nullptr),
                      QStringLiteral("delete"));
        watcher.flush();
        QCOMPARE(t->multiTapHoldCollection()->collection(), (MultiTapHoldCollection::Steps{steps[2], steps[1]}));
        QCOMPARE(view.rows().size(), std::size_t(2));
        QCOMPARE(view.rows()[1]->step(), steps[1]);
    }

    // Drops on a step's keycaps: a palette key or macro lands on that half only; a payload with
    // nothing for a step is refused and changes nothing. "Reset Custom" clears one half.
    void dropsAndResetOnStepKeycaps() {
        auto step = std::make_shared<ToDetail_multi>();
        auto t = targetOf(a);
        t->setIsMultiTapHoldEnabled(true);
        t->setIsTapHoldEnabled(true);
        t->setTapHoldType(TapHoldType::duration);
        t->multiTapHoldCollection()->add(step);
        ToDetail_multiView row(context(), step, true, KeyShape::square);
        row.show();
        QVERIFY(shownIn(row.holdColumn(), &row));
        QCOMPARE(row.tapKeycap()->plan().legends[0].parts[0].text, std::string("Drop here"));
        const QPoint middle = row.holdKeycap()->rect().center();

        QVERIFY(drop(row.holdKeycap(), makeMimeData(DragClass{.customizeKey = paletteKey(TK(TK::LetterKeys::x), "X")}),
                     middle));
        QVERIFY(step->isCustomized_hold());
        QCOMPARE(step->outputAndDisplay_hold()->display(), std::string("X"));
        QVERIFY(!step->isCustomized_tap());

        auto macro = std::make_shared<Macro>("greeting", std::nullopt, ToDetail_macroCollection::make({}));
        QVERIFY(drop(row.tapKeycap(), makeMimeData(DragClass{.macro = macro}), middle));
        QVERIFY(step->isMacro_tap());
        QCOMPARE(step->macro_id_tap(), macro->macroIdentifier());

        // A source-palette key: nothing a step uses.
        auto source = std::make_shared<CustomizeKey_from>(FK(FK::LetterKeys::q), "Q", false);
        QVERIFY(!drop(row.holdKeycap(), makeMimeData(DragClass{.customizeKey_from = source}), middle));
        QCOMPARE(step->outputAndDisplay_hold()->display(), std::string("X"));

        step->withModifier_tap()->setIsWithShift(true);
        triggerAction(KeytopView_ToDetail_multi::buildMenu(step, TapOrHold::hold, nullptr),
                      QStringLiteral("Reset Custom"));
        QVERIFY(!step->isCustomized_hold());
        QCOMPARE(step->outputAndDisplay_hold()->display(), std::string("none"));
        QVERIFY(step->isCustomized_tap());
        QVERIFY(step->isMacro_tap());
        QVERIFY(step->withModifier_tap()->isWithShift());
    }

    // A recording armed on a step follows that step: a step deleted first receives nothing (and
    // neither does any other); a step moved meanwhile still receives the key, in place of a macro.
    void recordingFollowsTheStep() {
        auto t = targetOf(a);
        t->setIsMultiTapHoldEnabled(true);
        MultiActionsView view(context(), t, KeyShape::square);
        view.show();
        for (int i = 0; i < 3; ++i) QTest::mouseClick(view.addButton(), Qt::LeftButton);
        watcher.flush();
        const auto steps = t->multiTapHoldCollection()->collection();
        KeyRecorder& recorder = viewModel->keyboardMonitor()->recorder();
        const std::uint16_t keyA = 0;
        QVERIFY(outputAndDisplay(keyA));

        auto* middle = view.rows()[1]->tapKeycap();
        QTest::mouseDClick(middle, Qt::LeftButton, {}, middle->rect().center());
        QVERIFY(viewModel->keyboardMonitor()->isMonitoring());
        QVERIFY(middle->indicator()->value());
        triggerAction(MultiActionsView::buildRowMenu(t->multiTapHoldCollection(), steps[1], nullptr),
                      QStringLiteral("delete"));
        watcher.flush();
        recorder.keyDown({keyA, 0});
        QVERIFY(!viewModel->keyboardMonitor()->isMonitoring());
        for (const auto& step : steps) QVERIFY(!step->isCustomized_tap());

        // A half that plays a macro takes the recorded key and stops playing the macro.
        auto macro = std::make_shared<Macro>("greeting", std::nullopt, ToDetail_macroCollection::make({}));
        steps[2]->applyTap(*macro);
        auto* last = view.rows()[1]->tapKeycap(); // steps[2]
        QCOMPARE(last->step(), steps[2]);
        QTest::mouseDClick(last, Qt::LeftButton, {}, last->rect().center());
        moveStep(*t->multiTapHoldCollection(), steps[2]->id(), &steps[0]->id());
        watcher.flush();
        recorder.keyDown({keyA, 0});
        QVERIFY(steps[2]->isCustomized_tap());
        QVERIFY(!steps[2]->isMacro_tap());
        QCOMPARE(steps[2]->outputAndDisplay_tap()->output(), outputAndDisplay(keyA)->output());
        QVERIFY(!steps[0]->isCustomized_tap());
        QVERIFY(!last->indicator()->value());
    }

    // In the narrowest inspector column (180 wide, 8 of margin each side) every switch of a
    // tap/hold key stays in sight: labels elide and segments give up padding instead.
    void fitsTheNarrowestColumn() {
        SidebarView_Remap inspector(context());
        setTap(*targetOf(a), TK(TK::LetterKeys::x));
        select(a);
        inspector.resize(164, 820);
        inspector.show();
        inspector.tapHoldGroup()->headerSwitch()->click();
        watcher.flush();
        QTest::qWait(50);
        QVERIFY(inspector.minimumSizeHint().width() <= 164);
        int switches = 0;
        for (SwitchButton* button : inspector.findChildren<SwitchButton*>()) {
            if (!shownIn(button, &inspector)) continue;
            ++switches;
            const QPointF trackEnd = button->mapTo(&inspector, button->trackRect().topRight().toPoint());
            QVERIFY2(trackEnd.x() <= inspector.width(), qPrintable(button->text()));
        }
        QVERIFY(switches >= 3);
    }

    // The inspector: the hint without a key; one centred "Tap" column for a plain key; the hold
    // column, the "Hold" label group and the open "Tap Hold" group once tap/hold is switched on.
    void inspectorContentPerKey() {
        SidebarView_Remap inspector(context());
        inspector.resize(380, 820);
        inspector.show();
        QVERIFY(!inspector.showsKey());

        setTap(*targetOf(a), TK(TK::LetterKeys::x));
        select(a);
        QVERIFY(inspector.showsKey());
        QCOMPARE(inspector.target(), targetOf(a));
        QVERIFY(!shownIn(inspector.holdColumn(), &inspector));
        QVERIFY(!shownIn(inspector.labelHoldGroup(), &inspector));
        QVERIFY(!inspector.tapHoldGroup()->isExpanded());
        inspector.labelGroup()->setExpanded(true);
        inspector.labelTapGroup()->setExpanded(true);
        saveShot(inspector, QStringLiteral("remap_plain_key"));

        inspector.tapHoldGroup()->headerSwitch()->click();
        QVERIFY(targetOf(a)->isTapHoldEnabled());
        watcher.flush();
        QVERIFY(shownIn(inspector.holdColumn(), &inspector));
        QVERIFY(shownIn(inspector.labelHoldGroup(), &inspector));
        QVERIFY(inspector.tapHoldGroup()->isExpanded());

        // Another layer shows its own target at once.
        config->selections()->setLayer(Layer::layer2);
        watcher.flush();
        QCOMPARE(inspector.target(), a->toDetail(SpecificCondition::condition0, Layer::layer2));
        QVERIFY(!shownIn(inspector.holdColumn(), &inspector));
        QVERIFY(!inspector.tapHoldGroup()->isExpanded());
        config->selections()->setLayer(Layer::layer0);
        watcher.flush();

        // The label field edits the shown half's label.
        inspector.tapLabelField()->lineEdit()->selectAll();
        QTest::keyClicks(inspector.tapLabelField()->lineEdit(), QStringLiteral("ex"));
        QCOMPARE(targetOf(a)->outputAndDisplay_tap()->display(), std::string("ex"));

        // The keycaps take drops into their own half of the shown target.
        auto* hold = inspector.holdKeycap();
        QVERIFY(drop(hold, makeMimeData(DragClass{.customizeKey = paletteKey(TK(TK::LetterKeys::q), "Q")}),
                     hold->keytopRect().center().toPoint()));
        QCOMPARE(a->toDetail(SpecificCondition::condition0, Layer::layer0)->outputAndDisplay_hold()->display(),
                 std::string("Q"));
        QCOMPARE(targetOf(a)->outputAndDisplay_tap()->display(), std::string("ex"));

        select(KeyboardKey::placeholder());
        QVERIFY(!inspector.showsKey());
    }

    // With animations on, the hold column takes its place at once and its picture slides in; as
    // it leaves it is hidden at once while a picture of it slides out. Either way it ends without
    // an effect and without a picture left over.
    void holdColumnSlides() {
        SidebarView_Remap inspector(context());
        inspector.resize(380, 820);
        inspector.show();
        select(a);
        Animations::setEnabled(true);
        inspector.tapHoldGroup()->headerSwitch()->click();
        watcher.flush();
        QVERIFY(shownIn(inspector.holdColumn(), &inspector));
        QVERIFY(inspector.holdColumn()->graphicsEffect() != nullptr);
        QTRY_VERIFY(inspector.holdColumn()->graphicsEffect() == nullptr);
        QVERIFY(!isSliding(&inspector));
        inspector.tapHoldGroup()->headerSwitch()->click();
        watcher.flush();
        QVERIFY(!shownIn(inspector.holdColumn(), &inspector));
        QVERIFY(isSliding(&inspector)); // its picture on the way out
        QTRY_VERIFY(!isSliding(&inspector));
        QVERIFY(inspector.holdColumn()->graphicsEffect() == nullptr);
    }

    // "UserCustomJSON": the generator's text for a plain tap, "there is no Valid Customization",
    // the error message for a deleted macro (and the key marked); switching off keeps and greys
    // the text; showing another key never regenerates.
    void userJSONSwitch() {
        SidebarView_Remap inspector(context());
        inspector.resize(380, 820);
        inspector.show();
        setTap(*targetOf(a), TK(TK::LetterKeys::x));
        select(a);
        const auto& keymap = *config->keymap();
        const auto expected = keyManipulators(
            *a->fromDetail(), *targetOf(a), Layer::layer0, SpecificCondition::condition0,
            *config->conditionDetailCollection()->conditionDetail(SpecificCondition::condition0),
            *keymap.main()->sectionDetail()->deviceDetail(), keymap.keycodeRegion(), *config->macroCollection(), false);
        QVERIFY(expected);

        inspector.customJSONGroup()->headerSwitch()->click();
        watcher.flush();
        QVERIFY(targetOf(a)->isUserCustomJSONEnabled());
        QCOMPARE(targetOf(a)->userJSONEContent(), *expected);
        QCOMPARE(inspector.jsonEditor()->toPlainText(), QString::fromStdString(*expected));
        QVERIFY(inspector.customJSONGroup()->isExpanded());
        QVERIFY(inspector.jsonEditor()->isEnabled());
        saveShot(inspector, QStringLiteral("remap_user_json"));

        // Typed text is stored; switching off keeps it and greys the editor.
        inspector.jsonEditor()->setPlainText(QStringLiteral("[{\"typed\": 1}]"));
        QCOMPARE(targetOf(a)->userJSONEContent(), std::string("[{\"typed\": 1}]"));
        inspector.customJSONGroup()->headerSwitch()->click();
        watcher.flush();
        QVERIFY(!targetOf(a)->isUserCustomJSONEnabled());
        QCOMPARE(targetOf(a)->userJSONEContent(), std::string("[{\"typed\": 1}]"));
        QVERIFY(!inspector.jsonEditor()->isEnabled());
        QVERIFY(!inspector.customJSONGroup()->isExpanded());
        QVERIFY(inspector.jsonEditor()->palette().color(QPalette::Disabled, QPalette::Text) != QColor(Qt::black));

        // Another key whose switch is on: its text stays as stored; the group opens.
        auto tb = targetOf(b);
        setTap(*tb, TK(TK::LetterKeys::y));
        tb->setIsUserCustomJSONEnabled(true);
        tb->setUserJSONEContent("[{\"own\": true}]");
        select(b);
        QCOMPARE(tb->userJSONEContent(), std::string("[{\"own\": true}]"));
        QCOMPARE(inspector.jsonEditor()->toPlainText(), QStringLiteral("[{\"own\": true}]"));
        QVERIFY(inspector.customJSONGroup()->isExpanded());
        select(a);
        QVERIFY(!inspector.customJSONGroup()->isExpanded());
        QCOMPARE(targetOf(a)->userJSONEContent(), std::string("[{\"typed\": 1}]"));

        // Nothing customised on the wide key.
        select(wide);
        inspector.customJSONGroup()->headerSwitch()->click();
        watcher.flush();
        QCOMPARE(targetOf(wide)->userJSONEContent(), std::string("there is no Valid Customization"));
        // A 2-unit key: one-unit keycaps of its own shape.
        QCOMPARE(inspector.tapKeycap()->keyShape(), KeyShape::enter_UK);
        QCOMPARE(inspector.tapKeycap()->keyMetrics().unitSize, 1.0);

        // A macro deleted since.
        auto tw = targetOf(wide);
        setTap(*tw, TK(TK::LetterKeys::z));
        tw->setIsMacro_tap(true);
        tw->setMacro_id_tap(Uuid::random().text());
        inspector.customJSONGroup()->headerSwitch()->click(); // off
        inspector.customJSONGroup()->headerSwitch()->click(); // on again: regenerated
        watcher.flush();
        QCOMPARE(tw->userJSONEContent(), std::string(kPreviewErrorPrefix) + "invalidMacroInMacroCollection");
        QVERIFY(tw->error());
    }

    // Pictures of the inspector for a plain key, a tap/hold key and a three-step multi-tap key.
    void pictures() {
        SidebarView_Remap inspector(context());
        inspector.resize(380, 900);
        inspector.show();
        auto tb = targetOf(b);
        setTap(*tb, TK(TK::LetterKeys::y));
        setHold(*tb, TK(TK::ModifierKeys::left_command));
        tb->setIsTapHoldEnabled(true);
        tb->setIs_alone_timeout_enabled(true);
        select(b);
        saveShot(inspector, QStringLiteral("remap_tap_hold_key"));

        auto tw = targetOf(wide);
        tw->setIsMultiTapHoldEnabled(true);
        tw->setIsMultiTapThresholdEnabled(true);
        for (auto key : {TK(TK::LetterKeys::a), TK(TK::LetterKeys::b), TK(TK::LetterKeys::c)}) {
            auto step = std::make_shared<ToDetail_multi>();
            step->applyTap(CustomizeKey_to(
                key, std::string(1, char('A' + tw->multiTapHoldCollection()->collection().size())), false));
            tw->multiTapHoldCollection()->add(step);
        }
        select(wide);
        QVERIFY(inspector.multiActionGroup()->isExpanded());
        QCOMPARE(inspector.multiActions()->rows().size(), std::size_t(3));
        saveShot(inspector, QStringLiteral("remap_multi_tap_key"));
    }
};

QTEST_MAIN(RemapInspectorTest)
#include "remap_sidebar_test.moc"
