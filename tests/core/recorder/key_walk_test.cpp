// Recording source keys and tap outputs, and the walk through the keyboard.

#include <gtest/gtest.h>

#include <functional>

#include "../model/NoticeRecorder.h"
#include "RecorderFixture.h"
#include "model/actions/ToDetail.h"

using namespace kq;
using namespace kq::test;

namespace {

// Two devices in use, other (q, a spacer, w) and main (e, the arrow cluster after its first row,
// then r), and the mouse device, not in use (m). The walk: q w e ← ↑ ↓ → r.
class KeyWalk : public RecorderTest {
protected:
    KeyWalk() {
        mainRows = rows({{e}, {r}}, true, RowIndex::row1);
        configuration = std::make_shared<Configuration>(
            "Walk", keymap(device(Devices::other, rows({{q, spacer, w}})), device(Devices::main, mainRows),
                           device(Devices::mouse, rows({{m}})), DeviceSet{Devices::other, Devices::main}));
        shown = configuration;
    }

    std::shared_ptr<KeyboardKey> q = test::key(letter('q')), w = test::key(letter('w')), e = test::key(letter('e')),
                                 r = test::key(letter('r')), m = test::key(letter('m')), spacer = test::spacer();
    std::shared_ptr<Rows> mainRows;

    std::shared_ptr<KeyboardKey> selected() { return selections().keyboardKey(); }
    void select(const std::shared_ptr<KeyboardKey>& k) { selections().setKeyboardKey(k); }
    std::string source(const std::shared_ptr<KeyboardKey>& k) { return rawOf(k->fromDetail()->output()); }
    ToDetail& tapTarget(const std::shared_ptr<KeyboardKey>& k, Layer layer = Layer::layer0) {
        return *k->toDetail(SpecificCondition::condition0, layer);
    }
    std::string tapOf(const std::shared_ptr<KeyboardKey>& k, Layer layer = Layer::layer0) {
        return rawOf(tapTarget(k, layer).outputAndDisplay_tap()->output());
    }
};

TEST_F(KeyWalk, SourceWalkVisitsEveryKeyButSpacersAndTheArrowsAfterTheirRow) {
    select(q);
    recorder->startMonitoring_FromDetail(true);
    const std::uint16_t typed[] = {vk::a, vk::s, vk::d, vk::f, vk::one, vk::r, vk::backspace, vk::left};
    const std::vector<std::shared_ptr<KeyboardKey>> order = {
        q, w, e, mainRows->arrow_left(), mainRows->arrow_up(), mainRows->arrow_down(), mainRows->arrow_right(), r};
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(selected(), order[i]);
        ASSERT_TRUE(armed());
        EXPECT_TRUE(order[i]->indicator());
        press(typed[i]);
        EXPECT_FALSE(order[i]->indicator());
        // The next key is selected at once and armed after the pause; meanwhile only Escape is
        // listened for.
        if (i + 1 < order.size()) {
            EXPECT_EQ(selected(), order[i + 1]);
            EXPECT_TRUE(paused());
            wait(0.5);
            EXPECT_TRUE(paused());
            wait(0.1);
        }
    }
    EXPECT_EQ(source(q), "a");
    EXPECT_EQ(source(w), "s");
    EXPECT_EQ(source(mainRows->arrow_left()), "f");
    EXPECT_EQ(source(mainRows->arrow_up()), "one");
    EXPECT_EQ(source(mainRows->arrow_down()), "r");
    EXPECT_EQ(source(mainRows->arrow_right()), "delete_or_backspace");
    EXPECT_EQ(source(r), "left_arrow");
    // The last key is recorded and the walk ends there.
    EXPECT_TRUE(idle());
    EXPECT_EQ(selected(), r);
    pause();
    EXPECT_TRUE(idle());
    EXPECT_EQ(source(spacer), "a");
    EXPECT_EQ(source(m), "m");
}

TEST_F(KeyWalk, SourceTakesTheAnsiKeytopWhateverTheRegion) {
    configuration->keymap()->setKeycodeRegion(KeycodeRegion::JIS);
    select(q);
    recorder->startMonitoring_FromDetail(false);
    press(vk::escape);
    const FromDetail& detail = *q->fromDetail();
    const DisplayInfo ansi = FromKeycode(FromKeycode::ControlsAndSymbols::escape).displayInfo(KeycodeRegion::ANSI);
    EXPECT_EQ(source(q), "escape");
    EXPECT_EQ(detail.display(), ansi.display);
    EXPECT_EQ(detail.isSFSymbol(), ansi.isSFSymbol);
    // Without walk-on the selection stays.
    EXPECT_EQ(selected(), q);
    pause();
    EXPECT_TRUE(idle());
}

TEST_F(KeyWalk, SourceRecordsALoneOptionAsTheLeftKey) {
    select(w);
    recorder->startMonitoring_FromDetail(true);
    modifiers(flag::option);
    EXPECT_EQ(source(w), "w");
    modifiers(0);
    EXPECT_EQ(source(w), "left_option");
    EXPECT_EQ(recorder->lastModifierFlags(), 0u);
    EXPECT_EQ(selected(), e);
}

TEST_F(KeyWalk, SourceWithoutWalkWaitsPastUnknownKeys) {
    select(q);
    recorder->startMonitoring_FromDetail(false);
    press(vk::f1);
    EXPECT_TRUE(armed());
    EXPECT_TRUE(q->indicator());
    EXPECT_EQ(source(q), "q");
    press(vk::s);
    EXPECT_EQ(source(q), "s");
    EXPECT_FALSE(q->indicator());
}

TEST_F(KeyWalk, SourceWalkMovesOnPastAnUnknownKeyAndLowersItsMarker) {
    select(q);
    recorder->startMonitoring_FromDetail(true);
    press(vk::f1);
    EXPECT_EQ(source(q), "q");
    EXPECT_FALSE(q->indicator());
    EXPECT_TRUE(paused());
    EXPECT_EQ(selected(), w);
    pause();
    EXPECT_TRUE(w->indicator());
}

TEST_F(KeyWalk, StartingOnASpacerRecordsItAndEndsTheWalk) {
    select(spacer);
    recorder->startMonitoring_FromDetail(true);
    press(vk::d);
    EXPECT_EQ(source(spacer), "d");
    EXPECT_EQ(selected(), spacer);
    pause();
    EXPECT_TRUE(idle());
}

TEST_F(KeyWalk, NothingSelectedNothingArmed) {
    recorder->startMonitoring_FromDetail(true);
    recorder->startMonitoring_ToDetai_nextKeyboardKey();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(KeyboardKey::placeholder()->indicator());
}

// A key the keyboard does not draw (a spacer, a key of a device not in use or of a block switched
// off) is not on show: recording its target arms nothing, and the selection stays.
TEST_F(KeyWalk, TargetOfAKeyTheKeyboardDoesNotDrawIsNotRecorded) {
    for (const auto& off : {spacer, m, r}) {
        if (off == r) configuration->keymap()->main()->setIsEnableMain(false);
        select(off);
        recorder->startMonitoring_ToDetai_nextKeyboardKey();
        EXPECT_TRUE(idle());
        EXPECT_FALSE(off->indicator());
        press(vk::a);
        EXPECT_FALSE(tapTarget(off).isCustomized_tap());
        EXPECT_EQ(selected(), off);
    }
    configuration->keymap()->main()->setIsEnableMain(true);
    recorder->startMonitoring_ToDetai_nextKeyboardKey();
    EXPECT_TRUE(armed());
    press(vk::a);
    EXPECT_EQ(tapOf(r), "a");
}

// The source of a key the keyboard does not draw, which the device-edit inspector does not edit
// either, is not recorded: a key in a switched-off block, a key of a device not in use; the block
// back on, its key is recorded again.
TEST_F(KeyWalk, SourceOfAKeyInASwitchedOffBlockIsNotRecorded) {
    configuration->keymap()->main()->setIsEnableMain(false);
    select(r);
    recorder->startMonitoring_FromDetail(false);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(r->indicator());
    press(vk::a);
    EXPECT_NE(source(r), "a");
    EXPECT_EQ(selected(), r);

    // Nor one of a device not in use (removed from the keyboard): the keyboard does not draw it.
    select(m);
    recorder->startMonitoring_FromDetail(false);
    EXPECT_TRUE(idle());
    press(vk::s);
    EXPECT_EQ(source(m), "m");

    configuration->keymap()->main()->setIsEnableMain(true);
    select(r);
    recorder->startMonitoring_FromDetail(false);
    EXPECT_TRUE(armed());
    press(vk::a);
    EXPECT_EQ(source(r), "a");
}

TEST_F(KeyWalk, TargetWalkWritesTheTapHalfAndItsModifiers) {
    select(q);
    tapTarget(q).setIsMacro_tap(true);
    tapTarget(q).setIsCustomized_hold(true);
    recorder->startMonitoring_ToDetai_nextKeyboardKey();
    modifiers(flag::shift);
    press(vk::a, flag::shift);
    const ToDetail& first = tapTarget(q);
    EXPECT_EQ(tapOf(q), "a");
    EXPECT_EQ(first.outputAndDisplay_tap()->display(), "A");
    EXPECT_FALSE(first.outputAndDisplay_tap()->isSFSymbol());
    EXPECT_TRUE(first.isCustomized_tap());
    EXPECT_FALSE(first.isMacro_tap());
    EXPECT_TRUE(first.isCustomized_hold()); // the rest of the target stays
    EXPECT_EQ(flagsOf(*first.withModifier_tap()), "MS----");
    EXPECT_EQ(recorder->lastModifierFlags(), flag::shift);
    EXPECT_EQ(selected(), w);

    // A lone shift on the next key, then shift let go under command.
    pause();
    tap(flag::shift);
    EXPECT_EQ(tapOf(w), "left_shift");
    EXPECT_EQ(tapTarget(w).outputAndDisplay_tap()->display(), "shift");
    EXPECT_EQ(flagsOf(*tapTarget(w).withModifier_tap()), "------");
    pause();
    modifiers(flag::command);
    tap(flag::shift, flag::command);
    EXPECT_EQ(tapOf(e), "left_shift");
    EXPECT_EQ(flagsOf(*tapTarget(e).withModifier_tap()), "M--K--");
}

TEST_F(KeyWalk, TargetWalkLeavesATargetAloneForAPlainUnknownKey) {
    select(q);
    ToDetail& target = tapTarget(q);
    target.withModifier_tap()->setIsWithModifier(true);
    target.withModifier_tap()->setIsWithControl(true);
    recorder->startMonitoring_ToDetai_nextKeyboardKey();
    // F1: no table knows it; without a real modifier nothing changes and the walk goes on.
    press(vk::f1);
    EXPECT_FALSE(target.isCustomized_tap());
    EXPECT_EQ(flagsOf(*target.withModifier_tap()), "M-C---");
    EXPECT_FALSE(q->indicator());
    EXPECT_EQ(selected(), w);
    // With shift held, the modifiers are replaced and the output stays.
    pause();
    press(vk::f1, flag::shift);
    EXPECT_FALSE(tapTarget(w).isCustomized_tap());
    EXPECT_EQ(flagsOf(*tapTarget(w).withModifier_tap()), "MS----");
    EXPECT_EQ(selected(), e);
    // Flags that are no modifier (caps lock, numeric pad, function keys' own bits) change nothing.
    pause();
    press(vk::left, flag::numericPad | flag::capsLock);
    EXPECT_EQ(tapOf(e), "left_arrow");
    EXPECT_EQ(flagsOf(*tapTarget(e).withModifier_tap()), "------");
}

TEST_F(KeyWalk, TargetStaysInTheLayerSelectedWhenArmed) {
    select(q);
    recorder->startMonitoring_ToDetai_nextKeyboardKey();
    selections().setLayer(Layer::layer3);
    press(vk::s);
    EXPECT_EQ(tapOf(q, Layer::layer0), "s");
    EXPECT_FALSE(tapTarget(q, Layer::layer3).isCustomized_tap());
    // The next key is recorded into the layer selected by then.
    pause();
    press(vk::d);
    EXPECT_EQ(tapOf(w, Layer::layer3), "d");
}

TEST_F(KeyWalk, ARecordedKeyAndTheMoveToTheNextKeyAreOneUndoStep) {
    select(q);
    StepRecorder steps;
    recorder->startMonitoring_ToDetai_nextKeyboardKey();
    press(vk::s);
    ASSERT_EQ(steps.count(), 1u);
    EXPECT_EQ(steps.last().name, "Record Key");
    for (const Change& change : steps.last().changes) EXPECT_NE(change.field, KeyboardKey::indicatorField);
    steps.last().undo();
    EXPECT_FALSE(tapTarget(q).isCustomized_tap());
    EXPECT_EQ(selected(), q);
}

TEST_F(KeyWalk, ClickOrTimeoutEndsTheWalk) {
    select(q);
    recorder->startMonitoring_FromDetail(true);
    click();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(q->indicator());
    EXPECT_EQ(selected(), q);
    recorder->startMonitoring_FromDetail(true);
    wait(15);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(q->indicator());
    EXPECT_EQ(diagnostics.text(), "Mouse clicked, stopping monitoring...\n"); // the source timeout is silent

    recorder->startMonitoring_ToDetai_nextKeyboardKey();
    wait(15);
    EXPECT_EQ(diagnostics.text(),
              "Mouse clicked, stopping monitoring...\nstartMonitoring_ToDetai_nextKeyboardKey: Time out\n");
}

// Both walks through the keyboard: the sources (device edit tab) and the tap outputs (remap tab).
struct KeyWalkKind {
    const char* name;
    std::function<void(KeyRecorder&)> start;
    // What the walk has written for a key: its source or its tap output.
    std::function<std::string(const KeyboardKey&)> written;
};

const KeyWalkKind kKeyWalks[] = {
    {"source", [](KeyRecorder& r) { r.startMonitoring_FromDetail(true); },
     [](const KeyboardKey& k) { return rawOf(k.fromDetail()->output()); }},
    {"tap output", [](KeyRecorder& r) { r.startMonitoring_ToDetai_nextKeyboardKey(); },
     [](const KeyboardKey& k) {
         const auto& target = *k.toDetail(SpecificCondition::condition0, Layer::layer0);
         return target.isCustomized_tap() ? rawOf(target.outputAndDisplay_tap()->output()) : std::string("-");
     }},
};

// Once a walk has moved on, Escape is the keyboard's way out: it records nothing, makes no undo
// step, ends the walk for good and leaves the selection on the key the walk stood on.
TEST_F(KeyWalk, EscapeEndsAWalkThatHasMovedOn) {
    for (const KeyWalkKind& kind : kKeyWalks) {
        SCOPED_TRACE(kind.name);
        const std::string wBefore = kind.written(*w);
        select(q);
        kind.start(*recorder);
        EXPECT_FALSE(recorder->isWalkingOn());
        press(vk::a);
        pause();
        ASSERT_TRUE(armed());
        EXPECT_TRUE(recorder->isWalkingOn());
        EXPECT_TRUE(w->indicator());
        StepRecorder steps;
        press(vk::escape);
        EXPECT_TRUE(idle());
        EXPECT_FALSE(w->indicator());
        EXPECT_EQ(steps.count(), 0u);
        EXPECT_EQ(kind.written(*q), "a");
        EXPECT_EQ(kind.written(*w), wBefore);
        EXPECT_EQ(selected(), w);
        wait(5);
        EXPECT_TRUE(idle());
        EXPECT_EQ(selected(), w);
    }
}

// Escape as the first key of a recording a view started is a key like any other: recorded, and
// the walk goes on. That holds for a view's start in the middle of a walk too.
TEST_F(KeyWalk, EscapeAsTheFirstKeyIsRecorded) {
    for (const KeyWalkKind& kind : kKeyWalks) {
        SCOPED_TRACE(kind.name);
        select(q);
        kind.start(*recorder);
        press(vk::escape);
        EXPECT_EQ(kind.written(*q), "escape");
        EXPECT_EQ(selected(), w);
        pause();
        ASSERT_TRUE(armed());
        // The user starts again on the key the walk stands on.
        kind.start(*recorder);
        EXPECT_FALSE(recorder->isWalkingOn());
        press(vk::escape);
        EXPECT_EQ(kind.written(*w), "escape");
        EXPECT_EQ(selected(), e);
        recorder->stopMonitoring();
        pause();
        recorder->stopMonitoring();
    }
}

// A walk started in words (the key's menu) ends on Escape as its first key too: nothing recorded,
// no step, the selection stays on the key it started on.
TEST_F(KeyWalk, EscapeEndsAWalkStartedInWordsOnItsFirstKey) {
    const std::function<void(KeyRecorder&)> starts[] = {
        [](KeyRecorder& r) { r.startMonitoring_FromDetail(true, RecordingStart::command); },
        [](KeyRecorder& r) { r.startMonitoring_ToDetai_nextKeyboardKey(RecordingStart::command); },
    };
    for (std::size_t i = 0; i < std::size(starts); ++i) {
        const KeyWalkKind& kind = kKeyWalks[i];
        SCOPED_TRACE(kind.name);
        const std::string qBefore = kind.written(*q);
        select(q);
        starts[i](*recorder);
        ASSERT_TRUE(armed());
        StepRecorder steps;
        press(vk::escape);
        EXPECT_TRUE(idle());
        EXPECT_FALSE(q->indicator());
        EXPECT_EQ(steps.count(), 0u);
        EXPECT_EQ(kind.written(*q), qBefore);
        EXPECT_EQ(selected(), q);
        wait(5);
        EXPECT_TRUE(idle());
    }
}

// Escape in the pause between two keys ends the walk too: only Escape is listened for there (the
// other keys reach the window), the pending restart never runs, nothing is recorded and the
// selection stays on the key the walk had moved to. The next start is a view's like any other.
TEST_F(KeyWalk, EscapeInThePauseEndsTheWalk) {
    for (const KeyWalkKind& kind : kKeyWalks) {
        SCOPED_TRACE(kind.name);
        const std::string wBefore = kind.written(*w);
        select(q);
        kind.start(*recorder);
        press(vk::a);
        wait(0.3);
        EXPECT_TRUE(recorder->isWalkPending());
        EXPECT_FALSE(RecorderTest::source.listening);
        EXPECT_TRUE(RecorderTest::source.escapeOnly);
        StepRecorder steps;
        press(vk::escape);
        EXPECT_TRUE(idle());
        EXPECT_FALSE(recorder->isWalkPending());
        wait(5);
        EXPECT_TRUE(idle());
        EXPECT_FALSE(w->indicator());
        EXPECT_EQ(steps.count(), 0u);
        EXPECT_EQ(kind.written(*q), "a");
        EXPECT_EQ(kind.written(*w), wBefore);
        EXPECT_EQ(selected(), w);
        // A start from the view afterwards records the first key, Escape included.
        kind.start(*recorder);
        EXPECT_TRUE(armed());
        press(vk::escape);
        EXPECT_EQ(kind.written(*w), "escape");
        recorder->stopMonitoring();
        pause();
        recorder->stopMonitoring();
    }
}

TEST_F(KeyWalk, ViewStartDuringThePauseCancelsTheRestart) {
    select(q);
    recorder->startMonitoring_FromDetail(true);
    press(vk::a);
    EXPECT_EQ(selected(), w);
    // 0.3 s into the pause the user double-clicks r in the remap tab.
    wait(0.3);
    select(r);
    recorder->startMonitoring_ToDetai_nextKeyboardKey();
    EXPECT_TRUE(r->indicator());
    wait(0.5); // past the pending restart
    EXPECT_TRUE(r->indicator());
    EXPECT_FALSE(w->indicator());
    press(vk::d);
    EXPECT_EQ(tapOf(r), "d");
    EXPECT_EQ(source(w), "w");
}

TEST_F(KeyWalk, SwitchingConfigurationDuringThePauseEndsTheWalk) {
    select(q);
    recorder->startMonitoring_FromDetail(true);
    press(vk::a);
    shown = std::make_shared<Configuration>("Other", configuration->keymap());
    pause();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(w->indicator());
    // Nor does it come back when the walk's configuration is shown again later.
    shown = configuration;
    wait(5);
    EXPECT_TRUE(idle());

    // The same when the editor shows no configuration at all.
    select(q);
    recorder->startMonitoring_FromDetail(true);
    press(vk::a);
    shown = Configuration::placeholder();
    pause();
    EXPECT_TRUE(idle());
}

} // namespace
