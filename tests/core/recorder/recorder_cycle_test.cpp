// The recording cycle that every start shares, shown on the recording of one half of a target:
// arming, the recorded key or lone modifier, the click, the timeout and the replacement.

#include <gtest/gtest.h>

#include <functional>

#include "../model/NoticeRecorder.h"
#include "RecorderFixture.h"
#include "model/actions/ToDetail.h"
#include "recorder/core/KeyCodeTables.h"

using namespace kq;
using namespace kq::test;

namespace {

class RecorderCycle : public RecorderTest {
protected:
    std::shared_ptr<ToDetail> target = key->toDetail(SpecificCondition::condition0, Layer::layer0);
    std::shared_ptr<RecordingFlag> marker = RecordingFlag::make();

    void start(TapOrHold half = TapOrHold::tap) { recorder->startMonitoring_ToDetail(target, half, marker); }
    std::string tapOutput() const { return rawOf(target->outputAndDisplay_tap()->output()); }
};

TEST_F(RecorderCycle, StartsIdleAndArmsWithItsMarker) {
    EXPECT_TRUE(idle());
    EXPECT_EQ(recorder->timeoutInterval(), 15.0);
    start();
    EXPECT_TRUE(armed());
    EXPECT_TRUE(marker->value());
    // Events come only while armed.
    press(vk::a);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(marker->value());
    press(vk::s);
    click();
    EXPECT_EQ(tapOutput(), "a");
    EXPECT_EQ(diagnostics.text(), "");
}

TEST_F(RecorderCycle, TimeoutEndsTheRecordingAndChangesNothing) {
    start();
    wait(14.9);
    EXPECT_TRUE(armed());
    wait(0.2);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(marker->value());
    EXPECT_FALSE(target->isCustomized_tap());
    EXPECT_EQ(diagnostics.text(), "StartMonitoring_ToDetail: monitor time Out\n");
}

TEST_F(RecorderCycle, ClickEndsTheRecordingOnce) {
    start();
    click();
    click();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(marker->value());
    EXPECT_EQ(diagnostics.text(), "Mouse clicked, stopping monitoring...\n");
    wait(20);
    EXPECT_EQ(diagnostics.text(), "Mouse clicked, stopping monitoring...\n"); // no timeout after the click
}

TEST_F(RecorderCycle, SecondStartReplacesTheFirstAndLowersItsMarker) {
    auto other = key->toDetail(SpecificCondition::condition0, Layer::layer1);
    auto otherMarker = RecordingFlag::make();
    start();
    wait(10);
    recorder->startMonitoring_ToDetail(other, TapOrHold::tap, otherMarker);
    EXPECT_FALSE(marker->value());
    EXPECT_TRUE(otherMarker->value());
    EXPECT_TRUE(armed());
    press(vk::q);
    EXPECT_FALSE(target->isCustomized_tap());
    EXPECT_EQ(rawOf(other->outputAndDisplay_tap()->output()), "q");
    EXPECT_FALSE(otherMarker->value());
    // The first recording's timeout was replaced and does not fire.
    wait(20);
    EXPECT_EQ(diagnostics.text(), "");
}

TEST_F(RecorderCycle, ModifierPressedAndLetGoIsRecordedWhenLetGo) {
    start();
    modifiers(flag::shift);
    EXPECT_TRUE(armed());
    EXPECT_FALSE(target->isCustomized_tap());
    modifiers(0);
    EXPECT_TRUE(idle());
    EXPECT_EQ(tapOutput(), "left_shift");
    EXPECT_EQ(target->outputAndDisplay_tap()->display(), "shift");
    EXPECT_TRUE(target->outputAndDisplay_tap()->isSFSymbol());
    EXPECT_EQ(flagsOf(*target->withModifier_tap()), "------");
    EXPECT_EQ(recorder->lastModifierFlags(), 0u); // only key presses set it
}

TEST_F(RecorderCycle, ModifierHeldBeforeArmingIsNotSeen) {
    start();
    // Shift went down before the recording: its release releases nothing the recording saw.
    modifiers(0);
    EXPECT_TRUE(armed());
    // Held before arming, it is not among the modifiers of a key either.
    press(vk::a, flag::shift);
    EXPECT_EQ(tapOutput(), "a");
    EXPECT_EQ(flagsOf(*target->withModifier_tap()), "------");
    EXPECT_EQ(recorder->lastModifierFlags(), flag::shift);
}

TEST_F(RecorderCycle, ModifierLetGoWhileAnotherIsHeld) {
    start();
    modifiers(flag::command);
    tap(flag::shift, flag::command);
    EXPECT_EQ(tapOutput(), "left_shift");
    EXPECT_EQ(flagsOf(*target->withModifier_tap()), "M--K--");
}

TEST_F(RecorderCycle, TwoModifiersLetGoTogetherRecordTheFirstInOrder) {
    start();
    modifiers(flag::control | flag::option);
    modifiers(0);
    EXPECT_EQ(tapOutput(), "left_option");
}

TEST_F(RecorderCycle, CapsLockRecordsNothing) {
    start();
    modifiers(flag::capsLock);
    modifiers(0);
    EXPECT_TRUE(armed());
    EXPECT_FALSE(target->isCustomized_tap());
    press(vk::d);
    EXPECT_EQ(tapOutput(), "d");
}

TEST_F(RecorderCycle, KeyWithHeldModifiersAndTheHoldHalf) {
    target->setIsMacro_hold(true);
    start(TapOrHold::hold);
    modifiers(flag::command);
    press(vk::a, flag::command);
    EXPECT_TRUE(idle());
    EXPECT_EQ(rawOf(target->outputAndDisplay_hold()->output()), "a");
    EXPECT_EQ(flagsOf(*target->withModifier_hold()), "M--K--");
    EXPECT_TRUE(target->isCustomized_hold());
    EXPECT_FALSE(target->isMacro_hold());
    EXPECT_FALSE(target->isTapHoldEnabled()); // recording the hold half leaves tap/hold alone
    EXPECT_FALSE(target->isCustomized_tap());
}

TEST_F(RecorderCycle, UnknownKeyWaitsUnlessModifiersAreHeld) {
    start();
    press(vk::f1);
    EXPECT_TRUE(armed());
    EXPECT_FALSE(target->isCustomized_tap());
    modifiers(flag::option);
    press(vk::f1, flag::option);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(target->isCustomized_tap());
    EXPECT_EQ(flagsOf(*target->withModifier_tap()), "M---O-");
}

TEST_F(RecorderCycle, OneRecordedKeyIsOneUndoStepWithoutTheMarker) {
    StepRecorder steps;
    start();
    EXPECT_EQ(steps.count(), 0u); // raising the marker is not an edit
    press(vk::one);
    ASSERT_EQ(steps.count(), 1u);
    EXPECT_EQ(steps.last().name, "Record Key");
    steps.last().undo();
    EXPECT_FALSE(target->isCustomized_tap());
    EXPECT_FALSE(marker->value());
}

TEST_F(RecorderCycle, NothingIsRecordedIntoPlaceholders) {
    recorder->startMonitoring_ToDetail(
        KeyboardKey::placeholder()->toDetail(SpecificCondition::condition3, Layer::layer2), TapOrHold::tap, marker);
    recorder->startMonitoring_ToDetail(Combo::placeholder()->toDetail(), TapOrHold::tap, marker);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(marker->value());
    // Nor anything while the editor shows no configuration.
    shown = Configuration::placeholder();
    start();
    recorder->startMonitoring_FromDetail(true);
    EXPECT_TRUE(idle());
}

TEST_F(RecorderCycle, ShowingAnotherConfigurationEndsAnArmedRecording) {
    start();
    shown = std::make_shared<Configuration>("Other", configuration->keymap());
    press(vk::a);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(marker->value());
    EXPECT_FALSE(target->isCustomized_tap());
}

TEST_F(RecorderCycle, DestroyingTheRecorderStopsListening) {
    start();
    recorder.reset();
    EXPECT_FALSE(source.listening);
    EXPECT_FALSE(scheduler.timeoutRunning());
    EXPECT_FALSE(marker->value());
    wait(20); // the timeout left behind does nothing
    EXPECT_EQ(diagnostics.text(), "");
}

TEST_F(RecorderCycle, MultiTapStepHalfSwitchesItsMacroOff) {
    auto step = std::make_shared<ToDetail_multi>();
    auto second = std::make_shared<ToDetail_multi>();
    target->multiTapHoldCollection()->setCollection({step, second});
    step->setIsCustomized_hold(true);
    step->setIsMacro_hold(true);
    step->setMacro_id_hold("kana_a");
    recorder->startMonitoring_ToDetail_multi(step, TapOrHold::hold, marker);
    EXPECT_TRUE(marker->value());
    modifiers(flag::control);
    press(vk::e, flag::control);
    EXPECT_FALSE(marker->value());
    EXPECT_EQ(rawOf(step->outputAndDisplay_hold()->output()), "e");
    EXPECT_FALSE(step->isMacro_hold());
    EXPECT_EQ(step->macro_id_hold(), "kana_a");
    EXPECT_EQ(flagsOf(*step->withModifier_hold()), "M-C---");
    EXPECT_FALSE(step->isCustomized_tap());

    // Timeout text of its own.
    recorder->startMonitoring_ToDetail_multi(second, TapOrHold::tap, marker);
    wait(15);
    EXPECT_EQ(diagnostics.text(), "startMonitoring_ToDetail_multi: Time out\n");
}

TEST_F(RecorderCycle, MultiTapStepOutOfItsListIsNotWritten) {
    auto step = std::make_shared<ToDetail_multi>();
    target->multiTapHoldCollection()->setCollection({step});
    recorder->startMonitoring_ToDetail_multi(step, TapOrHold::tap, marker);
    // Taken out of the list while armed: the key ends the recording and writes nothing.
    target->multiTapHoldCollection()->setCollection({});
    press(vk::a);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(marker->value());
    EXPECT_FALSE(step->isCustomized_tap());
    // A step in no list is not recorded at all.
    recorder->startMonitoring_ToDetail_multi(step, TapOrHold::tap, marker);
    EXPECT_TRUE(idle());
}

// Started in words (a menu's "Record Key", a button), a recording ends on Escape as its first key:
// nothing recorded, no undo step, nothing armed. Started by a double-click, it records Escape, the
// way to record Escape itself. The same for every start that records one half or one source.
TEST_F(RecorderCycle, EscapeEndsARecordingStartedInWordsAndIsRecordedAfterADoubleClick) {
    auto step = std::make_shared<ToDetail_multi>();
    target->multiTapHoldCollection()->setCollection({step});
    selections().setKeyboardKey(key);
    struct Start {
        const char* name;
        std::function<void(RecordingStart)> start;
        std::function<std::string()> written;
    };
    const Start starts[] = {
        {"target half",
         [&](RecordingStart how) { recorder->startMonitoring_ToDetail(target, TapOrHold::hold, marker, how); },
         [&] { return target->isCustomized_hold() ? rawOf(target->outputAndDisplay_hold()->output()) : "-"; }},
        {"multi-tap step half",
         [&](RecordingStart how) { recorder->startMonitoring_ToDetail_multi(step, TapOrHold::tap, marker, how); },
         [&] { return step->isCustomized_tap() ? rawOf(step->outputAndDisplay_tap()->output()) : "-"; }},
        {"source keycap", [&](RecordingStart how) { recorder->startMonitoring_FromDetail(false, how); },
         [&] { return rawOf(key->fromDetail()->output()); }},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.name);
        const std::string before = s.written();
        s.start(RecordingStart::command);
        ASSERT_TRUE(armed());
        EXPECT_TRUE(recorder->escapeEnds());
        StepRecorder steps;
        press(vk::escape);
        EXPECT_TRUE(idle());
        EXPECT_EQ(steps.count(), 0u);
        EXPECT_EQ(s.written(), before);

        s.start(RecordingStart::doubleClick);
        EXPECT_FALSE(recorder->escapeEnds());
        press(vk::escape);
        EXPECT_TRUE(idle());
        EXPECT_EQ(steps.count(), 1u);
        EXPECT_EQ(s.written(), "escape");
    }
}

// A marker raised by a recording is a display state: no coding stores it, and a stored step reads
// back unmarked.
TEST_F(RecorderCycle, MarkersAreNeverStored) {
    auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
    auto step = std::make_shared<ToDetail_macro>(ToKeycode(LetterKeys::a));
    key->setIndicator(true);
    combo->setIndicator(true);
    step->setIndicator(true);
    for (JsonForm form : {JsonForm::file, JsonForm::lossless}) {
        EXPECT_FALSE(key->toJson(form).contains("indicator"));
        EXPECT_FALSE(combo->toJson(form).contains("indicator"));
        const Json stored = step->toJson(form);
        EXPECT_EQ(stored.at("indicator"), false);
        EXPECT_FALSE(ToDetail_macro::fromJson(stored)->indicator());
    }
}

TEST(RecordingFlag, TellsListenersOfChangesOnly) {
    auto flag = RecordingFlag::make();
    std::vector<bool> heard;
    auto subscription = flag->subscribe([&](bool on) { heard.push_back(on); });
    flag->set(true);
    flag->set(true);
    flag->set(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    subscription.reset();
    flag->set(true);
    EXPECT_EQ(heard.size(), 2u);

    // A subscription may outlive its flag, and a listener may unsubscribe another one.
    RecordingFlag::Subscription second;
    auto first = flag->subscribe([&](bool) { second.reset(); });
    second = flag->subscribe([&](bool) { ADD_FAILURE() << "unsubscribed listener told"; });
    flag->set(false);
    flag.reset();
    first.reset();
}

} // namespace
