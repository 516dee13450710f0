// The combo tab's Qt-free rules: the fan behind a combo's face, the sorted and stored orders of
// the list, the drag move, the count label's place, and the combo's "Custom JSON" switch.

#include <gtest/gtest.h>

#include <cmath>

#include "../../export/DocumentFixture.h"
#include "../../model/NoticeRecorder.h"
#include "export/ComboManipulators.h"
#include "export/JSONExporter.h"
#include "model/actions/CustomizeKey.h"
#include "views/combos/core/ComboFacePlan.h"
#include "views/combos/core/ComboListRules.h"
#include "views/sidebar/core/ComboUserJSON.h"

namespace kq {
namespace {

using namespace kq::test;
using TK = ToKeycode;

TEST(ComboFan, CapsPerKeyCount) {
    struct Case {
        std::size_t keys;
        std::size_t visible;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{3, 2}}) {
        SCOPED_TRACE(c.keys);
        const auto fan = comboFan(c.keys);
        EXPECT_EQ(fan.size(), c.keys);
        EXPECT_EQ(visibleFanCaps(c.keys), c.visible);
        // Drawn farthest first, so cap 0 lies last, right under the face, and matches it.
        if (!fan.empty()) {
            EXPECT_EQ(fan.back().index, 0u);
            EXPECT_DOUBLE_EQ(fan.back().opacity, 1.0);
            EXPECT_DOUBLE_EQ(fan.back().rotationDegrees, 0.0);
            EXPECT_DOUBLE_EQ(fan.back().scale, 1.0);
        }
    }
    // Three keys: two turned caps, 20° and 10° clockwise, fading and shrinking outwards.
    const auto fan = comboFan(3);
    EXPECT_EQ(fan[0].index, 2u);
    EXPECT_DOUBLE_EQ(fan[0].rotationDegrees, 20.0);
    EXPECT_NEAR(fan[0].opacity, 0.3679, 1e-4);
    EXPECT_DOUBLE_EQ(fan[0].scale, 0.98);
    EXPECT_EQ(fan[1].index, 1u);
    EXPECT_DOUBLE_EQ(fan[1].rotationDegrees, 10.0);
    EXPECT_NEAR(fan[1].opacity, 0.6065, 1e-4);
    EXPECT_DOUBLE_EQ(fan[1].scale, 0.99);
}

TEST(ComboListOrder, SortedDisplayKeepsTheStoreAndStoredOrderShowsItAsIs) {
    Desk desk;
    auto A = desk.combo({desk.a, desk.s, desk.d}, Layer::layer0, 1);
    auto B = desk.combo({desk.f}, Layer::layer0, 2);
    auto C = desk.combo({desk.g, desk.h, desk.j}, Layer::layer0, 3);
    auto D = desk.combo({desk.k, desk.a}, Layer::layer0, 4);
    const auto& list = desk.config->comboCollection()->comboArray(SpecificCondition::condition0, Layer::layer0);
    const ComboArray::Combos stored{A, B, C, D};

    EXPECT_EQ(displayedCombos(list->array(), true), (ComboArray::Combos{A, C, D, B}));
    EXPECT_EQ(list->array(), stored);
    EXPECT_EQ(displayedCombos(list->array(), false), stored);
    EXPECT_TRUE(displayedCombos({}, true).empty());
}

TEST(ComboListOrder, MoveInsertsBeforeTheElementThatStoodThere) {
    struct Case {
        std::set<std::size_t> offsets;
        std::size_t destination;
        std::string result;
    };
    const std::vector<char> abcd{'A', 'B', 'C', 'D'};
    for (const Case& c :
         {Case{{0}, 3, "BCAD"}, Case{{3}, 0, "DABC"}, Case{{0}, 4, "BCDA"}, Case{{1}, 1, "ABCD"}, Case{{1}, 2, "ABCD"},
          Case{{0, 2}, 4, "BDAC"}, Case{{1, 3}, 0, "BDAC"}, Case{{9}, 1, "ABCD"}, Case{{0}, 99, "BCDA"}}) {
        const auto moved = movedElements(abcd, c.offsets, c.destination);
        EXPECT_EQ(std::string(moved.begin(), moved.end()), c.result) << c.destination;
    }
}

TEST(ComboListOrder, CountLabelSitsHalfAKeytopFromTheCentre) {
    const auto at65 = comboCountLabelOffset(65.0);
    EXPECT_NEAR(at65.x, 28.9079, 1e-4);
    EXPECT_NEAR(at65.y, 28.0526, 1e-4);
    const auto at100 = comboCountLabelOffset(100.0);
    EXPECT_GT(at100.x, at65.x);
    EXPECT_NEAR(kComboListWidth, 124.8684, 1e-4);
}

TEST(ComboFacePlan, LabelsTintsBadgeAndMarker) {
    const auto macros = test::macros();
    Combo combo(std::make_shared<ToDetail>());
    auto& t = *combo.toDetail();

    // Nothing customised: "drop here" in grey, on any layer; unselected faces have no glow.
    auto plan = comboFacePlan(combo, Layer::layer2, macros.get(), false);
    ASSERT_EQ(plan.legends.size(), 1u);
    EXPECT_EQ(plan.legends[0].parts[0].text, "drop here");
    EXPECT_EQ(plan.legends[0].parts[0].color, KeycapColor::gray);
    EXPECT_FALSE(plan.isSelected);
    EXPECT_EQ(plan.metrics.baseSizeX, 65.0);

    // Only the hold half customised: "drop here" above, the half-transparent hold label in a place
    // of its own below it (never drawn over each other), as large as that place holds.
    t.setIsTapHoldEnabled(true);
    t.applyHold(CustomizeKey_to(TK(TK::LetterKeys::b), "B", false));
    plan = comboFacePlan(combo, Layer::layer0, macros.get(), true);
    ASSERT_EQ(plan.legends.size(), 2u);
    const LegendItem& hold = plan.legends[0];
    const LegendItem& dropHere = plan.legends[1];
    EXPECT_DOUBLE_EQ(hold.opacity, 0.5);
    EXPECT_EQ(dropHere.parts[0].text, "drop here");
    ASSERT_TRUE(hold.place && dropHere.place);
    EXPECT_LE(dropHere.place->bottom(), hold.place->top());
    EXPECT_LE(dropHere.parts[0].size * kLegendLineHeight, dropHere.place->height + 1e-9);
    EXPECT_NEAR(hold.parts[0].size * kLegendLineHeight, hold.place->height, 1e-9);
    EXPECT_LT(hold.parts[0].size, 41.06);
    // Tap/hold off hides the hold label again.
    t.setIsTapHoldEnabled(false);
    EXPECT_EQ(comboFacePlan(combo, Layer::layer0, macros.get(), true).legends.size(), 1u);

    // The tap tint: the output's own layer, else the edited layer's colour.
    struct Case {
        Layer layerKey;
        Layer shown;
        KeycapColor colour;
    };
    for (const Case& c : {Case{Layer::layer3, Layer::layer0, KeycapColor::purple},
                          Case{Layer::layer3, Layer::layer6, KeycapColor::purple},
                          Case{Layer::layer0, Layer::layer0, KeycapColor::white},
                          Case{Layer::layer0, Layer::layer1, KeycapColor::orange}}) {
        t.applyTap(CustomizeKey_to(TK(TK::LetterKeys::a), "A", false, c.layerKey));
        plan = comboFacePlan(combo, c.shown, macros.get(), true);
        ASSERT_EQ(plan.legends.size(), 1u);
        EXPECT_EQ(plan.legends[0].color, c.colour);
        EXPECT_NEAR(plan.legends[0].parts.back().size, 17.11, 0.01);
        EXPECT_EQ(plan.hilightColor, layerTableColor(c.shown));
    }

    // Error and recording: the red badge and the marker.
    t.setError(true);
    combo.setIndicator(true);
    plan = comboFacePlan(combo, Layer::layer0, macros.get(), true);
    EXPECT_TRUE(plan.caution);
    EXPECT_EQ(plan.cautionColor, KeycapColor::red);
    EXPECT_TRUE(plan.indicator);

    // A macro that is gone reads "Missing Macro".
    t.setIsMacro_tap(true);
    t.setMacro_id_tap("2C1A5B0E-0000-4000-8000-000000000000");
    plan = comboFacePlan(combo, Layer::layer0, macros.get(), true);
    EXPECT_EQ(plan.legends.back().parts[0].text, "Missing Macro");
}

// Key `a`, `s` of the main device; combos on layer1 of condition0 (on) and condition5 (off).
TEST(ComboUserJSON, OutcomesOfTheSwitch) {
    Desk desk;
    auto combo = desk.combo({desk.a, desk.s}, Layer::layer1, 1);
    auto& t = *combo->toDetail();

    // Nothing customised: the message, and the switch stays on.
    EXPECT_EQ(setComboCustomJSON(*desk.config, *combo, Layer::layer1, SpecificCondition::condition0, true),
              UserJSONOutcome::nothing);
    EXPECT_EQ(t.userJSONEContent(), "there is no Valid Customization");
    EXPECT_TRUE(t.isUserCustomJSONEnabled());

    // A customised tap: the generator's own text, not the stored one, as one undo step.
    setTap(t, TK(TK::LetterKeys::x));
    const auto expected = comboUserJSONPreview(*desk.config, *combo, Layer::layer1, SpecificCondition::condition0);
    ASSERT_NE(expected.find("\"simultaneous\""), std::string::npos);
    t.setUserJSONEContent("[{\"hand\": \"written\"}]");
    t.setIsUserCustomJSONEnabled(false);
    StepRecorder undo;
    EXPECT_EQ(setComboCustomJSON(*desk.config, *combo, Layer::layer1, SpecificCondition::condition0, true),
              UserJSONOutcome::generated);
    EXPECT_EQ(t.userJSONEContent(), expected);
    ASSERT_EQ(undo.count(), 1u);
    undo.last().undo();
    EXPECT_EQ(t.userJSONEContent(), "[{\"hand\": \"written\"}]");
    EXPECT_FALSE(t.isUserCustomJSONEnabled());

    // Off keeps the text.
    t.setUserJSONEContent("edited");
    EXPECT_EQ(setComboCustomJSON(*desk.config, *combo, Layer::layer1, SpecificCondition::condition0, false),
              UserJSONOutcome::kept);
    EXPECT_EQ(t.userJSONEContent(), "edited");

    // A slot that is switched off has nothing to export.
    auto offCombo = desk.combo({desk.a, desk.s}, Layer::layer1, 2, SpecificCondition::condition5);
    setTap(*offCombo->toDetail(), TK(TK::LetterKeys::x));
    EXPECT_EQ(setComboCustomJSON(*desk.config, *offCombo, Layer::layer1, SpecificCondition::condition5, true),
              UserJSONOutcome::nothing);

    // A key id that no enabled key has: the error message naming the case; the switch stays on.
    auto stray = desk.combo({desk.a, desk.keypad}, Layer::layer1, 3);
    setTap(*stray->toDetail(), TK(TK::LetterKeys::x));
    EXPECT_EQ(setComboCustomJSON(*desk.config, *stray, Layer::layer1, SpecificCondition::condition0, true),
              UserJSONOutcome::failed);
    EXPECT_EQ(stray->toDetail()->userJSONEContent(), std::string(kPreviewErrorPrefix) + "invalidIDinKeymap");
    EXPECT_TRUE(stray->toDetail()->isUserCustomJSONEnabled());
}

} // namespace
} // namespace kq
