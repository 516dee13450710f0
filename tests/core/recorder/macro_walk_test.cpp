// Recording macro steps: the walk through the selected macro's steps, then appending new ones.

#include <gtest/gtest.h>

#include "RecorderFixture.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/actions/StoredMacros.h"

using namespace kq;
using namespace kq::test;

namespace {

using Steps = ToDetail_macroCollection::Steps;

std::shared_ptr<ToDetail_macro> stepOf(ToKeycode output) { return std::make_shared<ToDetail_macro>(output); }

// A user macro with the steps A, B and C, selected with its configuration.
class MacroWalk : public RecorderTest {
protected:
    MacroWalk() {
        configuration->macroCollection()->setCollection({other, macro});
        selections().setMacro(macro);
    }

    std::shared_ptr<ToDetail_macro> A = stepOf(LetterKeys::x), B = stepOf(LetterKeys::y), C = stepOf(LetterKeys::z);
    std::shared_ptr<Macro> macro =
        std::make_shared<Macro>("Typing", std::nullopt, ToDetail_macroCollection::make({A, B, C}));
    std::shared_ptr<Macro> other = std::make_shared<Macro>("Other", std::nullopt, ToDetail_macroCollection::make());
    std::shared_ptr<RecordingFlag> next = RecordingFlag::make();

    Steps steps() const { return macro->toDetailCollection()->collection(); }
    std::shared_ptr<ToDetail_macro> selected() { return selections().toDetail_macro(); }
    void startOn(const std::shared_ptr<ToDetail_macro>& step) {
        selections().setToDetail_macro(step);
        recorder->startMonitoring_ToDetail_macro(step, next);
    }
    static std::string outputOf(const ToDetail_macro& step) { return rawOf(step.outputAndDisplay()->output()); }
};

TEST_F(MacroWalk, FillsTheStepsThenAppends) {
    startOn(A);
    EXPECT_TRUE(A->indicator());
    press(vk::q);
    EXPECT_FALSE(A->indicator());
    EXPECT_EQ(selected(), B);
    pause();
    EXPECT_TRUE(B->indicator());
    press(vk::w);
    EXPECT_EQ(selected(), C);
    pause();
    press(vk::e);
    EXPECT_EQ(selected(), C); // the last step: appending comes next
    pause();
    EXPECT_FALSE(C->indicator());
    EXPECT_TRUE(next->value());
    modifiers(flag::shift);
    press(vk::r, flag::shift);
    EXPECT_FALSE(next->value());

    const Steps now = steps();
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(outputOf(*A), "q");
    EXPECT_EQ(outputOf(*B), "w");
    EXPECT_EQ(outputOf(*C), "e");
    const auto& D = now.back();
    EXPECT_EQ(outputOf(*D), "r");
    EXPECT_EQ(D->outputAndDisplay()->display(), "R");
    EXPECT_EQ(flagsOf(*D->withModifier()), "MS----");
    EXPECT_FALSE(D->indicator());
    EXPECT_EQ(selected(), D);

    // Appending goes on until the timeout.
    pause();
    EXPECT_TRUE(next->value());
    wait(15);
    EXPECT_FALSE(next->value());
    EXPECT_TRUE(idle());
    EXPECT_EQ(diagnostics.text(), "Monitor Time Out\n");
}

// Escape ends the walk once it has moved on, on a later step or where a new one is awaited:
// nothing is written or appended, and the selection stays. As the first key, Escape is recorded.
TEST_F(MacroWalk, EscapeEndsTheWalkOnceItMovedOn) {
    startOn(A);
    press(vk::escape);
    EXPECT_EQ(outputOf(*A), "escape");
    pause();
    ASSERT_TRUE(B->indicator());
    press(vk::escape);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(B->indicator());
    EXPECT_EQ(outputOf(*B), "y");
    EXPECT_EQ(selected(), B);
    pause();
    EXPECT_TRUE(idle());

    startOn(C);
    press(vk::q);
    pause();
    ASSERT_TRUE(next->value());
    press(vk::escape);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(next->value());
    EXPECT_EQ(steps().size(), 3u);
    EXPECT_EQ(selected(), C);
}

// Escape in the pause before the next step, or before a new one, ends the walk: nothing written
// or appended, the selection stays.
TEST_F(MacroWalk, EscapeInThePauseEndsTheWalk) {
    startOn(A);
    press(vk::q);
    press(vk::escape);
    pause();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(B->indicator());
    EXPECT_EQ(outputOf(*B), "y");
    EXPECT_EQ(selected(), B);

    startOn(C);
    press(vk::q);
    press(vk::escape);
    pause();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(next->value());
    EXPECT_EQ(steps().size(), 3u);
    EXPECT_EQ(selected(), C);
}

TEST_F(MacroWalk, StepTimeoutAndClick) {
    startOn(B);
    wait(15);
    EXPECT_FALSE(B->indicator());
    EXPECT_TRUE(idle());
    startOn(B);
    click();
    EXPECT_FALSE(B->indicator());
    EXPECT_EQ(diagnostics.text(), "Monitor Time out...\nMouse clicked, stopping monitoring...\n");
}

TEST_F(MacroWalk, LoneModifierIntoAStepIsCopiedWithTheModifiersHeld) {
    A->withModifier()->setIsWithModifier(true);
    A->withModifier()->setIsWithOption(true);
    const auto record = A->outputAndDisplay();
    startOn(A);
    tap(flag::shift);
    EXPECT_EQ(A->outputAndDisplay(), record);
    EXPECT_EQ(outputOf(*A), "left_shift");
    EXPECT_EQ(flagsOf(*A->withModifier()), "------");
    pause();
    modifiers(flag::control);
    tap(flag::command, flag::control);
    EXPECT_EQ(outputOf(*B), "left_command");
    EXPECT_EQ(flagsOf(*B->withModifier()), "M-C---");
}

TEST_F(MacroWalk, UnknownKeyLeavesTheStepAndWalksOn) {
    startOn(A);
    press(vk::f1);
    EXPECT_EQ(outputOf(*A), "x");
    EXPECT_FALSE(A->indicator());
    EXPECT_EQ(selected(), B);
    pause();
    EXPECT_TRUE(B->indicator());
    // While appending, an unknown key adds nothing and the walk goes on appending.
    startOn(C);
    press(vk::a);
    pause();
    press(vk::f1);
    EXPECT_EQ(steps().size(), 3u);
    EXPECT_FALSE(next->value());
    pause();
    EXPECT_TRUE(next->value());
}

TEST_F(MacroWalk, NextStepDeletedDuringThePauseEndsTheWalk) {
    startOn(A);
    press(vk::q);
    configuration->deleteMacroStep(B);
    pause();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(B->indicator());
    EXPECT_EQ(outputOf(*C), "z");
}

TEST_F(MacroWalk, ReorderedStepsAreFoundByTheirId) {
    startOn(A);
    press(vk::q);
    // B moves to the end during the pause; it is still the step the walk goes to.
    macro->toDetailCollection()->setCollection({A, C, B});
    pause();
    EXPECT_TRUE(B->indicator());
    press(vk::w);
    EXPECT_EQ(outputOf(*B), "w");
    EXPECT_EQ(outputOf(*C), "z");
}

TEST_F(MacroWalk, AnotherMacroSelectedDuringThePauseEndsTheWalk) {
    startOn(C);
    press(vk::q);
    selections().setMacro(other);
    pause();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(next->value());
    EXPECT_TRUE(other->toDetailCollection()->collection().empty());
    EXPECT_EQ(steps().size(), 3u);
}

TEST_F(MacroWalk, ConfigurationSwitchedDuringThePauseEndsTheWalk) {
    startOn(A);
    press(vk::q);
    shown = std::make_shared<Configuration>("Other", configuration->keymap());
    pause();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(B->indicator());
}

TEST_F(MacroWalk, SecondStartDuringThePauseIsNotReplaced) {
    startOn(A);
    press(vk::q);
    wait(0.3);
    startOn(C);
    wait(0.5);
    EXPECT_TRUE(C->indicator());
    EXPECT_FALSE(B->indicator());
    press(vk::w);
    EXPECT_EQ(outputOf(*C), "w");
    EXPECT_EQ(outputOf(*B), "y");
}

TEST_F(MacroWalk, OnlyTheSelectedUserMacroIsRecorded) {
    // A step of a macro that is not selected.
    auto stray = stepOf(LetterKeys::s);
    other->toDetailCollection()->setCollection({stray});
    startOn(stray);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(stray->indicator());
    // The default macro, and a built-in macro.
    selections().setMacro(userMacro());
    startOn(A);
    EXPECT_TRUE(idle());
    const auto& builtIn = storedMacros().macros().front();
    selections().setMacro(builtIn);
    const auto builtInSteps = builtIn->toDetailCollection()->collection();
    ASSERT_FALSE(builtInSteps.empty());
    startOn(builtInSteps.front());
    EXPECT_TRUE(idle());
    EXPECT_FALSE(builtInSteps.front()->indicator());
}

TEST(IndexOfMacroStep, FirstStepWithTheSameId) {
    auto a = stepOf(LetterKeys::a);
    auto b = stepOf(LetterKeys::b);
    auto twin = stepOf(LetterKeys::c);
    twin->setId(b->id());
    const Steps steps = {a, b, twin};
    EXPECT_EQ(indexOfMacroStep(*twin, steps), 1u);
    EXPECT_EQ(indexOfMacroStep(*a, steps), 0u);
    EXPECT_FALSE(indexOfMacroStep(*a, Steps{}));
    EXPECT_FALSE(indexOfMacroStep(*stepOf(LetterKeys::a), steps));
}

} // namespace

// A configuration that holds all the macro steps it may: the walk ends on the last step instead
// of waiting for a new one.
TEST_F(MacroWalk, StopsAtTheLastStepWhenNoStepFits) {
    Steps filler;
    for (std::size_t i = steps().size(); i < maxConfigurationMacroSteps; ++i) filler.push_back(stepOf(LetterKeys::a));
    other->toDetailCollection()->setCollection(filler);
    ASSERT_FALSE(configuration->canAddMacroSteps());
    startOn(C);
    press(vk::e);
    pause();
    EXPECT_FALSE(next->value());
    EXPECT_TRUE(idle());
    EXPECT_EQ(steps().size(), 3u);
    EXPECT_EQ(selected(), C);
}
