// The Qt-free rules of the remap inspector and its tap/hold and multi-tap editors: threshold
// labels, what each editor shows, step editing by identity, step keycaps, and the user JSON switch.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "../../export/DocumentFixture.h"
#include "../../model/NoticeRecorder.h"
#include "export/JSONExporter.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "views/sidebar/core/MultiTapSteps.h"
#include "views/sidebar/core/StepKeycapPlan.h"
#include "views/sidebar/core/TargetEditorContent.h"
#include "views/sidebar/core/ThresholdText.h"
#include "views/sidebar/core/UserJSONSwitch.h"

namespace kq {
namespace {

using namespace kq::test;
using FK = FromKeycode;
using TK = ToKeycode;

// Within the range of a 64-bit integer the fraction is cut towards zero, so 1234.9 gives 1234 and
// -0.5 gives 0 without a sign. Larger values, infinities and NaN are printed as floating-point
// numbers, because converting them to an integer is undefined in C++. The unit decides only
// whether a space stands before "ms".
TEST(ThresholdText, TruncatesWithinRangeAndShowsAnythingElseAsStored) {
    struct Case {
        double value;
        ThresholdUnit unit;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1000.0, ThresholdUnit::spaced, "1000 ms"},
        {200.0, ThresholdUnit::spaced, "200 ms"},
        {1234.9, ThresholdUnit::spaced, "1234 ms"},
        {500.0, ThresholdUnit::unspaced, "500ms"},
        {-0.5, ThresholdUnit::unspaced, "0ms"},
        {-1234.9, ThresholdUnit::unspaced, "-1234ms"},
        {1e15, ThresholdUnit::unspaced, "1000000000000000ms"},
        {-1e15, ThresholdUnit::unspaced, "-1000000000000000ms"},
        {1e20, ThresholdUnit::spaced, "1e+20 ms"},
        {-1e300, ThresholdUnit::unspaced, "-1e+300ms"},
        {9.3e18, ThresholdUnit::unspaced, "9.3e+18ms"}, // past int64: no overflow
        {inf, ThresholdUnit::spaced, "inf ms"},
        {-inf, ThresholdUnit::unspaced, "-infms"},
        {std::nan(""), ThresholdUnit::spaced, "nan ms"},
    };
    for (const Case& c : cases) EXPECT_EQ(thresholdText(c.value, c.unit), c.text) << c.value;
}

// One target goes through its switches in sequence, so each expectation depends on the setters
// above it and the order must be kept.
TEST(TargetEditorContent, FollowsSwitchesAndStyle) {
    auto t = target();
    EXPECT_EQ(TapHoldOptionsContent::of(*t).kind, TapHoldOptionsContent::Kind::notEnabled);
    EXPECT_EQ(multiActionsContent(*t), MultiActionsContent::notEnabled);

    // Switching tap/hold on starts with the chord style, its timeout switch off and 1000 ms.
    t->setIsTapHoldEnabled(true);
    EXPECT_EQ(TapHoldOptionsContent::of(*t),
              (TapHoldOptionsContent{TapHoldOptionsContent::Kind::chord, false, 1000.0}));
    t->setIs_alone_timeout_enabled(true);
    // This threshold belongs to the duration style. The chord content just below still shows 1000,
    // and 1e20 appears only once the style changes, while the timeout switch set above stays with
    // chord.
    t->setTo_if_held_down_threshold_milliseconds(1e20);
    EXPECT_EQ(TapHoldOptionsContent::of(*t), (TapHoldOptionsContent{TapHoldOptionsContent::Kind::chord, true, 1000.0}));
    // The other style keeps its own switch and value.
    t->setTapHoldType(TapHoldType::duration);
    EXPECT_EQ(TapHoldOptionsContent::of(*t),
              (TapHoldOptionsContent{TapHoldOptionsContent::Kind::duration, false, 1e20}));

    // Multi-tap: steps under duration or with tap/hold off, repeat only under chord.
    t->setIsMultiTapHoldEnabled(true);
    EXPECT_EQ(multiActionsContent(*t), MultiActionsContent::steps);
    t->setTapHoldType(TapHoldType::chord);
    EXPECT_EQ(multiActionsContent(*t), MultiActionsContent::repeatOnly);
    // The chord style is still stored but no longer counts once tap/hold is off, so the steps come
    // back, this time without their hold half.
    t->setIsTapHoldEnabled(false);
    EXPECT_EQ(multiActionsContent(*t), MultiActionsContent::steps);
    EXPECT_FALSE(stepsShowHold(*t));
}

// The destination is a gap counted in the list before anything is taken out. Moving offset 0 to 2
// puts the 1 ahead of the 3, which gives 2, 1, 3, 4. Several items keep their order: offsets 0 and
// 2 moved to 4 leave 2, 4 and append 1, 3.
TEST(MovedOffsets, ListMoveRule) {
    struct Case {
        // Offsets that do not exist are ignored, as {9} shows.
        std::set<std::size_t> sources;
        // The list's size means after the last item, and anything larger, such as 99, is treated
        // the same way.
        std::size_t destination;
        std::vector<int> result;
    };
    const std::vector<int> list{1, 2, 3, 4};
    const Case cases[] = {
        {{3}, 0, {4, 1, 2, 3}}, // last to the top
        {{0}, 4, {2, 3, 4, 1}}, // first to the end
        {{0}, 2, {2, 1, 3, 4}}, // before the element that stood at 2
        {{1}, 1, {1, 2, 3, 4}}, // onto itself
        {{1}, 2, {1, 2, 3, 4}}, // just below itself
        {{0, 2}, 4, {2, 4, 1, 3}}, {{1, 3}, 0, {2, 4, 1, 3}}, {{9}, 0, {1, 2, 3, 4}}, // nothing there
        {{0}, 99, {2, 3, 4, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(movedOffsets(list, c.sources, c.destination), c.result);
}

// Each test gets a fresh collection and recorder. The step functions are never handed the
// recorder, yet it sees their undo steps, so tests clear it after their setup to count only the
// action they examine.
class StepsTest : public ::testing::Test {
protected:
    std::shared_ptr<MultiTapHoldCollection> steps = std::make_shared<MultiTapHoldCollection>();
    StepRecorder undo;

    // The elements of a braced list are evaluated from left to right, so the vector has the same
    // order as the collection.
    std::vector<std::shared_ptr<ToDetail_multi>> three() { return {addStep(*steps), addStep(*steps), addStep(*steps)}; }
};

// Steps are compared as shared pointers, so a move or an undo has to keep the very same objects
// and not equal copies.
TEST_F(StepsTest, AddMoveDeleteKeepIdentityAndOrder) {
    const auto s = three();
    EXPECT_EQ(steps->collection(), (MultiTapHoldCollection::Steps{s[0], s[1], s[2]}));
    EXPECT_FALSE(s[0]->isCustomized_tap());
    // A step that has nothing assigned still carries the default macro identifier, so the field is
    // not blank.
    EXPECT_EQ(s[0]->macro_id_tap(), defaultMacroIdentifier());

    moveSteps(*steps, {2}, 0); // the last row dragged to the top
    EXPECT_EQ(steps->collection(), (MultiTapHoldCollection::Steps{s[2], s[0], s[1]}));
    // The list of ids has to follow every reorder of the steps themselves.
    EXPECT_EQ(steps->idsInOrderCollection(), (std::vector<CustomUUID>{{s[2]->id()}, {s[0]->id()}, {s[1]->id()}}));

    // A null target means there is no step to go in front of, so the step goes to the end.
    EXPECT_TRUE(moveStep(*steps, s[2]->id(), nullptr)); // back to the end, by id
    EXPECT_EQ(steps->collection(), (MultiTapHoldCollection::Steps{s[0], s[1], s[2]}));

    undo.clear();
    EXPECT_TRUE(deleteStep(*steps, s[1]->id())); // the middle one
    EXPECT_EQ(steps->collection(), (MultiTapHoldCollection::Steps{s[0], s[2]}));
    // An id that is no longer in the collection gives false and records nothing. That is why the
    // count below is still 1 after two more calls.
    EXPECT_FALSE(deleteStep(*steps, s[1]->id())); // already gone: nothing, no step
    EXPECT_FALSE(moveStep(*steps, s[1]->id(), nullptr));
    ASSERT_EQ(undo.count(), 1u);
    // Undo puts the deleted step back in the middle, where it stood, and not at the end.
    undo.last().undo();
    EXPECT_EQ(steps->collection(), (MultiTapHoldCollection::Steps{s[0], s[1], s[2]}));
}

TEST_F(StepsTest, ResetTouchesOneHalf) {
    auto step = addStep(*steps);
    step->applyTap(CustomizeKey_to(TK(TK::LetterKeys::a), "A", false));
    step->applyHold(CustomizeKey_to(TK(TK::LetterKeys::b), "B", false));
    // Set on the hold half so that the tap reset further down can be shown to leave it alone.
    step->withModifier_hold()->setIsWithShift(true);
    auto macro = std::make_shared<Macro>("m", std::nullopt, ToDetail_macroCollection::make({}));
    // The macro goes over the key "A" applied earlier, so this tap half has a macro for the reset
    // to clear and for Undo to bring back.
    step->applyTap(*macro);

    // Both directions are tried on fresh steps: resetting tap leaves "B" on hold, and resetting
    // hold leaves "A" on tap. The half that was reset shows "none".
    for (TapOrHold half : {TapOrHold::tap, TapOrHold::hold}) {
        auto other = addStep(*steps);
        other->applyTap(CustomizeKey_to(TK(TK::LetterKeys::a), "A", false));
        other->applyHold(CustomizeKey_to(TK(TK::LetterKeys::b), "B", false));
        resetStepHalf(*other, half);
        const bool tap = half == TapOrHold::tap;
        EXPECT_EQ(other->isCustomized_tap(), !tap);
        EXPECT_EQ(other->isCustomized_hold(), tap);
        EXPECT_EQ(other->outputAndDisplay_tap()->display(), tap ? "none" : "A");
        EXPECT_EQ(other->outputAndDisplay_hold()->display(), tap ? "B" : "none");
    }

    // Everything above has recorded steps of its own, so the recorder is emptied before the one
    // reset that is counted.
    undo.clear();
    resetStepHalf(*step, TapOrHold::tap);
    EXPECT_FALSE(step->isCustomized_tap());
    EXPECT_FALSE(step->isMacro_tap());
    EXPECT_EQ(step->macro_id_tap(), defaultMacroIdentifier());
    EXPECT_TRUE(step->isCustomized_hold());
    EXPECT_TRUE(step->withModifier_hold()->isWithShift());
    EXPECT_EQ(step->outputAndDisplay_hold()->display(), "B");
    // The reset changes several fields but must count as one step, so that a single Undo restores
    // the macro switch together with its identifier.
    ASSERT_EQ(undo.count(), 1u);
    EXPECT_EQ(undo.last().name, "Reset Custom");
    undo.last().undo();
    EXPECT_TRUE(step->isMacro_tap());
    EXPECT_EQ(step->macro_id_tap(), macro->macroIdentifier());
}

// A half with nothing of its own is left alone: no undo step that changes nothing. A modifier
// alone is something of its own.
TEST_F(StepsTest, ResetOfAHalfAtDefaultsMakesNoStep) {
    auto step = addStep(*steps);
    // Only the tap half gets something of its own; the hold half stays at its defaults.
    step->withModifier_tap()->setIsWithShift(true);
    undo.clear();
    // The result says whether anything changed, in agreement with the undo count.
    EXPECT_FALSE(resetStepHalf(*step, TapOrHold::hold));
    EXPECT_EQ(undo.count(), 0u);
    EXPECT_TRUE(resetStepHalf(*step, TapOrHold::tap));
    EXPECT_FALSE(step->withModifier_tap()->isWithShift());
    EXPECT_EQ(undo.count(), 1u);
    // The first reset has brought this half to its defaults, so a second one finds nothing to do
    // and the count stays at 1.
    EXPECT_FALSE(resetStepHalf(*step, TapOrHold::tap));
    EXPECT_EQ(undo.count(), 1u);
}

TEST(StepKeycapPlan, LegendsPerHalfAndLayer) {
    const auto macros = test::macros();
    auto step = std::make_shared<ToDetail_multi>();
    // The 65 is the B in the size formulas further down.
    const KeyMetrics metrics{1.0, 65.0};

    // Not customized: white caption, square face tinted by the layer being edited.
    auto plan = stepKeycapPlan(*step, TapOrHold::hold, metrics, Layer::layer2, *macros, false);
    ASSERT_EQ(plan.legends.size(), 1u);
    EXPECT_EQ(plan.legends[0].parts[0].text, "Drop here");
    EXPECT_EQ(plan.legends[0].parts[0].color, KeycapColor::white);
    EXPECT_EQ(plan.shape, KeyShape::square);
    EXPECT_TRUE(plan.isSelected);
    // Green is the tint of layer2, the layer passed in; the step has no key yet that could bring a
    // colour of its own.
    EXPECT_EQ(plan.hilightColor, KeycapColor::green);
    EXPECT_TRUE(plan.showsMarker);

    // A layer3 key is purple on every layer; a plain key takes the tint of the layer on show.
    struct Case {
        // layer0 stands for a plain key here, which leaves the colour to the layer on show.
        Layer layerKey;
        Layer shown;
        KeycapColor colour;
    };
    for (const Case& c : {Case{Layer::layer3, Layer::layer0, KeycapColor::purple},
                          Case{Layer::layer3, Layer::layer5, KeycapColor::purple},
                          Case{Layer::layer0, Layer::layer0, KeycapColor::white},
                          Case{Layer::layer0, Layer::layer1, KeycapColor::orange}}) {
        // The same step is used again each time, the new key replacing the last, so the plan must
        // be made anew after each change.
        step->applyTap(CustomizeKey_to(TK(TK::LetterKeys::a), "A", false, c.layerKey));
        plan = stepKeycapPlan(*step, TapOrHold::tap, metrics, c.shown, *macros, true);
        ASSERT_EQ(plan.legends.size(), 1u);
        // The key's own legend is the last part, because modifiers come ahead of it.
        EXPECT_EQ(plan.legends[0].parts.back().color, c.colour);
        // Follows the last argument, which is true in this call.
        EXPECT_TRUE(plan.indicator);
    }

    // Sizes 50·B/190 (tap) and 120·B/190 (hold); modifiers come first.
    step->applyHold(CustomizeKey_to(TK(TK::LetterKeys::b), "B", false));
    step->withModifier_hold()->setIsWithModifier(true);
    step->withModifier_hold()->setIsWithCommand(true);
    plan = stepKeycapPlan(*step, TapOrHold::hold, metrics, Layer::layer0, *macros, false);
    // The two modifier setters add one part between them, ahead of the letter, which makes two.
    ASSERT_EQ(plan.legends[0].parts.size(), 2u);
    EXPECT_EQ(plan.legends[0].parts[0].kind, LegendPart::Kind::modifiers);
    // 120 · 65 / 190 = 41.05.
    EXPECT_NEAR(plan.legends[0].parts[1].size, 41.05, 0.01);
    plan = stepKeycapPlan(*step, TapOrHold::tap, metrics, Layer::layer0, *macros, false);
    // 50 · 65 / 190 = 17.11, for the tap half of the same step.
    EXPECT_NEAR(plan.legends[0].parts.back().size, 17.11, 0.01);

    // A macro that is gone reads "Missing Macro".
    step->setIsMacro_tap(true);
    // The id matches none of the macros passed in. The legend then shows the message and does not
    // fall back to the key "A" that was applied before.
    step->setMacro_id_tap("2C1A5B0E-0000-4000-8000-000000000000");
    plan = stepKeycapPlan(*step, TapOrHold::tap, metrics, Layer::layer0, *macros, false);
    EXPECT_EQ(plan.legends[0].parts[0].text, "Missing Macro");
}

// The board of the rule tests: key `a` of the main device, slots condition0 and condition2 on.
struct RemapBoard {
    // Must be declared before the configuration, whose initializer uses it; members are
    // initialized in the order of declaration.
    std::shared_ptr<KeyboardKey> a = makeKey(FK(FK::LetterKeys::a));
    std::shared_ptr<Configuration> config = threeDevices("Work", {a}, {}, {}, {}, {});
    // Always in slot condition0, which is on. The layer is layer1 unless the caller names another.
    const std::shared_ptr<ToDetail>& target(Layer layer = Layer::layer1) {
        return a->toDetail(SpecificCondition::condition0, layer);
    }
};

// The expected text comes from calling the generator directly with the same key, layer and slot.
// The switch must store exactly that, so the test holds no JSON of its own to keep up to date.
TEST(UserJSONSwitch, PlainTapGivesTheGeneratorsText) {
    RemapBoard board;
    auto& t = *board.target();
    setTap(t, TK(TK::LetterKeys::x));
    const auto& keymap = *board.config->keymap();
    const auto expected =
        keyManipulators(*board.a->fromDetail(), t, Layer::layer1, SpecificCondition::condition0,
                        *board.config->conditionDetailCollection()->conditionDetail(SpecificCondition::condition0),
                        *keymap.main()->sectionDetail()->deviceDetail(), keymap.keycodeRegion(),
                        *board.config->macroCollection(), false);
    // The optional is dereferenced below, so an empty one has to stop the test here.
    ASSERT_TRUE(expected);

    t.setError(true); // a key an export stopped at, mended since
    t.setUserJSONEContent("[{\"hand\": \"written\"}]");
    // Created after the setup, so that only the switch itself is recorded.
    StepRecorder undo;
    EXPECT_EQ(setUserCustomJSON(*board.config, *board.a, t, Layer::layer1, SpecificCondition::condition0, true),
              UserJSONOutcome::generated);
    EXPECT_EQ(t.userJSONEContent(), *expected);
    EXPECT_TRUE(t.isUserCustomJSONEnabled());
    EXPECT_FALSE(t.error());

    // One step: Undo brings the hand-written text and the switch back.
    ASSERT_EQ(undo.count(), 1u);
    EXPECT_EQ(undo.last().name, kUserJSONStep);
    // Text, switch and error mark go back together, which includes the mark that the successful
    // run had cleared.
    undo.last().undo();
    EXPECT_EQ(t.userJSONEContent(), "[{\"hand\": \"written\"}]");
    EXPECT_FALSE(t.isUserCustomJSONEnabled());
    EXPECT_TRUE(t.error());
}

// One target is taken through the outcomes in turn. Later parts use the tap and the state left by
// earlier ones, so their order matters.
TEST(UserJSONSwitch, NothingToExportMissingMacroOffAndStrayKey) {
    RemapBoard board;
    auto& t = *board.target();
    // No tap is set yet, so there is nothing to generate and a message takes the place of the
    // JSON.
    EXPECT_EQ(setUserCustomJSON(*board.config, *board.a, t, Layer::layer1, SpecificCondition::condition0, true),
              UserJSONOutcome::nothing);
    EXPECT_EQ(t.userJSONEContent(), "there is no Valid Customization");

    // A customised key in a slot that is switched off.
    setTap(t, TK(TK::LetterKeys::x));
    // This is a separate target in slot condition5. The tap set in the slot that is on does not
    // count for it, and its own tap gives nothing while its slot is off.
    auto& off = *board.a->toDetail(SpecificCondition::condition5, Layer::layer0);
    setTap(off, TK(TK::LetterKeys::x));
    EXPECT_EQ(setUserCustomJSON(*board.config, *board.a, off, Layer::layer0, SpecificCondition::condition5, true),
              UserJSONOutcome::nothing);
    EXPECT_EQ(off.userJSONEContent(), "there is no Valid Customization");

    // Switching off keeps the text.
    t.setUserJSONEContent("edited");
    EXPECT_EQ(setUserCustomJSON(*board.config, *board.a, t, Layer::layer1, SpecificCondition::condition0, false),
              UserJSONOutcome::kept);
    EXPECT_EQ(t.userJSONEContent(), "edited");
    EXPECT_FALSE(t.isUserCustomJSONEnabled());

    // A user macro deleted since: the message, and the key marked.
    t.setIsMacro_tap(true);
    t.setMacro_id_tap("2C1A5B0E-0000-4000-8000-000000000000");
    EXPECT_EQ(setUserCustomJSON(*board.config, *board.a, t, Layer::layer1, SpecificCondition::condition0, true),
              UserJSONOutcome::failed);
    // The stored text is the preview prefix followed by the name of the error.
    EXPECT_EQ(t.userJSONEContent(), std::string(kPreviewErrorPrefix) + "invalidMacroInMacroCollection");
    // The same mark that a successful run clears in the test above.
    EXPECT_TRUE(t.error());

    // A key that no device holds: the switch flips, the text stays.
    auto stray = makeKey(FK(FK::LetterKeys::z));
    auto& strayTarget = *stray->toDetail(SpecificCondition::condition0, Layer::layer0);
    setTap(strayTarget, TK(TK::LetterKeys::x));
    // The outcome is the same as for switching off: in both cases the text is left as it was.
    EXPECT_EQ(setUserCustomJSON(*board.config, *stray, strayTarget, Layer::layer0, SpecificCondition::condition0, true),
              UserJSONOutcome::kept);
    // The text of a target to which nothing has been written.
    EXPECT_EQ(strayTarget.userJSONEContent(), "none");
    EXPECT_TRUE(strayTarget.isUserCustomJSONEnabled());
}

} // namespace
} // namespace kq
