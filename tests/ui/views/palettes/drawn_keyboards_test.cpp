// The drawn source and target keyboards: layout per region and size, the two pickers, taps,
// long presses, drags and hover; PNGs of every keyboard are written to the build folder.

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include "../../FakeServices.h"
#include "app/support/UndoBridge.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/ToDetail.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/Selections.h"
#include "platform/DragPayload.h"
#include "views/widgets/SegmentedControl.h"
#include "views/palettes/CustomizeKeyAndMacroKeyView.h"
#include "views/palettes/PaletteDrag.h"
#include "views/palettes/SourceKeyboardView.h"
#include "views/palettes/core/PaletteText.h"
#include "views/palettes/TargetKeyboardView.h"
#include "runtime/Animations.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

using namespace kq;

namespace {

QString outDir() { return QStringLiteral(KEYQUILT_BUILD_DIR "/drawn_keyboards"); }

void settle() {
    // Work queued while one pass runs, such as an update posted by a timer, gets its turn in a
    // later pass.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

std::shared_ptr<Configuration> configurationOf(KeycodeRegion region) {
    // The region goes in twice: here it chooses the template keymap, below it is stored as the
    // keymap's keycode region, the value the views under test are expected to follow.
    auto configuration = std::make_shared<Configuration>("Drawn", basicKeymap(KeyboardSize::builtinSize, region, true));
    configuration->keymap()->setKeycodeRegion(region);
    return configuration;
}

// The view model, watcher and panels a hosted view is made from.
struct Context {
    // The context is built from the three members above it, so it has to stay last. Tests declare
    // their view after this struct, and so the view is destroyed before the models it works on.
    ViewModel viewModel;
    ModelWatcher watcher;
    test::FakeFileDialogs dialogs;
    ViewContext context{viewModel, watcher, dialogs};
};

// Clicks the middle of a key's keytop.
void clickKey(DrawnKeyboardSurface* surface, std::size_t key) {
    // The rectangle is in the surface's own coordinates and may be fractional; toPoint() rounds
    // its centre to the pixel the event carries.
    QTest::mouseClick(surface, Qt::LeftButton, {}, surface->keytopRect(key).center().toPoint());
}

// Finds the cell index of the nth key, counted from 0, with this output. Returns keys.size() when
// there is none, which is one past the last valid cell, so look only for keys the layout has.
template <class Code>
std::size_t indexOf(const DrawnKeyboard<Code>& keyboard, Code code, int nth = 0) {
    for (std::size_t i = 0; i < keyboard.keys.size(); ++i) {
        // The count goes down on a match only, because && stops at a different output. With nth =
        // 1 the first match compares 1 with 0 and lowers it to 0, and the second match is
        // returned.
        if (keyboard.keys[i].output == code && nth-- == 0) return i;
    }
    return keyboard.keys.size();
}

// Chooses by tag, the enum value behind a segment, so a test does not depend on the order of the
// segments. Without a match QFAIL marks the test as failed but by default returns from this helper
// alone, and the caller runs on to its next check.
void clickSegment(SegmentedControl* control, int tag) {
    for (int i = 0; i < control->count(); ++i) {
        if (control->tag(i) == tag) {
            QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(i).center());
            return;
        }
    }
    QFAIL("no such segment");
}

// fromLatin1 gets a bare pointer here and reads up to a terminating null, so the raw value has to
// end in one.
QString regionName(KeycodeRegion region) { return QString::fromLatin1(rawValue(region).data()); }

} // namespace

// Each test builds its own Context and configuration, hosts a view on them and sends mouse events
// to the view's surface or pickers. Results are read from both ends: the model (key details,
// region, selection) and the view (cells, sizes, chosen segments). No state passes from one test
// to the next.
class DrawnKeyboardsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // With animations off a state such as the hover scale has its final value at once, so it
        // can be compared right after the event.
        Animations::setEnabled(false);
        // Saving a picture does not create missing folders, so the output folder has to exist
        // before the first test.
        QVERIFY(QDir().mkpath(outDir()));
    }

    // Every region × size shows its own layout, whatever key size the configuration uses; a PNG
    // of each is saved.
    void sourceLayoutPerRegionAndSize() {
        for (KeycodeRegion region : kAllKeycodeRegions) {
            Context c;
            auto configuration = configurationOf(region);
            // 90 is twice the key size of 45 expected below, so a view that took its size from the
            // configuration would fail here.
            configuration->setDisplayKeySize(90.0);
            c.viewModel.setConfiguration(configuration);
            SourceKeyboardView view(c.context);
            view.resize(1100, 420);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QCOMPARE(view.keyboardSize(), BuiltInOrFullSize::builtIn);
            // The picker's tags are the region enum's values, which is also what clickSegment()
            // relies on.
            QCOMPARE(view.typePicker()->currentTag(), int(region));
            QCOMPARE(view.typePicker()->label(0), QStringLiteral("JIS"));
            QCOMPARE(view.sizePicker()->label(0), QStringLiteral("Builtin"));
            QCOMPARE(view.sizePicker()->label(1), QStringLiteral("Fullsize"));
            for (BuiltInOrFullSize size : kAllBuiltInOrFullSize) {
                clickSegment(view.sizePicker(), int(size));
                settle();
                QCOMPARE(view.keyboardSize(), size);
                // The expected keyboard comes from the same function for the same region and size,
                // so this checks which layout the view picked, not the layout's own contents.
                const SourceKeyboard expected = sourceKeyboard(region, size);
                QCOMPARE(view.surface()->cellCount(), expected.keys.size());
                QCOMPARE(view.keyboard().keys, expected.keys);
                QCOMPARE(view.surface()->layout().keySize, 45.0);
                // A size hint is in whole pixels while the laid out size may be fractional.
                // Rounding up leaves room for the last fraction of a key: 652.5 would give 653.
                QCOMPARE(view.surface()->sizeHint(), QSize(int(std::ceil(expected.layOut().size.width)),
                                                           int(std::ceil(expected.layOut().size.height))));
                // Region and size are both in the name, so no picture overwrites another.
                const QString name = QStringLiteral("%1/source_%2_%3.png")
                                         .arg(outDir(), regionName(region), QString::fromLatin1(rawValue(size).data()));
                QVERIFY(view.grab().save(name));
            }
        }
    }

    // "Keyboard Type" writes the configuration's region as one undo step; the size choice
    // survives that and any region change from outside, and a new view starts at Builtin again.
    void pickerWritesRegionAndSizeSurvives() {
        Context c;
        UndoBridge bridge;
        auto configuration = configurationOf(KeycodeRegion::ANSI);
        c.viewModel.setConfiguration(configuration);
        // Made active before the first click, so that the clicks below are recorded on this
        // configuration's own undo stack.
        bridge.setActiveConfiguration(configuration->id());
        auto view = std::make_unique<SourceKeyboardView>(c.context);
        view->show();
        // A size other than the starting one is chosen first; otherwise the later checks could not
        // tell a kept choice from a reset one.
        clickSegment(view->sizePicker(), int(BuiltInOrFullSize::fullSize));

        clickSegment(view->typePicker(), int(KeycodeRegion::ISO));
        // The click writes the model at once, so this holds before settle(). The view is read
        // after settle(), when it has had the chance to follow the change.
        QCOMPARE(configuration->keymap()->keycodeRegion(), KeycodeRegion::ISO);
        settle();
        QCOMPARE(view->region(), KeycodeRegion::ISO);
        QCOMPARE(view->keyboardSize(), BuiltInOrFullSize::fullSize);
        QCOMPARE(view->keyboard().keys, sourceKeyboard(KeycodeRegion::ISO, BuiltInOrFullSize::fullSize).keys);
        // The size segment was clicked with the bridge active too, so a count of one also shows
        // that the size choice leaves no undo step.
        QCOMPARE(bridge.stack(configuration->id())->count(), 1);
        bridge.stack(configuration->id())->undo();
        QCOMPARE(configuration->keymap()->keycodeRegion(), KeycodeRegion::ANSI);
        settle();
        // An undo changes the model behind the picker's back, and the picker has to move back with
        // it.
        QCOMPARE(view->typePicker()->currentTag(), int(KeycodeRegion::ANSI));

        // From outside: the region itself, then another configuration.
        configuration->keymap()->setKeycodeRegion(KeycodeRegion::JIS);
        settle();
        QCOMPARE(view->region(), KeycodeRegion::JIS);
        QCOMPARE(view->typePicker()->currentTag(), int(KeycodeRegion::JIS));
        QCOMPARE(view->keyboardSize(), BuiltInOrFullSize::fullSize);
        // The new configuration has another region than the JIS set just before, so the view must
        // really switch to pass.
        c.viewModel.setConfiguration(configurationOf(KeycodeRegion::ISO));
        settle();
        QCOMPARE(view->region(), KeycodeRegion::ISO);
        QCOMPARE(view->keyboardSize(), BuiltInOrFullSize::fullSize);

        // Shown anew: built-in.
        view = std::make_unique<SourceKeyboardView>(c.context);
        // The new view was complete before the assignment destroyed the old one, and both used the
        // same context. The size still starts over, so the choice belongs to the view object and
        // not to anything shared.
        QCOMPARE(view->keyboardSize(), BuiltInOrFullSize::builtIn);
        QCOMPARE(view->sizePicker()->currentTag(), int(BuiltInOrFullSize::builtIn));
    }

    // A tap gives the selected key the tapped source key and walks on; with no key selected it
    // does nothing. In the ISO overlap strip the lower row's key is the one tapped.
    void sourceTapFillsSelectedKey() {
        Context c;
        auto configuration = configurationOf(KeycodeRegion::ISO);
        c.viewModel.setConfiguration(configuration);
        SourceKeyboardView view(c.context);
        view.show();
        // These are the keys in the order the selection walks through them: the taps below go from
        // keys[0] to keys[1] to keys[2].
        const auto keys = configuration->keymap()->enabledKeysWithoutSpacers();
        QVERIFY(keys.size() > 3);
        const auto& selections = configuration->selections();

        // The placeholder stands for "no key selected". The whole detail is compared as JSON
        // afterwards, so a change to any field it writes out would show.
        selections->setKeyboardKey(KeyboardKey::placeholder());
        const Json before = keys[0]->fromDetail()->toJson();
        // The template argument is spelled out because a letter is not itself a FromKeycode:
        // deduction would find two different types, while the named type lets the letter convert.
        clickKey(view.surface(), indexOf<FromKeycode>(view.keyboard(), LetterKeys::q));
        QCOMPARE(keys[0]->fromDetail()->toJson(), before);

        selections->setKeyboardKey(keys[0]);
        clickKey(view.surface(), indexOf<FromKeycode>(view.keyboard(), LetterKeys::q));
        QCOMPARE(keys[0]->fromDetail()->output(), FromKeycode(LetterKeys::q));
        QCOMPARE(keys[0]->fromDetail()->display(), std::string("Q"));
        // The tap moves the selection on, which is why the next tap below lands in keys[1].
        QCOMPARE(selections->keyboardKey(), keys[1]);

        // The strip where the backslash cell reaches under the Enter's cell.
        const auto& layout = view.surface()->layout();
        const std::size_t enter =
            indexOf<FromKeycode>(view.keyboard(), FromKeycode::ControlsAndSymbols::return_or_enter);
        const std::size_t backslash =
            indexOf<FromKeycode>(view.keyboard(), FromKeycode::ControlsAndSymbols::backslash_or_yen);
        const QRectF enterCell = view.surface()->cellFrame(enter);
        // A point inside both cells' reach: an eighth of a key in from the left of the Enter cell,
        // at the height of the backslash row's middle. At a key size of 45 that is 5.625 to the
        // right of the edge.
        const QPointF strip(enterCell.left() + layout.keySize / 8, view.surface()->cellFrame(backslash).center().y());
        // The hit test is checked before the click, so a failure shows whether finding the cell or
        // handling the tap went wrong.
        QCOMPARE(view.surface()->cellAt(strip), std::optional<std::size_t>(backslash));
        QTest::mouseClick(view.surface(), Qt::LeftButton, {}, strip.toPoint());
        QCOMPARE(keys[1]->fromDetail()->output(), FromKeycode(FromKeycode::ControlsAndSymbols::backslash_or_yen));
        QCOMPARE(selections->keyboardKey(), keys[2]);
    }

    // A source payload equals its cell's item but for the id and carries nothing else; a real
    // drag hands it over as drag data that decodes to the same key.
    void sourcePayloadIsACopyWithItsOwnId() {
        Context c;
        c.viewModel.setConfiguration(configurationOf(KeycodeRegion::JIS));
        SourceKeyboardView view(c.context);
        view.show();
        const std::size_t enter =
            indexOf<FromKeycode>(view.keyboard(), FromKeycode::ControlsAndSymbols::return_or_enter);
        const PaletteCell& cell = view.surface()->cell(enter);
        // Both pointers are dereferenced below, so a missing one has to end the test here.
        QVERIFY(cell.sourceItem && cell.drag.customizeKey_from);
        QVERIFY(!cell.drag.customizeKey && !cell.drag.macro && !cell.drag.toDetail && !cell.drag.fromDetail);
        QVERIFY(cell.sourceItem->id != cell.drag.customizeKey_from->id);
        Json shown = cell.sourceItem->toJson(), dragged = cell.drag.customizeKey_from->toJson();
        QCOMPARE(dragged.at("keyShape"), Json("enter_JIS"));
        QCOMPARE(dragged.at("unitSize"), Json(1.5));
        QCOMPARE(dragged.at("display"), Json("return"));
        // The ids were just shown to differ. With them removed, one comparison covers all the
        // remaining fields.
        shown.erase("id");
        dragged.erase("id");
        QCOMPARE(shown, dragged);

        std::optional<DragClass> carried;
        PaletteDragRunner previous = setPaletteDragRunner([&](QWidget*, QMimeData* data, const QPixmap&, QPoint) {
            carried = decodeDrag(data);
            delete data;
        });
        const QPoint from = view.surface()->keytopRect(enter).center().toPoint();
        QTest::mousePress(view.surface(), Qt::LeftButton, {}, from);
        // Moving 30 pixels with the button down is far enough to make the press a drag and not a
        // tap.
        QTest::mouseMove(view.surface(), from + QPoint(30, 0));
        QTest::mouseRelease(view.surface(), Qt::LeftButton, {}, from + QPoint(30, 0));
        setPaletteDragRunner(std::move(previous));
        QVERIFY(carried && carried->customizeKey_from);
        QCOMPARE(carried->customizeKey_from->output, FromKeycode(FromKeycode::ControlsAndSymbols::return_or_enter));
        QCOMPARE(carried->customizeKey_from->keyShape, KeyShape::enter_JIS);
    }

    // The target keyboard follows the region at once, keeps B = 40 whatever the configuration's
    // key size, and hands its drag payload the very item the cell shows. PNGs of the three.
    void targetFollowsRegion() {
        Context c;
        auto configuration = configurationOf(KeycodeRegion::JIS);
        // Far from the 40 expected below, so a view that used the configuration's key size would
        // be noticed.
        configuration->setDisplayKeySize(100.0);
        c.viewModel.setConfiguration(configuration);
        TargetKeyboardView view(c.context);
        view.resize(1000, 320);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const struct {
            KeycodeRegion region;
            std::size_t cells;
        } cases[] = {{KeycodeRegion::JIS, 114}, {KeycodeRegion::ANSI, 110}, {KeycodeRegion::ISO, 111}};
        // The configuration starts as JIS, so the first case sets the region it already has and
        // checks the initial layout; ANSI and ISO are real changes.
        for (const auto& expected : cases) {
            configuration->keymap()->setKeycodeRegion(expected.region);
            settle();
            QCOMPARE(view.region(), expected.region);
            QCOMPARE(view.surface()->cellCount(), expected.cells);
            QCOMPARE(view.surface()->layout().keySize, 40.0);
            QCOMPARE(view.surface()->cellFrame(0).width(), 60.0); // escape, 1.5 units at B = 40
            // Looked up again on every pass, after settle(), because a region change gives the
            // surface other cells.
            const PaletteCell& cell = view.surface()->cell(3);
            // Compares addresses and not contents: cell and payload share one item, unlike the
            // source keyboard, whose payload is a copy with its own id.
            QCOMPARE(cell.drag.customizeKey.get(), cell.targetItem.get());
            QVERIFY(!cell.drag.customizeKey_from);
            QVERIFY(view.grab().save(QStringLiteral("%1/target_%2.png").arg(outDir(), regionName(expected.region))));
        }
    }

    // In the remap tab a tap fills the tap half of the selected key for the selected condition
    // and layer and walks on; a long press fills the hold half and stays.
    void targetTapAndLongPressInRemapTab() {
        Context c;
        auto configuration = configurationOf(KeycodeRegion::ANSI);
        c.viewModel.setConfiguration(configuration);
        const auto& selections = configuration->selections();
        // Tab, layer and condition together choose which detail of a key a tap writes to. Layer 2
        // and condition 3 are taken so that a write to the base detail, checked below, cannot pass
        // for the right one.
        selections->setTab(SelectedTab::remap);
        selections->setLayer(Layer::layer2);
        selections->setCondition(SpecificCondition::condition3);
        const auto keys = configuration->keymap()->enabledKeysWithoutSpacers();
        selections->setKeyboardKey(keys[0]);
        TargetKeyboardView view(c.context);
        view.show();

        const std::size_t z = indexOf<ToKeycode>(view.keyboard(), ToKeycode(LetterKeys::z));
        clickKey(view.surface(), z);
        const auto& target = keys[0]->toDetail(SpecificCondition::condition3, Layer::layer2);
        QVERIFY(target->isCustomized_tap());
        QCOMPARE(target->outputAndDisplay_tap()->output(), ToKeycode(LetterKeys::z));
        QCOMPARE(target->outputAndDisplay_tap()->display(), std::string("Z"));
        // The same key's detail for condition 0 on layer 0 stays as it was, so the tap wrote to
        // the selected combination.
        QVERIFY(!keys[0]->toDetail(SpecificCondition::condition0, Layer::layer0)->isCustomized_tap());
        QCOMPARE(selections->keyboardKey(), keys[1]);
        settle(); // the cells are built anew after a tap

        const std::size_t shift = indexOf<ToKeycode>(view.keyboard(), ToKeycode(ModifierKeys::left_shift));
        const QPoint at = view.surface()->keytopRect(shift).center().toPoint();
        // The press gets no release yet, so the long press has to come about while the check below
        // keeps events running and tries again until it holds or times out.
        QTest::mousePress(view.surface(), Qt::LeftButton, {}, at);
        // Held until the press counts as long, however slow the machine.
        QTRY_VERIFY(keys[1]->toDetail(SpecificCondition::condition3, Layer::layer2)->isTapHoldEnabled());
        // Letting go after a long press must not count as a tap as well: the tap half stays empty
        // and the selection stays on keys[1].
        QTest::mouseRelease(view.surface(), Qt::LeftButton, {}, at);
        const auto& held = keys[1]->toDetail(SpecificCondition::condition3, Layer::layer2);
        QVERIFY(held->isTapHoldEnabled());
        QCOMPARE(held->outputAndDisplay_hold()->output(), ToKeycode(ModifierKeys::left_shift));
        QVERIFY(!held->isCustomized_tap());
        QCOMPARE(selections->keyboardKey(), keys[1]);
    }

    // The palette panel's QWERTY tabs show the drawn keyboards; showing the source keyboard anew
    // (after another palette tab) starts it at Builtin again.
    void panelShowsTheDrawnKeyboards() {
        Context c;
        auto configuration = configurationOf(KeycodeRegion::ISO);
        c.viewModel.setConfiguration(configuration);
        const auto& selections = configuration->selections();
        // The tab decides between source and target palettes, and the from tab then picks the
        // source keyboard among the source palettes.
        selections->setTab(SelectedTab::deviceEdit);
        selections->setFromTab(FromTab::qwertyKeyboard);
        CustomizeKeyAndMacroKeyView panel(c.context);
        panel.resize(1100, 360);
        panel.show();
        // The cast gives null for any other palette, so the check after it also proves which kind
        // is shown.
        auto* source = qobject_cast<SourceKeyboardView*>(panel.palette());
        QVERIFY(source);
        QCOMPARE(panel.paletteName(), QStringLiteral("Qwerty_CustomizeKey_From"));
        QCOMPARE(source->region(), KeycodeRegion::ISO);
        // Leaves the starting size, so that the return to Builtin further down is a real reset.
        clickSegment(source->sizePicker(), int(BuiltInOrFullSize::fullSize));
        QCOMPARE(source->keyboardSize(), BuiltInOrFullSize::fullSize);
        settle();
        QVERIFY(panel.grab().save(outDir() + QStringLiteral("/panel_source.png")));

        selections->setFromTab(FromTab::modifiers);
        settle();
        selections->setFromTab(FromTab::qwertyKeyboard);
        settle();
        // Fetched again, because the earlier view need not exist any more once another palette has
        // taken its place.
        source = qobject_cast<SourceKeyboardView*>(panel.palette());
        QVERIFY(source);
        QCOMPARE(source->keyboardSize(), BuiltInOrFullSize::builtIn);

        // All three choices are needed for the target keyboard: a tab that offers targets, single
        // keycodes instead of macros, and the QWERTY target tab. One settle() after the last is
        // enough.
        selections->setTab(SelectedTab::remap);
        selections->setCustomOrMacroTab(CustomOrMacroTab::customizeKey);
        selections->setToTab(ToTab::qwertyKeyboard);
        settle();
        auto* target = qobject_cast<TargetKeyboardView*>(panel.palette());
        QVERIFY(target);
        QCOMPARE(panel.paletteName(), QStringLiteral("Qwerty_CustomizeKey_to"));
        // 111 is the ISO count, as in targetFollowsRegion(), so the panel's keyboard has taken the
        // configuration's region.
        QCOMPARE(target->surface()->cellCount(), std::size_t(111));
        QVERIFY(panel.grab().save(outDir() + QStringLiteral("/panel_target.png")));
    }

    // Hover grows the key under the pointer (painted over its neighbours) and nothing else; the
    // margin between keytops hovers nothing.
    void hoverFollowsKeytops() {
        Context c;
        c.viewModel.setConfiguration(configurationOf(KeycodeRegion::ANSI));
        SourceKeyboardView view(c.context);
        view.resize(760, 400); // room for the built-in keyboard at its own key size
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        DrawnKeyboardSurface* surface = view.surface();
        // The neighbour's frame below is expected to be 45 wide, which holds only while the
        // keyboard is shown at its full key size.
        QCOMPARE(surface->layout().keySize, 45.0);
        const std::size_t w = indexOf<FromKeycode>(view.keyboard(), LetterKeys::w);
        QTest::mouseMove(surface, surface->keytopRect(w).center().toPoint());
        QCOMPARE(surface->hoveredCell(), std::optional<std::size_t>(w));
        QCOMPARE(surface->cellScale(w), kPaletteHoverScale);
        // w + 1 is the key directly to the right; the frame comparison below relies on that as
        // well.
        QCOMPARE(surface->cellScale(w + 1), 1.0);
        const QRectF cell = surface->cellFrame(w);
        // Growing affects the painting alone. The neighbour's frame still begins exactly where the
        // hovered key's frame ends, so hit testing does not shift under the pointer.
        QCOMPARE(surface->cellFrame(w + 1), QRectF(cell.right(), cell.top(), 45.0, cell.height()));
        // One pixel in from the cell's corner is still inside the cell but outside its keytop, so
        // this is the margin.
        QTest::mouseMove(surface, QPoint(int(cell.left()) + 1, int(cell.top()) + 1));
        QCOMPARE(surface->hoveredCell(), std::nullopt);
        QCOMPARE(surface->cellScale(w), 1.0);
        QCOMPARE(surface->cell(w).toolTip,
                 QString::fromStdString(cellToolTip(std::nullopt, FromKeycode(LetterKeys::w))));

        // Every key is a named button for assistive technology.
        QAccessibleInterface* keyboard = QAccessible::queryAccessibleInterface(surface);
        QVERIFY(keyboard);
        // Children and cells run in the same order, which lets the cell index w serve as the child
        // index below.
        QCOMPARE(keyboard->childCount(), int(surface->cellCount()));
        QCOMPARE(keyboard->child(int(w))->text(QAccessible::Name), surface->cell(w).accessibleName);
        QVERIFY(keyboard->child(int(w))->text(QAccessible::Name).startsWith(QStringLiteral("W")));
        QCOMPARE(keyboard->child(int(w))->role(), QAccessible::Button);
    }
};

// QTEST_MAIN supplies main() with an application object. The moc file is included after it because
// a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(DrawnKeyboardsTest)
#include "drawn_keyboards_test.moc"
