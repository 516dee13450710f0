/*
 * Clicks and long presses on keys of the target palette are played against a small configuration,
 * checking what gets written, where the selection goes, which undo steps are recorded and which
 * diagnostics are printed. A test builds a fixture, sets the tab and the selected key, combo or
 * macro step, and then hands a palette item to tapTargetKey or longPressTargetKey. Neither call is
 * told what to fill: it finds that through the configuration's selections, so the selections must
 * be in place before the click. The returned bool says whether the click acted, and a tap that
 * acts also walks the selection on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../CapturedDiagnostics.h"
#include "../../model/NoticeRecorder.h"
#include "../../model/document/LayoutFixtures.h"
#include "FiveKeyFixture.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/StoredMacros.h"
#include "model/document/Configuration.h"
#include "views/palettes/core/TargetKeyActions.h"
#include "views/palettes/core/TargetPaletteTables.h"
#include "views/widgets/core/TapRefusal.h"

using namespace kq;
using kq::test::CapturedDiagnostics;
using kq::test::StepRecorder;

namespace {

// Goes through the catalogue entry, so the item carries the label and symbol flag that belong to
// the key as well as its code; later checks compare the filled half with these.
std::shared_ptr<CustomizeKey_to> item(ToKeycode key) { return makeTargetKeyItem(catalogueEntry(key)); }

// Five keys a…e in the main device's first row.
struct Fixture : test::FiveKeyFixture {
    Fixture() : FiveKeyFixture("fixture") {}

    // Appends a macro of the given number of steps, each one the letter a, and returns it without
    // selecting it. Zero gives a macro with an empty step list. All macros made here share the
    // name "m", so tests tell them apart by pointer.
    std::shared_ptr<Macro> addMacro(std::size_t steps) {
        ToDetail_macroCollection::Steps list;
        for (std::size_t i = 0; i < steps; ++i)
            list.push_back(std::make_shared<ToDetail_macro>(ToKeycode::LetterKeys::a));
        auto macro = std::make_shared<Macro>("m", std::nullopt, ToDetail_macroCollection::make(list));
        // This is a local copy of the list: pushing to it does not reach the document until
        // setCollection writes it back.
        auto macros = configuration->macroCollection()->collection();
        macros.push_back(macro);
        configuration->macroCollection()->setCollection(macros);
        return macro;
    }
};

} // namespace

TEST(TapTargetKey, RemapWalksOnAndStopsAtTheLastKey) {
    Fixture f;
    StepRecorder steps;
    f.selections().setKeyboardKey(f.keys[0]);
    // Drops whatever the setup recorded, so the count of 3 below covers the taps alone.
    steps.clear();
    const ToKeycode codes[] = {ToKeycode::LetterKeys::x, ToKeycode::LetterKeys::y, ToKeycode::LetterKeys::z};
    // x goes to keys[0], y to keys[1] and z to keys[2]; after the third tap the selection rests on
    // keys[3], which is still empty.
    for (ToKeycode code : codes) EXPECT_TRUE(tapTargetKey(*f.configuration, *item(code)));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(f.target(k)->outputAndDisplay_tap()->output(), codes[k]);
    EXPECT_FALSE(f.target(3)->isCustomized_tap());
    EXPECT_EQ(f.selections().keyboardKey(), f.keys[3]);
    EXPECT_EQ(steps.count(), 3u) << "each click is one undo step";

    // The fifth key has no next key, so the first tap leaves the selection where it is and the
    // second overwrites q with w in the same target.
    f.selections().setKeyboardKey(f.keys[4]);
    EXPECT_TRUE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::q)));
    EXPECT_TRUE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::w)));
    EXPECT_EQ(f.selections().keyboardKey(), f.keys[4]);
    EXPECT_EQ(f.target(4)->outputAndDisplay_tap()->output(), ToKeycode(ToKeycode::LetterKeys::w));

    // A click with nothing selected, and any click in the device-edit tab, changes nothing.
    f.selections().setKeyboardKey(KeyboardKey::placeholder());
    CapturedDiagnostics lines;
    EXPECT_FALSE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::q)));
    f.selections().setKeyboardKey(f.keys[3]);
    f.selections().setTab(SelectedTab::deviceEdit);
    EXPECT_FALSE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::q)));
    EXPECT_FALSE(f.target(3)->isCustomized_tap());
    EXPECT_EQ(f.selections().keyboardKey(), f.keys[3]);
    // Two clicks were refused but a single line was written, so the two refusals do not both
    // report.
    EXPECT_EQ(lines.text(), "wtf\n");
}

// What a click and a long press write into a target that has something in every half already.
TEST(TargetKeyEffects, TapAndLongPressFillOneHalf) {
    // Each gesture is tried with a plain key and a layer key. expectedLayer is what the filled
    // half must store as its layer: layer0 for a key that names no layer, otherwise the layer
    // named, so layer3_off gives layer3.
    struct Case {
        const char* name;
        bool longPress;
        ToKeycode key;
        Layer expectedLayer;
    } cases[] = {
        {"tap, plain key", false, ToKeycode::ShiftSymbols::question, Layer::layer0},
        {"tap, layer key", false, ToKeycode::LayerKeys::layer2, Layer::layer2},
        {"long press, plain key", true, ToKeycode::ShiftSymbols::question, Layer::layer0},
        {"long press, layer key", true, ToKeycode::LayerKeys::layer3_off, Layer::layer3},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.selections().setKeyboardKey(f.keys[1]);
        // Condition and layer are moved to condition2 and layer4 so that a write to another slot
        // can be told from a write to the selected one.
        f.selections().setCondition(SpecificCondition::condition2);
        f.selections().setLayer(Layer::layer4);
        auto target = f.target(1, SpecificCondition::condition2, Layer::layer4);
        // Everything a click might wrongly reset is set beforehand. It has to clear the error and
        // the macro flag of the half it fills, and leave the macro ids, the modifiers, the hold
        // type and the other half as they are.
        target->setError(true);
        target->setIsMacro_tap(true);
        target->setMacro_id_tap("TAPMACRO");
        target->setIsMacro_hold(true);
        target->setMacro_id_hold("HOLDMACRO");
        target->withModifier_tap()->setIsWithCommand(true);
        target->withModifier_hold()->setIsWithShift(true);
        target->setTapHoldType(TapHoldType::duration);
        // Taken as JSON before the click, because the target is changed in place: comparing the
        // half with itself afterwards would prove nothing.
        const auto tapBefore = target->outputAndDisplay_tap()->toJson();

        const auto key = item(c.key);
        CapturedDiagnostics lines;
        EXPECT_TRUE(c.longPress ? longPressTargetKey(*f.configuration, *key) : tapTargetKey(*f.configuration, *key))
            << c.name;
        EXPECT_FALSE(target->error()) << c.name;
        const auto& half = c.longPress ? target->outputAndDisplay_hold() : target->outputAndDisplay_tap();
        EXPECT_EQ(half->output(), c.key) << c.name;
        EXPECT_EQ(half->display(), key->display) << c.name;
        EXPECT_EQ(half->isSFSymbol(), key->isUsingSFSymbol) << c.name;
        EXPECT_EQ(half->layerKey(), c.expectedLayer) << c.name;
        EXPECT_EQ(target->tapHoldType(), TapHoldType::duration) << c.name;
        if (c.longPress) {
            EXPECT_TRUE(target->isTapHoldEnabled()) << c.name;
            EXPECT_TRUE(target->isCustomized_hold() && !target->isMacro_hold()) << c.name;
            // Filling the half switches off its macro flag only; the id of the macro it held stays
            // stored. The tap branch checks the same for its own half.
            EXPECT_EQ(target->macro_id_hold(), "HOLDMACRO") << c.name;
            EXPECT_TRUE(target->withModifier_hold()->isWithShift()) << c.name;
            EXPECT_EQ(target->outputAndDisplay_tap()->toJson(), tapBefore) << c.name;
            EXPECT_TRUE(target->isMacro_tap()) << "the tap half stays: " << c.name;
            EXPECT_EQ(f.selections().keyboardKey(), f.keys[1]) << "a long press does not walk: " << c.name;
            EXPECT_EQ(lines.text(), "long pressed\n");
        } else {
            // A tap does not turn tap-hold on, even though the hold half has a macro set.
            EXPECT_FALSE(target->isTapHoldEnabled()) << c.name;
            EXPECT_TRUE(target->isCustomized_tap() && !target->isMacro_tap()) << c.name;
            EXPECT_EQ(target->macro_id_tap(), "TAPMACRO") << c.name;
            EXPECT_TRUE(target->withModifier_tap()->isWithCommand()) << c.name;
            EXPECT_TRUE(target->isMacro_hold()) << "the hold half stays: " << c.name;
            // The walk from keys[1] to keys[2] works the same under another condition and layer.
            EXPECT_EQ(f.selections().keyboardKey(), f.keys[2]) << c.name;
            EXPECT_EQ(lines.text(), "");
        }
        // Only the selected condition slot and layer.
        EXPECT_FALSE(f.target(1)->isCustomized()) << c.name;
        // Same condition, different layer: a write that got the condition right but ignored the
        // layer would show up here.
        EXPECT_FALSE(f.target(1, SpecificCondition::condition2, Layer::layer0)->isCustomized()) << c.name;
    }
}

TEST(LongPressTargetKey, OnlyInRemapAndComboWithSomethingSelected) {
    Fixture f;
    const auto key = item(ToKeycode::LetterKeys::h);
    CapturedDiagnostics lines;
    EXPECT_FALSE(longPressTargetKey(*f.configuration, *key)) << "no key selected";
    f.selections().setKeyboardKey(f.keys[0]);
    // keys[0] stays selected throughout, so these refusals come from the tab. In the combo tab the
    // press is refused because no combo is selected yet: a selected key does not stand in for one.
    // The loop ends on combo, which the lines after it rely on.
    for (SelectedTab tab : {SelectedTab::macro, SelectedTab::deviceEdit, SelectedTab::combo}) {
        f.selections().setTab(tab);
        EXPECT_FALSE(longPressTargetKey(*f.configuration, *key)) << static_cast<int>(tab);
    }
    EXPECT_FALSE(f.target(0)->isCustomized());
    EXPECT_EQ(lines.text(), "");

    auto combo = f.addCombo(2);
    f.selections().setCombo(combo);
    EXPECT_TRUE(longPressTargetKey(*f.configuration, *key));
    EXPECT_EQ(combo->toDetail()->outputAndDisplay_hold()->output(), ToKeycode(ToKeycode::LetterKeys::h));
    EXPECT_TRUE(combo->toDetail()->isTapHoldEnabled());
    EXPECT_EQ(f.selections().combo(), combo);
    // The pressed combo is the last in its list, where a tap would append a new one; a long press
    // neither walks nor appends.
    EXPECT_EQ(f.currentCombos().size(), 1u);

    // This question takes the tab alone, so it says yes for remap and combo even when nothing is
    // selected there.
    EXPECT_FALSE(targetKeyLongPressOffered(SelectedTab::macro));
    EXPECT_FALSE(targetKeyLongPressOffered(SelectedTab::deviceEdit));
    EXPECT_TRUE(targetKeyLongPressOffered(SelectedTab::remap));
    EXPECT_TRUE(targetKeyLongPressOffered(SelectedTab::combo));
}

TEST(TapTargetKey, MacroWalks) {
    // selected and expectedSelected are indexes into the step list before and after the click. For
    // the last of three, index 2 is filled, a fourth step is appended and the selection moves to
    // index 3; for the middle one the size stays 3 and the selection goes from 1 to 2.
    struct Case {
        const char* name;
        std::size_t steps;
        std::size_t selected;
        std::size_t expectedSteps;
        std::size_t expectedSelected;
    } cases[] = {
        {"one step: a question step is added", 1, 0, 2, 1},
        {"first of three: walks to the second", 3, 0, 3, 1},
        {"middle of three", 3, 1, 3, 2},
        {"last of three", 3, 2, 4, 3},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.selections().setTab(SelectedTab::macro);
        auto macro = f.addMacro(c.steps);
        const auto steps = macro->toDetailCollection()->collection();
        // Given a layer other than that of the clicked key, layer2, so the check below can tell a
        // kept layer from a rewritten one. This differs from a key's target, where a click does
        // store the layer.
        steps[c.selected]->outputAndDisplay()->setLayerKey(Layer::layer6);
        f.selections().setMacro(macro);
        f.selections().setToDetail_macro(steps[c.selected]);

        CapturedDiagnostics lines;
        EXPECT_TRUE(tapTargetKey(*f.configuration, *item(ToKeycode::LayerKeys::layer2))) << c.name;
        EXPECT_EQ(lines.text(), "clicked in macro tab\n");
        // Read again after the click: the earlier list is a copy and would not contain an appended
        // step, though both lists point to the same step objects.
        const auto after = macro->toDetailCollection()->collection();
        ASSERT_EQ(after.size(), c.expectedSteps) << c.name;
        EXPECT_EQ(after[c.selected]->outputAndDisplay()->output(), ToKeycode(ToKeycode::LayerKeys::layer2));
        EXPECT_EQ(after[c.selected]->outputAndDisplay()->layerKey(), Layer::layer6) << "a step keeps its layer";
        EXPECT_EQ(f.selections().toDetail_macro(), after[c.expectedSelected]) << c.name;
        // Only a click on the last step grows the list. The new step holds a question mark, not
        // the clicked key, until the next click fills it.
        if (c.expectedSteps > c.steps) {
            EXPECT_EQ(after.back()->outputAndDisplay()->output(), ToKeycode(ToKeycode::ShiftSymbols::question));
            EXPECT_EQ(after.back()->outputAndDisplay()->display(), "?");
        }
    }
}

TEST(TapTargetKey, MacroStepOutsideTheSelectedMacroIsLeftAlone) {
    Fixture f;
    f.selections().setTab(SelectedTab::macro);
    auto selected = f.addMacro(2);
    auto other = f.addMacro(2);
    const auto foreign = other->toDetailCollection()->collection()[0];
    f.selections().setMacro(selected);
    f.selections().setToDetail_macro(foreign);
    // The whole document is compared, so a write to either macro, or an appended step, would be
    // noticed.
    const auto before = f.configuration->toJson(JsonForm::lossless);

    CapturedDiagnostics lines;
    EXPECT_FALSE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::z)));
    EXPECT_EQ(f.configuration->toJson(JsonForm::lossless), before);
    EXPECT_EQ(lines.text(), "");

    // A built-in macro is shared by every configuration: it is never filled from here.
    const auto builtIn = storedMacros().macros().front();
    f.selections().setMacro(builtIn);
    // This step does belong to the selected macro, so the refusal comes from the macro being built
    // in and not from a mismatch as above.
    f.selections().setToDetail_macro(builtIn->toDetailCollection()->collection().front());
    const auto libraryBefore = builtIn->toJson();
    EXPECT_FALSE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::z)));
    EXPECT_EQ(builtIn->toJson(), libraryBefore);
}

TEST(TapTargetKey, ComboWalkGoesByKeyCountAndAppendsAfterTheLast) {
    Fixture f;
    f.selections().setTab(SelectedTab::combo);
    // Stored as 2, 3 and 2 keys, but walked with the larger combo first and equal sizes in stored
    // order: three, first2, second2. So j fills three, k fills first2 and l fills second2, after
    // which a new combo is appended.
    auto first2 = f.addCombo(2), three = f.addCombo(3), second2 = f.addCombo(2);
    f.selections().setCombo(three);

    CapturedDiagnostics lines;
    // Each tap depends on the selection left by the one before, so a refused tap ends the test
    // here.
    ASSERT_TRUE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::j)));
    EXPECT_EQ(f.selections().combo(), first2);
    ASSERT_TRUE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::k)));
    EXPECT_EQ(f.selections().combo(), second2);
    EXPECT_EQ(f.currentCombos(), (ComboArray::Combos{first2, three, second2})) << "the stored order stays";
    ASSERT_TRUE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::l)));

    const auto combos = f.currentCombos();
    ASSERT_EQ(combos.size(), 4u);
    EXPECT_EQ(ComboArray::Combos(combos.begin(), combos.begin() + 3), (ComboArray::Combos{first2, three, second2}));
    // The appended combo has no keys and no output yet, and is already selected as the next one to
    // fill.
    EXPECT_TRUE(combos[3]->simultaneouses().empty());
    EXPECT_FALSE(combos[3]->toDetail()->isCustomized());
    EXPECT_EQ(f.selections().combo(), combos[3]);
    EXPECT_EQ(three->toDetail()->outputAndDisplay_tap()->output(), ToKeycode(ToKeycode::LetterKeys::j));
    EXPECT_EQ(first2->toDetail()->outputAndDisplay_tap()->output(), ToKeycode(ToKeycode::LetterKeys::k));
    EXPECT_EQ(second2->toDetail()->outputAndDisplay_tap()->output(), ToKeycode(ToKeycode::LetterKeys::l));
    EXPECT_EQ(lines.text(), "ontapped\nontapped\nontapped\n");

    // A combo of another layer is not on show: neither a click nor a long press writes to it, and
    // the selection stays for when its layer is back.
    f.selections().setLayer(Layer::layer1);
    f.selections().setCombo(three);
    EXPECT_FALSE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::m)));
    EXPECT_FALSE(longPressTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::m)));
    EXPECT_EQ(f.selections().combo(), three);
    EXPECT_EQ(three->toDetail()->outputAndDisplay_tap()->output(), ToKeycode(ToKeycode::LetterKeys::j));
    EXPECT_FALSE(three->toDetail()->isCustomized_hold());
    // The list on show is now that of layer1; the refused clicks must not have appended a combo
    // there either.
    EXPECT_TRUE(f.currentCombos().empty());
    f.selections().setLayer(Layer::layer0);
    // Coming back to layer0 is enough, with no new selection. The tap replaces the j that three
    // already held.
    EXPECT_TRUE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::m)));
    EXPECT_EQ(three->toDetail()->outputAndDisplay_tap()->output(), ToKeycode(ToKeycode::LetterKeys::m));
}

TEST(TapTargetKey, ComboNoLongerInTheDocumentGetsNothing) {
    Fixture f;
    f.selections().setTab(SelectedTab::combo);
    auto kept = f.addCombo(2), gone = f.addCombo(2);
    f.selections().setCombo(gone);
    // Taken out of its list behind the selection's back (as an undone add would).
    f.configuration->comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer0)->setArray({kept});

    CapturedDiagnostics lines;
    // The selection still owns the removed combo, so it is neither null nor the placeholder; the
    // refusal has to come from looking for it in the current list.
    EXPECT_FALSE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::z)));
    EXPECT_FALSE(longPressTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::z)));
    EXPECT_FALSE(gone->toDetail()->isCustomized());
    EXPECT_EQ(f.currentCombos(), ComboArray::Combos{kept});
    EXPECT_EQ(f.selections().combo(), gone);
    EXPECT_EQ(lines.text(), "");

    f.selections().setCombo(Combo::placeholder());
    EXPECT_FALSE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::z)));
    // With the placeholder selected the click must not take it for the end of the walk and append
    // a combo.
    EXPECT_EQ(f.currentCombos(), ComboArray::Combos{kept});
}

// A selected key that the keyboard does not draw is not on show: neither a click nor a long press
// writes to it, no hold is offered, the click says why, and the selection stays for when the key
// is drawn again, where it is edited as any other.
TEST(TapTargetKey, AKeyTheKeyboardDoesNotDrawGetsNothingUntilItIsBack) {
    // Each way supplies a step that takes a key off the keyboard while it stays selected, a piece
    // of text the refusal must contain, and a step that brings the key back.
    for (const auto& way : test::keysOffTheKeyboard()) {
        SCOPED_TRACE(way.name);
        Fixture f;
        const auto [key, target] = way.leaveSelected(f);
        // Created after the key is hidden, so the expected count of 0 is about the two refused
        // clicks.
        StepRecorder steps;
        // The shown key and the selected key part ways here: the first falls back to the
        // placeholder while the selection keeps the real key.
        EXPECT_EQ(f.configuration->shownKeyboardKey(), KeyboardKey::placeholder());
        EXPECT_FALSE(targetKeyHoldOffered(*f.configuration));
        EXPECT_FALSE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::x)));
        EXPECT_FALSE(longPressTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::y)));
        EXPECT_FALSE(target->isCustomized());
        EXPECT_EQ(steps.count(), 0u);
        EXPECT_EQ(f.selections().keyboardKey(), key);
        EXPECT_NE(paletteTapRefusal(*f.configuration).find(way.says), std::string::npos)
            << paletteTapRefusal(*f.configuration);

        way.comeBack(f);
        EXPECT_EQ(f.configuration->shownKeyboardKey(), key);
        EXPECT_EQ(paletteTapRefusal(*f.configuration), "");
        EXPECT_TRUE(targetKeyHoldOffered(*f.configuration));
        // The long press comes first because it leaves the selection in place. A tap may walk on
        // to the next key, and y would then land in the wrong target.
        EXPECT_TRUE(longPressTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::y)));
        EXPECT_TRUE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::x)));
        EXPECT_EQ(target->outputAndDisplay_tap()->output(), ToKeycode(ToKeycode::LetterKeys::x));
        EXPECT_EQ(target->outputAndDisplay_hold()->output(), ToKeycode(ToKeycode::LetterKeys::y));
    }
}

// The device-edit tab draws spacers (dimmed): a selected spacer is on show there.
TEST(TapTargetKey, ASpacerIsOnShowInTheDeviceEditTab) {
    Fixture f;
    f.keys[2]->setIsSpacer(true);
    f.selections().setKeyboardKey(f.keys[2]);
    // The tab has not been switched yet, and in this one a spacer does not count as shown.
    EXPECT_EQ(f.configuration->shownKeyboardKey(), KeyboardKey::placeholder());
    f.selections().setTab(SelectedTab::deviceEdit);
    EXPECT_EQ(f.configuration->shownKeyboardKey(), f.keys[2]);
}

TEST(TapTargetKey, AnAccentLegendSurvivesATapAndTheFile) {
    Fixture f;
    f.selections().setKeyboardKey(f.keys[0]);
    const TargetPaletteEntry* grave = nullptr;
    for (const auto& section : symbolsPalette())
        for (const auto& row : section.rows)
            for (const auto& entry : row)
                if (entry.output == ToKeycode(ToKeycode::OptionSymbols::grave_accent)) grave = &entry;
    ASSERT_NE(grave, nullptr);
    ASSERT_TRUE(tapTargetKey(*f.configuration, *makeTargetKeyItem(*grave)));
    // A dotted circle followed by the combining grave accent: two code points that make one
    // legend, since the accent needs a base to sit on. Both must survive.
    const std::string expected = "\u25CC\u0300";
    EXPECT_EQ(f.target(0)->outputAndDisplay_tap()->display(), expected);

    // Goes through text, not just the Json object, so that writing and reading the non-ASCII
    // characters is tested too.
    const auto text = f.configuration->toJson().dump();
    const auto back = Configuration::fromJson(Json::parse(text));
    const auto key = back->keymap()->enabledKeysWithoutSpacers().front();
    EXPECT_EQ(key->toDetail(SpecificCondition::condition0, Layer::layer0)->outputAndDisplay_tap()->display(), expected);
}

// A click that appends is still one step, and undoing it takes back the fill, the new combo or step
// and the selection together.
TEST(TapTargetKey, OneUndoStepEvenWhenItAppends) {
    Fixture f;
    StepRecorder steps;
    f.selections().setTab(SelectedTab::combo);
    auto only = f.addCombo(2);
    f.selections().setCombo(only);
    auto macro = f.addMacro(1);
    // Held across the undo: the checks below expect this same object to be selected again with its
    // letter a, not a copy in its place.
    const auto step = macro->toDetailCollection()->collection()[0];
    steps.clear();

    // The only combo is also the last, so this one tap fills it, appends a second and moves the
    // selection, all of which must fit in one step.
    ASSERT_TRUE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::z)));
    ASSERT_EQ(steps.count(), 1u);
    EXPECT_EQ(steps.last().name, "Assign Key");
    EXPECT_EQ(f.currentCombos().size(), 2u);
    steps.last().undo();
    EXPECT_EQ(f.currentCombos(), ComboArray::Combos{only});
    EXPECT_EQ(f.selections().combo(), only);
    EXPECT_FALSE(only->toDetail()->isCustomized());

    f.selections().setTab(SelectedTab::macro);
    f.selections().setMacro(macro);
    f.selections().setToDetail_macro(step);
    steps.clear();
    ASSERT_TRUE(tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::z)));
    ASSERT_EQ(steps.count(), 1u);
    steps.last().undo();
    EXPECT_EQ(macro->toDetailCollection()->collection().size(), 1u);
    EXPECT_EQ(f.selections().toDetail_macro(), step);
    EXPECT_EQ(step->outputAndDisplay()->output(), ToKeycode(ToKeycode::LetterKeys::a));

    f.selections().setTab(SelectedTab::remap);
    f.selections().setKeyboardKey(f.keys[0]);
    steps.clear();
    // A long press appends nothing, but it writes the hold half and switches tap-hold on; one undo
    // has to take back both.
    ASSERT_TRUE(longPressTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::z)));
    ASSERT_EQ(steps.count(), 1u);
    EXPECT_EQ(steps.last().name, "Assign Hold Key");
    steps.last().undo();
    EXPECT_FALSE(f.target(0)->isTapHoldEnabled());
    EXPECT_FALSE(f.target(0)->isCustomized_hold());
}

// A click that fills nothing says why, and one that fills something says nothing: for each state a
// tab can be in, the reason is empty exactly when the click acts.
TEST(TapTargetKey, AClickThatCannotActSaysWhy) {
    // says is looked up inside the reason. An empty string is found in any text, so for the rows
    // that act the lookup proves nothing and the comparison with the tap's result does the work.
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setup;
        const char* says; // a word of the reason; empty when the click acts
    };
    const Case cases[] = {
        {"remap, no key", [](Fixture& f) { f.selections().setTab(SelectedTab::remap); }, "Select a key"},
        {"remap, a key",
         [](Fixture& f) {
             f.selections().setTab(SelectedTab::remap);
             f.selections().setKeyboardKey(f.keys[1]);
         },
         ""},
        {"combo, none", [](Fixture& f) { f.selections().setTab(SelectedTab::combo); }, "Select a combo"},
        {"combo, one of this list",
         [](Fixture& f) {
             f.selections().setTab(SelectedTab::combo);
             f.selections().setCombo(f.addCombo(2));
         },
         ""},
        {"combo, one of another layer",
         [](Fixture& f) {
             f.selections().setTab(SelectedTab::combo);
             f.selections().setCombo(f.addCombo(2));
             // The layer changes after the combo is added and selected, so the combo belongs to
             // the layer that was left.
             f.selections().setLayer(Layer::layer3);
         },
         "another layer"},
        {"macro, none", [](Fixture& f) { f.selections().setTab(SelectedTab::macro); }, "Select a macro"},
        {"macro without steps",
         [](Fixture& f) {
             f.selections().setTab(SelectedTab::macro);
             f.selections().setMacro(f.addMacro(0));
         },
         "no steps"},
        {"macro, no step selected",
         [](Fixture& f) {
             f.selections().setTab(SelectedTab::macro);
             // Selecting a macro does not select one of its steps, so the click has three steps to
             // choose from and no target.
             f.selections().setMacro(f.addMacro(3));
         },
         "Select a step"},
        {"macro, a step of another macro",
         [](Fixture& f) {
             f.selections().setTab(SelectedTab::macro);
             auto other = f.addMacro(2);
             f.selections().setMacro(f.addMacro(3));
             // A step from elsewhere gets the same reason as no step at all.
             f.selections().setToDetail_macro(other->toDetailCollection()->collection().front());
         },
         "Select a step"},
        {"macro, one of its steps",
         [](Fixture& f) {
             f.selections().setTab(SelectedTab::macro);
             auto macro = f.addMacro(3);
             f.selections().setMacro(macro);
             f.selections().setToDetail_macro(macro->toDetailCollection()->collection()[1]);
         },
         ""},
        {"macro, a built-in one",
         [](Fixture& f) {
             f.selections().setTab(SelectedTab::macro);
             auto builtIn = storedMacros().macros().front();
             f.selections().setMacro(builtIn);
             // The reason must be the built-in one whether or not the macro has steps to select.
             if (!builtIn->toDetailCollection()->collection().empty())
                 f.selections().setToDetail_macro(builtIn->toDetailCollection()->collection().front());
         },
         "built-in"},
    };
    for (const Case& c : cases) {
        Fixture f;
        c.setup(f);
        // Asked before the tap, since a tap that acts may walk or append and so change the state
        // the reason describes.
        const std::string why = paletteTapRefusal(*f.configuration);
        const bool acted = tapTargetKey(*f.configuration, *item(ToKeycode::LetterKeys::x));
        EXPECT_EQ(acted, why.empty()) << c.what << ": " << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
}
