/*
 * Checks the functions that edit a macro's steps: cutting them into rows, clicks that insert,
 * append or delete, and drops onto plus controls or onto a step. Each test builds a configuration
 * with one selected macro, hands that configuration to an edit with a step id where one is needed,
 * then reads the macro back. The return value tells whether the edit took effect, and several
 * tests also compare the diagnostic text. Steps are found by id rather than index, so ids must be
 * read from the fixture the edit runs on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../CapturedDiagnostics.h"
#include "../../model/NoticeRecorder.h"
#include "../../model/document/LayoutFixtures.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/StoredMacros.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "views/macros/core/MacroStepEdits.h"
#include "views/palettes/core/TargetPaletteTables.h"

using namespace kq;
using kq::test::CapturedDiagnostics;
using kq::test::StepRecorder;

namespace {

// A selected user macro whose steps type b, c, d, … (`count` of them), labelled B, C, D, ….
// A letter step made by a click is labelled "a"; other new steps take their key code's label.
struct StepEditsFixture {
    std::shared_ptr<Configuration> configuration = std::make_shared<Configuration>(
        "steps",
        test::keymap(test::device(Devices::other, test::emptyRows()), test::device(Devices::main, test::emptyRows()),
                     test::device(Devices::mouse, test::emptyRows()), {Devices::main}));
    std::shared_ptr<Macro> macro;

    // The letter index wraps at 20, so a long macro repeats its letters instead of running past
    // the alphabet: step 19 types u and step 20 types b again. Labels are therefore unique only up
    // to 20 steps; ids or pointers tell longer macros' steps apart.
    explicit StepEditsFixture(std::size_t count) {
        MacroSteps steps;
        for (std::size_t i = 0; i < count; ++i)
            steps.push_back(std::make_shared<ToDetail_macro>(
                ToKeycode(ToKeycode::LetterKeys(int(ToKeycode::LetterKeys::b) + int(i % 20)))));
        macro = std::make_shared<Macro>("m", std::nullopt, ToDetail_macroCollection::make(steps));
        configuration->macroCollection()->setCollection({macro});
        // The edits receive just the configuration, so the macro has to be both in its collection
        // and selected for them to reach it.
        configuration->selections()->setMacro(macro);
    }
    // Returned by value: a list kept from before an edit does not follow it, so the tests call
    // this again after each change.
    MacroSteps steps() const { return macro->toDetailCollection()->collection(); }
    std::string labels() const {
        std::string text;
        for (const auto& step : steps()) text += step->outputAndDisplay()->display();
        return text;
    }
    // Reads the order at the moment of the call and does not check the range, so i must be below
    // the current step count.
    Uuid idAt(std::size_t i) const { return steps()[i]->id(); }
};

DragClass targetKey(ToKeycode code) { return DragClass{.customizeKey = makeTargetKeyItem(catalogueEntry(code))}; }

} // namespace

TEST(MacroSteps, RowsOfTen) {
    for (auto [count, rows, last] :
         {std::tuple{0u, 0u, 0u}, {6u, 1u, 6u}, {10u, 1u, 10u}, {11u, 2u, 1u}, {25u, 3u, 5u}}) {
        StepEditsFixture f(count);
        const auto cut = cutIntoRows(f.steps());
        ASSERT_EQ(cut.size(), rows) << count;
        // An empty macro yields no rows at all, not one empty row, and back() on an empty vector
        // would be undefined.
        if (rows) {
            EXPECT_EQ(cut.back().size(), last) << count;
        }
        if (rows > 1) {
            // Pointer equality shows that rows hold the very same steps in order: index 10, the
            // eleventh step, opens the second row.
            EXPECT_EQ(cut[1].front(), f.steps()[10]);
        }
    }
}

TEST(MacroSteps, ClicksInsertLetterStepsAtTheirPlaces) {
    struct Case {
        const char* name;
        // Takes the fixture as an argument because the step ids exist only once each case has
        // built its own.
        std::function<bool(StepEditsFixture&)> click;
        std::string labels;
        std::string line;
    } cases[] = {
        {"arrow after the third step", [](StepEditsFixture& f) { return insertStepAfter(*f.configuration, f.idAt(2)); },
         "BCDaEF", "elementIndex: 2\n"},
        {"leading plus", [](StepEditsFixture& f) { return insertStepAtRowStart(*f.configuration, f.idAt(0)); },
         "aBCDEF", "sectionStartIndex: 0\n"},
        {"last plus", [](StepEditsFixture& f) { return appendStep(*f.configuration); }, "BCDEFa", ""},
        {"trash on the fourth", [](StepEditsFixture& f) { return deleteStep(*f.configuration, f.idAt(3)); }, "BCDF",
         "elementIndex: 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepEditsFixture f(5);
        CapturedDiagnostics lines;
        // Both recorders are set up after the fixture and before the click, so building the macro
        // is outside what they are there to observe. A click must count as exactly one undo step.
        StepRecorder undo;
        EXPECT_TRUE(c.click(f));
        EXPECT_EQ(f.labels(), c.labels);
        EXPECT_EQ(lines.text(), c.line);
        EXPECT_EQ(undo.count(), 1u);
    }
    // An empty macro's single plus gives the sample.
    StepEditsFixture empty(0);
    EXPECT_TRUE(appendSampleSteps(*empty.configuration));
    EXPECT_EQ(empty.labels(), "HELLO!");
}

TEST(MacroSteps, DeleteActsOnTheIdAtClickTimeAndClearsASelectedStep) {
    StepEditsFixture f(11);
    const auto eleventh = f.steps()[10];
    const auto ninth = f.steps()[8];
    f.configuration->selections()->setToDetail_macro(ninth);
    // Removes the tenth step of eleven, leaving ten, which fill a single row. The selected ninth
    // step is a different one, so the selection must survive.
    EXPECT_TRUE(deleteStep(*f.configuration, f.idAt(9)));
    EXPECT_EQ(cutIntoRows(f.steps()).size(), 1u);
    EXPECT_EQ(f.steps()[9], eleventh) << "the eleventh step moves up into the first row";
    EXPECT_EQ(f.configuration->selections()->toDetail_macro(), ninth);

    EXPECT_TRUE(deleteStep(*f.configuration, ninth->id()));
    EXPECT_EQ(f.configuration->selections()->toDetail_macro(), ToDetail_macro::placeholder());
    // A step that is gone: nothing happens.
    CapturedDiagnostics lines;
    // The local pointer keeps the removed step alive, so its id can still be asked for although
    // the macro no longer holds it. Both calls must refuse silently, leaving 11 - 2 = 9 steps.
    EXPECT_FALSE(deleteStep(*f.configuration, ninth->id()));
    EXPECT_FALSE(insertStepAfter(*f.configuration, ninth->id()));
    EXPECT_EQ(f.steps().size(), 9u);
    EXPECT_EQ(lines.text(), "");
}

TEST(MacroSteps, DropAcceptanceAndPlaces) {
    const DragClass key = targetKey(ToKeycode::ShiftSymbols::question);
    const DragClass macro{.macro = storedMacro("か")};
    const DragClass other{.toDetail = std::make_shared<ToDetail>()};
    struct Case {
        const char* name;
        StepDropPlace place;
        std::size_t at; // the step the control belongs to
        std::vector<DragClass> items;
        bool accepted;
        // After a step this is at + 1, so 2 gives 3 and the last step, 4, gives 5; at a row start
        // it equals at. Refused cases put 0 here, which is not read.
        std::size_t position; // where the new step lands when accepted
    } cases[] = {
        {"key after step 2", StepDropPlace::afterStep, 2, {key}, true, 3},
        {"key on the leading plus", StepDropPlace::rowStart, 0, {key}, true, 0},
        {"key on the last plus", StepDropPlace::afterLastStep, 4, {key}, true, 5},
        {"only the first item counts", StepDropPlace::afterStep, 0, {key, macro}, true, 1},
        {"empty", StepDropPlace::afterStep, 2, {}, false, 0},
        {"macro", StepDropPlace::afterStep, 2, {macro, key}, false, 0},
        {"a key's target", StepDropPlace::rowStart, 0, {other}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepEditsFixture f(5);
        EXPECT_EQ(dropOnInsertion(*f.configuration, c.place, f.idAt(c.at), c.items), c.accepted);
        EXPECT_EQ(f.steps().size(), c.accepted ? 6u : 5u);
        if (c.accepted) {
            const auto& added = f.steps()[c.position]->outputAndDisplay();
            EXPECT_EQ(added->output(), ToKeycode(ToKeycode::ShiftSymbols::question));
            // The key code's own label, whatever the palette key shows.
            EXPECT_EQ(added->display(),
                      ToDetail_macro(ToKeycode(ToKeycode::ShiftSymbols::question)).outputAndDisplay()->display());
        }
    }
    StepEditsFixture empty(0);
    // An empty macro has no step to name, hence the default id. The refused macro must leave the
    // list empty, so that the key dropped next still meets an empty macro and ends up as its one
    // step.
    EXPECT_FALSE(dropOnInsertion(*empty.configuration, StepDropPlace::emptyMacro, Uuid{}, std::vector{macro}));
    EXPECT_TRUE(dropOnInsertion(*empty.configuration, StepDropPlace::emptyMacro, Uuid{}, std::vector{key}));
    EXPECT_EQ(empty.steps().size(), 1u);
}

TEST(MacroSteps, DropOnAStepReplacesItsOutputOnlyForATargetKey) {
    const DragClass key = targetKey(ToKeycode::ShiftSymbols::question);
    StepEditsFixture f(3);
    // Holds the step object itself, not its place in the list. The checks after the drop read
    // through this pointer, so they pass only if the drop changes this step in place rather than
    // putting a new one there.
    auto step = f.steps()[1];
    // Set beforehand so that both outcomes show: refused drops must leave the error standing, and
    // the accepted one must clear it.
    step->setError(true);
    const Json modifiers = step->withModifier()->toJson();
    {
        // The inner scope ends this capture before the next begins, keeping the refused drops'
        // text apart from the accepted one's. Of the three refusals only the macro writes a line;
        // the empty drop and the key's target write nothing.
        CapturedDiagnostics lines;
        EXPECT_FALSE(dropOnStep(*f.configuration, step->id(), std::vector<DragClass>{}));
        EXPECT_FALSE(dropOnStep(*f.configuration, step->id(), std::vector{DragClass{.macro = storedMacro("か")}}));
        EXPECT_FALSE(
            dropOnStep(*f.configuration, step->id(), std::vector{DragClass{.toDetail = std::make_shared<ToDetail>()}}));
        EXPECT_EQ(lines.text(), "macro dropped!\n");
        EXPECT_TRUE(step->error());
    }
    CapturedDiagnostics lines;
    EXPECT_TRUE(dropOnStep(*f.configuration, step->id(), std::vector{key}));
    EXPECT_EQ(lines.text(), "customizeKey dropped!\n");
    EXPECT_FALSE(step->error());
    EXPECT_EQ(step->outputAndDisplay()->output(), ToKeycode(ToKeycode::ShiftSymbols::question));
    EXPECT_EQ(step->withModifier()->toJson(), modifiers);
}
