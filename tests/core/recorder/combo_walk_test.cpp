// Recording combo targets: the walk through the combos of a condition slot and layer in export
// order, then into new combos.

#include <gtest/gtest.h>

#include "../model/NoticeRecorder.h"
#include "RecorderFixture.h"
#include "model/actions/ComboCollection.h"
#include "model/actions/ToDetail.h"

using namespace kq;
using namespace kq::test;

namespace {

std::shared_ptr<Combo> comboWithKeys(int keys) {
    auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
    std::vector<CustomUUID> ids;
    for (int i = 0; i < keys; ++i) ids.push_back(CustomUUID{Uuid::random()});
    combo->setSimultaneouses(std::move(ids));
    return combo;
}

// A (2 keys), B (3), C (2) and D (none), stored in that order, in condition0 and layer0.
class ComboWalk : public RecorderTest {
protected:
    ComboWalk() { list()->setArray({A, B, C, D}); }

    std::shared_ptr<Combo> A = comboWithKeys(2), B = comboWithKeys(3), C = comboWithKeys(2), D = comboWithKeys(0);
    std::shared_ptr<RecordingFlag> next = RecordingFlag::make();

    std::shared_ptr<ComboArray> list(Layer layer = Layer::layer0) {
        return configuration->comboCollection()->comboArray(SpecificCondition::condition0, layer);
    }
    std::shared_ptr<Combo> selected() { return selections().combo(); }
    static std::string tapOf(const Combo& combo) { return rawOf(combo.toDetail()->outputAndDisplay_tap()->output()); }
    static const WithModifier& modifiersOf(const Combo& combo) { return *combo.toDetail()->withModifier_tap(); }
};

TEST_F(ComboWalk, WalksInExportOrderThenIntoNewCombos) {
    selections().setCombo(B);
    recorder->startMonitoring_Combo(next);
    const std::vector<std::shared_ptr<Combo>> order = {B, A, C, D};
    const std::uint16_t typed[] = {vk::q, vk::w, vk::e, vk::r};
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(selected(), order[i]);
        ASSERT_TRUE(armed());
        EXPECT_TRUE(order[i]->indicator());
        EXPECT_FALSE(next->value());
        press(typed[i]);
        EXPECT_FALSE(order[i]->indicator());
        EXPECT_TRUE(paused());
        pause();
    }
    EXPECT_EQ(tapOf(*B), "q");
    EXPECT_EQ(tapOf(*A), "w");
    EXPECT_EQ(tapOf(*C), "e");
    EXPECT_EQ(tapOf(*D), "r");
    // Past the last combo: the selection stays on it and a new combo is awaited.
    EXPECT_EQ(selected(), D);
    EXPECT_TRUE(armed());
    EXPECT_TRUE(next->value());

    press(vk::a);
    const auto combos = list()->array();
    ASSERT_EQ(combos.size(), 5u);
    const auto& made = combos.back();
    EXPECT_EQ(selected(), made);
    EXPECT_TRUE(made->simultaneouses().empty());
    EXPECT_EQ(tapOf(*made), "a");
    EXPECT_EQ(made->toDetail()->outputAndDisplay_tap()->display(), "A");
    EXPECT_TRUE(made->toDetail()->isCustomized_tap());
    EXPECT_FALSE(next->value());
    EXPECT_TRUE(paused());

    // And again, until the timeout.
    pause();
    EXPECT_TRUE(next->value());
    press(vk::a);
    ASSERT_EQ(list()->array().size(), 6u);
    // Two combos of the same key have records of their own.
    const auto again = list()->array().back();
    EXPECT_NE(again->toDetail()->outputAndDisplay_tap(), made->toDetail()->outputAndDisplay_tap());
    again->toDetail()->outputAndDisplay_tap()->setDisplay("changed");
    EXPECT_EQ(made->toDetail()->outputAndDisplay_tap()->display(), "A");

    pause();
    wait(15);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(next->value());
    EXPECT_EQ(diagnostics.text(), "Motitor time out\n");
}

TEST_F(ComboWalk, StartingOnAWalksTheRestInOrder) {
    selections().setCombo(A);
    recorder->startMonitoring_Combo(next);
    press(vk::q);
    EXPECT_EQ(selected(), C);
    pause();
    press(vk::w);
    EXPECT_EQ(selected(), D);
    pause();
    press(vk::e);
    pause();
    EXPECT_TRUE(next->value());
    EXPECT_EQ(tapOf(*B), "not_customized");
}

// Escape ends the walk once it has moved on, into an existing combo or a new one: nothing is
// written or added, and the selection stays. As the first key, Escape is recorded.
TEST_F(ComboWalk, EscapeEndsTheWalkOnceItMovedOn) {
    selections().setCombo(B);
    recorder->startMonitoring_Combo(next);
    press(vk::escape);
    EXPECT_EQ(tapOf(*B), "escape");
    pause();
    ASSERT_EQ(selected(), A);
    ASSERT_TRUE(armed());
    press(vk::escape);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(A->indicator());
    EXPECT_FALSE(A->toDetail()->isCustomized_tap());
    EXPECT_EQ(selected(), A);
    pause();
    EXPECT_TRUE(idle());

    // Past the last combo, where a new combo is awaited.
    selections().setCombo(D);
    recorder->startMonitoring_Combo(next);
    press(vk::q);
    pause();
    ASSERT_TRUE(next->value());
    press(vk::escape);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(next->value());
    EXPECT_EQ(list()->array().size(), 4u);
    EXPECT_EQ(selected(), D);
}

// Escape in the pause before the next combo, or before a new one, ends the walk: nothing written
// or added, the selection stays.
TEST_F(ComboWalk, EscapeInThePauseEndsTheWalk) {
    selections().setCombo(B);
    recorder->startMonitoring_Combo(next);
    press(vk::q);
    ASSERT_EQ(selected(), A);
    press(vk::escape);
    EXPECT_TRUE(idle());
    pause();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(A->indicator());
    EXPECT_FALSE(A->toDetail()->isCustomized_tap());
    EXPECT_EQ(selected(), A);

    selections().setCombo(D);
    recorder->startMonitoring_Combo(next);
    press(vk::q);
    press(vk::escape);
    pause();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(next->value());
    EXPECT_EQ(list()->array().size(), 4u);
    EXPECT_EQ(selected(), D);
}

TEST_F(ComboWalk, ModifiersCountFromTheirOwnRecording) {
    selections().setCombo(B);
    recorder->startMonitoring_Combo(next);
    modifiers(flag::shift);
    press(vk::a, flag::shift);
    EXPECT_EQ(flagsOf(modifiersOf(*B)), "MS----");
    EXPECT_EQ(recorder->lastModifierFlags(), flag::shift);
    // Shift stays down through the pause: the next combo's recording did not see it go down.
    pause();
    press(vk::s, flag::shift);
    EXPECT_EQ(tapOf(*A), "s");
    EXPECT_EQ(flagsOf(modifiersOf(*A)), "------");
}

TEST_F(ComboWalk, LoneModifierIntoAComboPlayingAMacroIsWrittenLikeAKey) {
    ToDetail& target = *B->toDetail();
    target.setIsCustomized_tap(true);
    target.setIsMacro_tap(true);
    target.setMacro_id_tap("kana_a");
    target.withModifier_tap()->setIsWithModifier(true);
    target.withModifier_tap()->setIsWithControl(true);
    const auto record = target.outputAndDisplay_tap();
    selections().setCombo(B);
    recorder->startMonitoring_Combo(next);
    tap(flag::shift);
    EXPECT_FALSE(target.isMacro_tap());
    EXPECT_EQ(target.macro_id_tap(), "kana_a");
    EXPECT_EQ(target.outputAndDisplay_tap(), record); // copied into the combo's own record
    EXPECT_EQ(tapOf(*B), "left_shift");
    EXPECT_EQ(record->display(), "shift");
    EXPECT_EQ(flagsOf(*target.withModifier_tap()), "------");
    EXPECT_FALSE(B->indicator());
    EXPECT_EQ(selected(), A);

    // Let go under command: command becomes its modifier.
    pause();
    modifiers(flag::command);
    tap(flag::shift, flag::command);
    EXPECT_EQ(tapOf(*A), "left_shift");
    EXPECT_EQ(flagsOf(modifiersOf(*A)), "M--K--");
}

TEST_F(ComboWalk, LoneModifierMakesANewComboWithoutModifiers) {
    selections().setCombo(D);
    recorder->startMonitoring_Combo(next);
    press(vk::q);
    pause();
    modifiers(flag::command);
    tap(flag::option, flag::command);
    const auto made = list()->array().back();
    EXPECT_EQ(tapOf(*made), "left_option");
    EXPECT_EQ(flagsOf(modifiersOf(*made)), "------");
    EXPECT_EQ(selected(), made);
    // A held modifier goes into a new combo made by a key.
    pause();
    modifiers(flag::control);
    press(vk::d, flag::control);
    EXPECT_EQ(flagsOf(modifiersOf(*list()->array().back())), "M-C---");
}

TEST_F(ComboWalk, UnknownKeyWalksOnAndLowersTheMarker) {
    selections().setCombo(B);
    recorder->startMonitoring_Combo(next);
    press(vk::f1);
    EXPECT_EQ(tapOf(*B), "not_customized");
    EXPECT_FALSE(B->indicator());
    EXPECT_TRUE(paused());
    EXPECT_EQ(selected(), A);
    pause();
    EXPECT_TRUE(A->indicator());
    // A click during the pause does not stop the restart; a click while armed ends the walk.
    click();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(A->indicator());
    EXPECT_EQ(diagnostics.text(), "Mouse clicked, stopping monitoring...\n");
}

TEST_F(ComboWalk, ClickDuringThePauseLetsTheRestartRun) {
    selections().setCombo(B);
    recorder->startMonitoring_Combo(next);
    press(vk::q);
    click();
    pause();
    EXPECT_TRUE(armed());
    EXPECT_TRUE(A->indicator());
}

// A combo of another layer is not on show, so nothing records into it; the selection stays for
// when its layer is back, where it records as any other.
TEST_F(ComboWalk, ComboOfAnotherLayerIsNotRecordedUntilItsLayerIsBack) {
    auto elsewhere = comboWithKeys(2);
    list(Layer::layer4)->setArray({elsewhere});
    selections().setCombo(elsewhere);
    recorder->startMonitoring_Combo(next);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(elsewhere->indicator());
    press(vk::q);
    EXPECT_FALSE(elsewhere->toDetail()->isCustomized_tap());
    EXPECT_EQ(selected(), elsewhere);
    EXPECT_FALSE(next->value());

    selections().setLayer(Layer::layer4);
    recorder->startMonitoring_Combo(next);
    press(vk::q);
    EXPECT_EQ(tapOf(*elsewhere), "q");
}

TEST_F(ComboWalk, NoComboSelectedNothingArmed) {
    recorder->startMonitoring_Combo(next);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(Combo::placeholder()->indicator());
    EXPECT_FALSE(next->value());
}

TEST_F(ComboWalk, NewCombosGoToTheSlotSelectedWhenArmed) {
    selections().setCombo(D);
    recorder->startMonitoring_Combo(next);
    press(vk::q);
    selections().setLayer(Layer::layer2); // during the pause: the new combo goes there
    pause();
    selections().setLayer(Layer::layer5); // while armed: it does not move the recording
    press(vk::w);
    ASSERT_EQ(list(Layer::layer2)->array().size(), 1u);
    EXPECT_EQ(tapOf(*list(Layer::layer2)->array().front()), "w");
    EXPECT_TRUE(list(Layer::layer5)->array().empty());
}

TEST_F(ComboWalk, SecondStartDuringThePauseWins) {
    selections().setCombo(B);
    recorder->startMonitoring_Combo(next);
    press(vk::q);
    // The user double-clicks C 0.2 s into the pause.
    wait(0.2);
    selections().setCombo(C);
    recorder->startMonitoring_Combo(next);
    wait(1);
    EXPECT_TRUE(C->indicator());
    EXPECT_FALSE(A->indicator());
    press(vk::w);
    EXPECT_EQ(tapOf(*C), "w");
    EXPECT_EQ(tapOf(*A), "not_customized");
}

} // namespace

// A configuration that holds all the combos it may: the walk ends on the last combo instead of
// waiting for a new one.
TEST_F(ComboWalk, StopsAtTheLastComboWhenNoComboFits) {
    ComboArray::Combos filler;
    for (std::size_t i = 4; i < maxConfigurationCombos; ++i) filler.push_back(comboWithKeys(0));
    list(Layer::layer5)->setArray(filler);
    ASSERT_FALSE(configuration->canAddCombos());
    selections().setCombo(D);
    recorder->startMonitoring_Combo(next);
    press(vk::r);
    pause();
    EXPECT_FALSE(next->value());
    EXPECT_TRUE(idle());
    EXPECT_EQ(list()->array().size(), 4u);
    EXPECT_EQ(selected(), D);
}
