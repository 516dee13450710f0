/*
 * Drives clicks and long presses on a macro against a real configuration and checks which half of
 * the selected key or combo they write. Each test sets the tab and the selection, calls
 * tapMacroKey or longPressMacroKey, then reads back the target, the selection, the undo steps and
 * the diagnostic lines. The selections belong to the configuration and are shared by all these
 * calls, so the tab and selection must be in place before the call, and a click that walks on
 * changes what the next one hits.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../CapturedDiagnostics.h"
#include "../../model/NoticeRecorder.h"
#include "../../model/document/LayoutFixtures.h"
#include "../palettes/FiveKeyFixture.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/StoredMacros.h"
#include "model/document/Configuration.h"
#include "views/macros/core/MacroKeyActions.h"

using namespace kq;
using kq::test::CapturedDiagnostics;
using kq::test::StepRecorder;

namespace {

// Five keys a…e in the main device's first row, and one user macro.
struct Fixture : test::FiveKeyFixture {
    // Kept beside the configuration's list so that a test can compare its id with the one a target
    // stores. It has no steps, since nothing here looks at them.
    std::shared_ptr<Macro> macro;

    Fixture() : FiveKeyFixture("fixture") {
        macro = std::make_shared<Macro>("mine", std::nullopt, ToDetail_macroCollection::make({}));
        configuration->macroCollection()->setCollection({macro});
    }
    // On the selected slot and layer.
    std::shared_ptr<ToDetail> target(std::size_t k) {
        // Condition and layer are read at call time, so the same k can give another target once
        // the selected slot or layer changes.
        return keys[k]->toDetail(selections().condition(), selections().layer());
    }
};

} // namespace

// Starts at index 3 of five keys so that two clicks cover both outcomes: 3 walks on to 4, and 4
// has no next key and stays.
TEST(TapMacroKey, RemapAssignsTheTapHalfAndWalksOnUntilTheLastKey) {
    Fixture f;
    f.selections().setTab(SelectedTab::remap);
    f.selections().setKeyboardKey(f.keys[3]);
    StepRecorder steps;
    CapturedDiagnostics lines;
    const auto& kana = storedKanaMacros().find("か");
    // The result is dereferenced below, so the test has to end here if the entry is not found.
    ASSERT_TRUE(kana);
    EXPECT_TRUE(tapMacroKey(*f.configuration, *f.macro));
    EXPECT_TRUE(f.target(3)->isMacro_tap());
    EXPECT_EQ(f.target(3)->macro_id_tap(), f.macro->id().text());
    EXPECT_EQ(f.selections().keyboardKey(), f.keys[4]);

    // The last key: assigned, and the selection stays.
    EXPECT_TRUE(tapMacroKey(*f.configuration, *kana));
    EXPECT_EQ(f.target(4)->macro_id_tap(), "か");
    // A click writes the tap half only; the hold half belongs to the long press.
    EXPECT_FALSE(f.target(4)->isMacro_hold());
    EXPECT_EQ(f.selections().keyboardKey(), f.keys[4]);
    EXPECT_EQ(steps.count(), 2u) << "each click is one undo step";
    EXPECT_EQ(lines.text(), "Macro key clicked in Remap tab\nMacro key clicked in Remap tab\n");
}

TEST(TapMacroKey, ComboClicksWalkByDescendingKeyCountAndAppendAfterTheLast) {
    Fixture f;
    f.selections().setTab(SelectedTab::combo);
    // With 2, 3, 2 and 1 keys, b goes first, a and c tie and keep their stored order, and d goes
    // last. The declarators run left to right, which is what makes the stored order a, b, c, d.
    auto a = f.addCombo(2), b = f.addCombo(3), c = f.addCombo(2), d = f.addCombo(1);
    // Walk order B, A, C, D.
    struct Case {
        std::shared_ptr<Combo> selected;
        std::shared_ptr<Combo> next;
    } cases[] = {{b, a}, {a, c}, {c, d}};
    // The combo is selected afresh in each round, so a wrong step of the walk fails by itself and
    // does not shift the following ones.
    for (const auto& step : cases) {
        f.selections().setCombo(step.selected);
        EXPECT_TRUE(tapMacroKey(*f.configuration, *f.macro));
        EXPECT_TRUE(step.selected->toDetail()->isMacro_tap());
        EXPECT_EQ(f.selections().combo(), step.next);
    }
    // d ends the walk, so the click has no next combo to select: it assigns to d, then appends an
    // empty combo and selects that, taking the count from 4 to 5.
    f.selections().setCombo(d);
    EXPECT_TRUE(tapMacroKey(*f.configuration, *f.macro));
    EXPECT_TRUE(d->toDetail()->isMacro_tap());
    auto combos = f.currentCombos();
    ASSERT_EQ(combos.size(), 5u);
    const auto e = combos.back();
    EXPECT_EQ(f.selections().combo(), e);
    EXPECT_TRUE(e->simultaneouses().empty());
    EXPECT_FALSE(e->toDetail()->isMacro_tap()) << "the new combo keeps its default target";
    // E has no keys, so it sorts last: a further click assigns to E and appends again.
    EXPECT_TRUE(tapMacroKey(*f.configuration, *f.macro));
    EXPECT_TRUE(e->toDetail()->isMacro_tap());
    EXPECT_EQ(f.currentCombos().size(), 6u);
    EXPECT_EQ(f.selections().combo(), f.currentCombos().back());
    // Both iterators below must come from the same container, hence the local. Of its six combos
    // the first four are compared; the other two are the appended ones.
    const auto stored = f.currentCombos();
    EXPECT_EQ((std::vector<std::shared_ptr<Combo>>{stored.begin(), stored.begin() + 4}),
              (std::vector<std::shared_ptr<Combo>>{a, b, c, d}))
        << "the walk sorts a copy: the stored order stays";
}

// Both calls run in each case, yet at most one line is expected: outside the remap and combo tabs
// the click reports itself and the long press is silent.
TEST(TapMacroKey, NothingHappensWithoutASelectionInOtherTabsOrForTheDefaultMacro) {
    struct Case {
        const char* name;
        SelectedTab tab;
        bool selectKey;
        bool useDefaultMacro;
        const char* lines;
    } cases[] = {
        {"remap, no key", SelectedTab::remap, false, false, ""},
        {"combo, no combo", SelectedTab::combo, false, false, ""},
        {"macro tab", SelectedTab::macro, true, false, "Macro key clicked in macro tab\n"},
        {"device-edit tab", SelectedTab::deviceEdit, true, false, "Macro key clicked in deviceEdit tab\n"},
        {"default macro", SelectedTab::remap, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.selections().setTab(c.tab);
        if (c.selectKey) f.selections().setKeyboardKey(f.keys[0]);
        // The default macro case has the remap tab and a selected key, so the macro itself is the
        // only reason left for refusing.
        const Macro& macro = c.useDefaultMacro ? *userMacro() : *f.macro;
        CapturedDiagnostics lines;
        StepRecorder steps;
        EXPECT_FALSE(tapMacroKey(*f.configuration, macro));
        EXPECT_FALSE(longPressMacroKey(*f.configuration, macro));
        EXPECT_EQ(lines.text(), c.lines);
        EXPECT_EQ(steps.count(), 0u);
        // Key 0 is checked in the cases without a selection too, which would show a fallback to
        // the first key.
        EXPECT_FALSE(f.target(0)->isMacro_tap());
        EXPECT_FALSE(f.target(0)->isMacro_hold());
        // Appending belongs to a click on the last combo; with no combo selected, none may be
        // created.
        EXPECT_EQ(f.currentCombos().size(), 0u);
    }
}

// A macro clicked or held for a key that the keyboard does not draw writes nothing; once the key is
// drawn again it is assigned as to any other.
TEST(TapMacroKey, AKeyTheKeyboardDoesNotDrawGetsNoMacroUntilItIsBack) {
    for (const auto& way : test::keysOffTheKeyboard()) {
        SCOPED_TRACE(way.name);
        Fixture f;
        // The target is held from here on, so the checks before and after the key's return look at
        // the same object.
        const auto [key, target] = way.leaveSelected(f);
        StepRecorder steps;
        EXPECT_FALSE(macroLongPressOffered(*f.configuration));
        EXPECT_FALSE(tapMacroKey(*f.configuration, *f.macro));
        EXPECT_FALSE(longPressMacroKey(*f.configuration, *f.macro));
        EXPECT_FALSE(target->isMacro_tap() || target->isMacro_hold());
        EXPECT_EQ(steps.count(), 0u);
        // The selection outlives the key's absence, which is why the calls after comeBack work
        // without selecting it again.
        EXPECT_EQ(f.selections().keyboardKey(), key);

        way.comeBack(f);
        EXPECT_TRUE(macroLongPressOffered(*f.configuration));
        // The long press goes first because it keeps the selection. A tap can walk on to the next
        // key, and the hold half would then land there.
        EXPECT_TRUE(longPressMacroKey(*f.configuration, *f.macro));
        EXPECT_TRUE(tapMacroKey(*f.configuration, *f.macro));
        EXPECT_TRUE(target->isMacro_tap() && target->isMacro_hold());
    }
}

// A long press on a macro does what one on a palette key does: the hold half, with tap/hold switched
// on, as one undo step; the tap half and the selection stay.
TEST(LongPressMacroKey, SetsTheHoldHalfAndTapHoldAndKeepsSelection) {
    Fixture f;
    CapturedDiagnostics lines;
    f.selections().setTab(SelectedTab::remap);
    f.selections().setKeyboardKey(f.keys[1]);
    ASSERT_FALSE(f.target(1)->isTapHoldEnabled());
    ASSERT_TRUE(macroLongPressOffered(*f.configuration));
    {
        // Scoped to this one call, so that adding a combo and the second long press further down
        // stay out of the count.
        StepRecorder steps;
        EXPECT_TRUE(longPressMacroKey(*f.configuration, *f.macro));
        EXPECT_EQ(steps.count(), 1u);
    }
    EXPECT_TRUE(f.target(1)->isMacro_hold());
    EXPECT_EQ(f.target(1)->macro_id_hold(), f.macro->id().text());
    EXPECT_FALSE(f.target(1)->isMacro_tap());
    // Switching tap/hold on must not mark the tap half as customized: the key still taps as
    // before.
    EXPECT_FALSE(f.target(1)->isCustomized_tap());
    EXPECT_TRUE(f.target(1)->isTapHoldEnabled());
    EXPECT_EQ(f.selections().keyboardKey(), f.keys[1]);

    f.selections().setTab(SelectedTab::combo);
    auto combo = f.addCombo(2);
    f.selections().setCombo(combo);
    EXPECT_TRUE(longPressMacroKey(*f.configuration, *f.macro));
    EXPECT_TRUE(combo->toDetail()->isMacro_hold());
    EXPECT_FALSE(combo->toDetail()->isMacro_tap());
    EXPECT_TRUE(combo->toDetail()->isTapHoldEnabled());
    EXPECT_EQ(f.selections().combo(), combo);
    EXPECT_EQ(lines.text(), "long pressed\n") << "only the remap tab tells about a long press";

    // A key and a combo are both still selected at this point, so the tab alone decides that no
    // long press is offered.
    for (SelectedTab tab : {SelectedTab::macro, SelectedTab::deviceEdit}) {
        f.selections().setTab(tab);
        EXPECT_FALSE(macroLongPressOffered(*f.configuration));
    }
}
