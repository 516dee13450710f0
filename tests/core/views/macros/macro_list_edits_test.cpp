/*
 * Checks the edits behind the list of user macros: moving elements by offset, adding, deleting,
 * and reordering macros or the steps of the selected one. The move rule is tested alone on
 * letters, the rest on a configuration with three macros of two steps each. Those tests set the
 * selected macro or step where it matters, make the edit, then read the stored list back and
 * compare pointers, so identity counts and not the name or position.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../model/NoticeRecorder.h"
#include "../../model/document/LayoutFixtures.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/actions/StoredMacros.h"
#include "model/document/Configuration.h"
#include "views/macros/core/MacroListEdits.h"

using namespace kq;
using kq::test::StepRecorder;

// The destination is a gap in the list as it stands before anything is taken out. Moving {0} to 2
// puts a in front of c, giving b, a, c, d, e, though a then ends up at index 1. The same rule
// makes {2} to 3 no change.
TEST(MovedElements, FollowsTheStandardMoveOfOffsets) {
    struct Case {
        std::set<std::size_t> offsets;
        std::size_t destination;
        std::string expected;
    } cases[] = {
        {{0}, 2, "bacde"},                        // down by one: before the element that was at 2
        {{0}, 5, "bcdea"},                        // to the end
        {{4}, 0, "eabcd"},                        // to the top
        {{1, 3}, 0, "bdace"},                     // several keep their order
        {{1, 3}, 5, "acebd"}, {{2}, 2, "abcde"},  // onto itself
        {{2}, 3, "abcde"},                        // just after itself: no change
        {{0, 9}, 3, "bcade"},                     // offsets past the end are ignored
        {{}, 1, "abcde"},     {{4}, 99, "abcde"}, // past the end means the end
    };
    for (const auto& c : cases) {
        std::vector<char> letters{'a', 'b', 'c', 'd', 'e'};
        const auto moved = movedElements(letters, c.offsets, c.destination);
        EXPECT_EQ(std::string(moved.begin(), moved.end()), c.expected) << "destination " << c.destination;
    }
}

namespace {

struct ListEditsFixture {
    std::shared_ptr<Configuration> configuration = std::make_shared<Configuration>(
        "macros",
        test::keymap(test::device(Devices::other, test::emptyRows()), test::device(Devices::main, test::emptyRows()),
                     test::device(Devices::mouse, test::emptyRows()), {Devices::main}));
    std::vector<std::shared_ptr<Macro>> macros;
    // The configuration's member initialiser has run by now, so its macro collection can be filled
    // here.
    ListEditsFixture() {
        for (const char* name : {"one", "two", "three"}) {
            // Built anew for each macro, so no two macros share a step object and a selected step
            // belongs to exactly one of them. Two steps are the fewest that can show a reorder.
            ToDetail_macroCollection::Steps steps{
                std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::a)),
                std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::b))};
            macros.push_back(std::make_shared<Macro>(name, std::nullopt, ToDetail_macroCollection::make(steps)));
        }
        configuration->macroCollection()->setCollection(macros);
    }
    Selections& selections() { return *configuration->selections(); }
    // Returns a copy: iterators from two calls belong to different vectors and must not be paired.
    std::vector<std::shared_ptr<Macro>> stored() { return configuration->macroCollection()->collection(); }
};

} // namespace

TEST(UserMacroList, AddPutsAnEmptyUserMacroAtTheTopWithoutSelectingIt) {
    ListEditsFixture f;
    // The selected macro moves from index 1 to 2 when the new one goes in at the top; the
    // selection has to follow the object, not the index.
    f.selections().setMacro(f.macros[1]);
    StepRecorder steps;
    const auto added = addUserMacro(*f.configuration);
    EXPECT_EQ(steps.count(), 1u);
    ASSERT_EQ(f.stored().size(), 4u);
    EXPECT_EQ(f.stored().front(), added);
    EXPECT_EQ(added->name(), "user Macro");
    EXPECT_FALSE(added->dictionary_key());
    EXPECT_TRUE(added->toDetailCollection()->collection().empty());
    // userMacro() is also what the selection falls back to after a deletion, so an added macro
    // needs an id of its own to be told apart from it.
    EXPECT_NE(added->id(), userMacro()->id());
    EXPECT_EQ(f.selections().macro(), f.macros[1]);
}

TEST(UserMacroList, DeleteRemovesByIdentityAndResetsTheSelections) {
    struct Case {
        const char* name;
        std::size_t selectedMacro;
        std::size_t selectedStepOf;
        std::size_t deleted;
        bool stepCleared;
    } cases[] = {
        {"the selected macro, holding the selected step", 1, 1, 1, true},
        {"another macro: the step of the selected one stays", 0, 0, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListEditsFixture f;
        f.selections().setMacro(f.macros[c.selectedMacro]);
        const auto step = f.macros[c.selectedStepOf]->toDetailCollection()->collection()[1];
        f.selections().setToDetail_macro(step);
        StepRecorder steps;
        EXPECT_TRUE(deleteUserMacro(*f.configuration, f.macros[c.deleted]));
        EXPECT_EQ(steps.count(), 1u);
        EXPECT_EQ(f.stored().size(), 2u);
        const auto stored = f.stored();
        EXPECT_EQ(std::ranges::find(stored, f.macros[c.deleted]), stored.end());
        // Holds in both cases: the macro selection falls back to the default even if another macro
        // was deleted, while the step is cleared only along with its own macro.
        EXPECT_EQ(f.selections().macro(), userMacro());
        EXPECT_EQ(f.selections().toDetail_macro() == ToDetail_macro::placeholder(), c.stepCleared);
    }
    // A macro of no list, or already gone, changes nothing.
    ListEditsFixture f;
    // A real selection is set first, to show that a refused deletion does not reset it as a
    // successful one does.
    f.selections().setMacro(f.macros[0]);
    auto stranger = std::make_shared<Macro>("x", std::nullopt, ToDetail_macroCollection::make({}));
    EXPECT_FALSE(deleteUserMacro(*f.configuration, stranger));
    EXPECT_FALSE(deleteUserMacro(*f.configuration, nullptr));
    EXPECT_EQ(f.stored().size(), 3u);
    EXPECT_EQ(f.selections().macro(), f.macros[0]);
}

TEST(UserMacroList, MovesReorderTheStoredListAndStepsKeepTheirSelection) {
    ListEditsFixture f;
    moveUserMacros(*f.configuration, {2}, 0);
    EXPECT_EQ(f.stored(), (std::vector<std::shared_ptr<Macro>>{f.macros[2], f.macros[0], f.macros[1]}));

    // A copy of the order before the move, used below both to build the expected list and to name
    // the selected step.
    const auto steps = f.macros[0]->toDetailCollection()->collection();
    f.selections().setMacro(f.macros[0]);
    f.selections().setToDetail_macro(steps[0]);
    // Destination 2 is the end of a two-step list, so the steps swap. Destination 1 would be just
    // after the step itself and change nothing.
    moveSelectedMacroSteps(*f.configuration, {0}, 2);
    const auto after = f.macros[0]->toDetailCollection()->collection();
    EXPECT_EQ(after, (ToDetail_macroCollection::Steps{steps[1], steps[0]}));
    // The selection holds the step object, so it stays on it while the step goes from index 0 to
    // 1.
    EXPECT_EQ(f.selections().toDetail_macro(), steps[0]);

    // A built-in macro is never reordered.
    const auto builtIn = storedMacro("()");
    ASSERT_TRUE(builtIn);
    const auto builtInSteps = builtIn->toDetailCollection()->collection();
    // A built-in macro can be selected like a user's own, so the move itself has to refuse it;
    // otherwise this call would put its first step last.
    f.selections().setMacro(builtIn);
    moveSelectedMacroSteps(*f.configuration, {0}, builtInSteps.size());
    EXPECT_EQ(builtIn->toDetailCollection()->collection(), builtInSteps);
}
