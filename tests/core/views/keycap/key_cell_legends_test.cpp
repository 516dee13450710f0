// The keycap of a key cell per tab: which legends, where, how large, in which colour and opacity.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "../../model/document/LayoutFixtures.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/WithModifier.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "views/keycap/core/KeyCellLegends.h"

namespace kq {
namespace {

const char* colorName(KeycapColor c) {
    switch (c) {
    case KeycapColor::primary: return "primary";
    case KeycapColor::white: return "white";
    case KeycapColor::gray: return "gray";
    case KeycapColor::red: return "red";
    case KeycapColor::yellow: return "yellow";
    case KeycapColor::orange: return "orange";
    case KeycapColor::green: return "green";
    case KeycapColor::purple: return "purple";
    case KeycapColor::blue: return "blue";
    case KeycapColor::cyan: return "cyan";
    case KeycapColor::indigo: return "indigo";
    }
    return "?";
}

const char* alignName(Alignment a) {
    switch (a) {
    case Alignment::center: return "C";
    case Alignment::topLeading: return "TL";
    case Alignment::top: return "T";
    case Alignment::topTrailing: return "TR";
    case Alignment::leading: return "L";
    case Alignment::trailing: return "R";
    case Alignment::bottomLeading: return "BL";
    case Alignment::bottom: return "B";
    case Alignment::bottomTrailing: return "BR";
    }
    return "?";
}

std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// One line per plan: items separated by " ; ", each "align[@opacity][+padding]: parts", each part
// "'text' colour size", "<symbol> colour size" or "[modifiers] colour size".
std::string describe(const KeycapPlan& plan) {
    std::string out;
    for (const LegendItem& item : plan.legends) {
        if (!out.empty()) out += " ; ";
        out += alignName(item.alignment);
        if (item.opacity != 1.0) out += "@" + number(item.opacity);
        if (item.padding != 0.0) out += "+" + number(item.padding);
        out += ":";
        for (const LegendPart& part : item.parts) {
            out += " ";
            switch (part.kind) {
            case LegendPart::Kind::text: out += "'" + part.text + "'"; break;
            case LegendPart::Kind::symbol: out += "<" + part.text + ">"; break;
            case LegendPart::Kind::modifiers: {
                out += "[";
                for (const auto& line : modifierLines(part.modifiers))
                    for (auto name : line) out += std::string(name) + " ";
                out.back() = ']';
                break;
            }
            }
            out += " " + std::string(colorName(part.color == KeycapColor::primary ? item.color : part.color));
            out += " " + number(part.size);
        }
    }
    if (plan.showsMarker) out += plan.indicator ? " | marker on" : " | marker";
    if (plan.caution) out += std::string(" | caution ") + colorName(plan.cautionColor);
    return out;
}

std::shared_ptr<OutputAndDisplay> outputOf(const std::string& display, Layer layerKey = Layer::layer0) {
    return std::make_shared<OutputAndDisplay>(ToKeycode::LetterKeys::a, display, false, layerKey);
}

std::shared_ptr<WithModifier> modifiersOf(bool command = false, bool shift = false) {
    auto w = std::make_shared<WithModifier>();
    w->setIsWithModifier(command || shift);
    w->setIsWithCommand(command);
    w->setIsWithShift(shift);
    return w;
}

struct Fixture {
    std::shared_ptr<KeyboardKey> key = test::key(FromKeycode(LetterKeys::q));
    std::shared_ptr<MacroCollection> macros = MacroCollection::make();
    ToDetail& at(SpecificCondition c, Layer l) { return *key->toDetail(c, l); }
};

struct LegendCase {
    const char* name;
    SelectedTab tab;
    SpecificCondition condition;
    Layer layer;
    double keySize;
    std::function<void(Fixture&)> setup;
    const char* expected;
};

using C = SpecificCondition;
using L = Layer;
using T = SelectedTab;

void cmdA(Fixture& f, C c, L l) { f.at(c, l).applyTap(*outputOf("A"), *modifiersOf(true)); }

const LegendCase kCases[] = {
    {"macro tab is bare even when remapped", T::macro, C::condition0, L::layer0, 65,
     [](Fixture& f) { cmdA(f, C::condition0, L::layer0); }, ""},
    {"device edit: own name white, any layer", T::deviceEdit, C::condition3, L::layer5, 65,
     [](Fixture& f) { cmdA(f, C::condition3, L::layer5); }, "C: 'Q' white 17.11 | marker"},
    {"device edit: marker follows the key's indicator", T::deviceEdit, C::condition0, L::layer0, 65,
     [](Fixture& f) { f.key->setIndicator(true); }, "C: 'Q' white 17.11 | marker on"},
    {"untouched key on base: own name white", T::remap, C::condition0, L::layer0, 65, [](Fixture&) {},
     "C: 'Q' white 17.11 | marker"},
    {"untouched key on layer 3: blank", T::remap, C::condition0, L::layer3, 65, [](Fixture&) {}, " | marker"},
    {"cmd+A on base: modifiers and label white, grey corner source", T::remap, C::condition0, L::layer0, 65,
     [](Fixture& f) { cmdA(f, C::condition0, L::layer0); },
     "C: [command] white 17.11 'A' white 17.11 ; BR: 'Q' gray 8.55 | marker"},
    {"cmd+A on layer 2: green, no corner", T::remap, C::condition0, L::layer2, 65,
     [](Fixture& f) { cmdA(f, C::condition0, L::layer2); }, "C: [command] green 17.11 'A' green 17.11 | marker"},
    {"layer-key output tinted purple without modifiers", T::remap, C::condition0, L::layer1, 65,
     [](Fixture& f) { f.at(C::condition0, L::layer1).applyTap(*outputOf("layer3", L::layer3), *modifiersOf(true)); },
     "C: 'layer3' purple 17.11 | marker"},
    {"tap/hold on: hold label large and faded under the tap", T::remap, C::condition0, L::layer0, 65,
     [](Fixture& f) {
         auto& t = f.at(C::condition0, L::layer0);
         t.applyTap(*outputOf("A"), *modifiersOf());
         t.applyHold(*outputOf("ctrl"), *modifiersOf());
         t.setIsTapHoldEnabled(true);
     },
     "C@0.50: 'ctrl' white 41.05 ; C: 'A' white 17.11 ; BR: 'Q' gray 8.55 | marker"},
    {"tap/hold off with only the hold customized: the hold is dormant, the key types itself", T::remap,
     C::condition0, L::layer0, 65,
     [](Fixture& f) { f.at(C::condition0, L::layer0).applyHold(*outputOf("ctrl"), *modifiersOf()); },
     "C: 'Q' white 17.11 | marker"},
    {"tap/hold on with only the hold customized: the hold faded, a tap types the key itself", T::remap,
     C::condition0, L::layer3, 65,
     [](Fixture& f) {
         auto& t = f.at(C::condition0, L::layer3);
         t.applyHold(*outputOf("ctrl"), *modifiersOf());
         t.setIsTapHoldEnabled(true);
     },
     "C@0.50: 'ctrl' purple 41.05 ; C: 'Q' white 17.11 | marker"},
    {"condition fallback faded, modifiers even for a layer key, corner at full", T::remap, C::condition2, L::layer0,
     65,
     [](Fixture& f) {
         auto& d = f.at(C::condition0, L::layer0);
         d.applyTap(*outputOf("layer4", L::layer4), *modifiersOf(false, true));
         d.applyHold(*outputOf("B"), *modifiersOf());
         d.setIsTapHoldEnabled(true);
     },
     "C@0.50: 'B' white 41.05 ; C@0.50: [shift] blue 17.11 'layer4' blue 17.11 ; BR: 'Q' gray 8.55 | marker"},
    {"fallback with only a dormant hold half: left alone", T::remap, C::condition2, L::layer1, 65,
     [](Fixture& f) { f.at(C::condition0, L::layer1).applyHold(*outputOf("B"), *modifiersOf()); }, " | marker"},
    {"fallback with only the hold half and tap/hold on: the hold and the key itself, faded", T::remap,
     C::condition2, L::layer1, 65,
     [](Fixture& f) {
         auto& d = f.at(C::condition0, L::layer1);
         d.applyHold(*outputOf("B"), *modifiersOf());
         d.setIsTapHoldEnabled(true);
     },
     "C@0.50: 'B' orange 41.05 ; C@0.50: 'Q' white 17.11 | marker"},
    {"fallback with nothing customized anywhere: own name on base", T::remap, C::condition2, L::layer0, 65,
     [](Fixture&) {}, "C: 'Q' white 17.11 | marker"},
    {"overview slots: layer 1 top leading orange, layer 4 from the default condition", T::remap, C::condition2,
     L::layer0, 65,
     [](Fixture& f) {
         f.at(C::condition2, L::layer1).applyTap(*outputOf("X"), *modifiersOf(true));
         f.at(C::condition0, L::layer4).applyTap(*outputOf("Y"), *modifiersOf());
         auto& hold = f.at(C::condition2, L::layer8);
         hold.applyHold(*outputOf("H"), *modifiersOf()); // a hold half alone, with tap/hold on
         hold.setIsTapHoldEnabled(true);
         f.at(C::condition2, L::layer5).applyHold(*outputOf("D"), *modifiersOf()); // dormant: not shown
     },
     "TL+1.80: 'X' orange 8.55 ; BR+1.80: 'Y' blue 8.55 ; B+1.80: 'H' indigo 8.55 ; C: 'Q' white 17.11 | marker"},
    {"own name and layer-4 label share the corner side by side", T::remap, C::condition0, L::layer0, 65,
     [](Fixture& f) {
         cmdA(f, C::condition0, L::layer0);
         f.at(C::condition0, L::layer4).applyTap(*outputOf("Y"), *modifiersOf());
     },
     "BR+1.80: 'Y' blue 8.55 'Q' gray 8.55 ; C: [command] white 17.11 'A' white 17.11 | marker"},
    {"overview: a missing tap macro in red at the small size", T::remap, C::condition0, L::layer0, 65,
     [](Fixture& f) { f.at(C::condition0, L::layer6).setIsCustomized_tap(true), f.at(C::condition0, L::layer6).setIsMacro_tap(true); },
     "L+1.80: 'Missing Macro' red 8.55 ; C: 'Q' white 17.11 | marker"},
    {"error badge only in remap", T::remap, C::condition0, L::layer0, 65,
     [](Fixture& f) { f.at(C::condition0, L::layer0).setError(true); }, "C: 'Q' white 17.11 | marker | caution red"},
    {"combo tab: legends only, no overview, marker or badge", T::combo, C::condition0, L::layer0, 65,
     [](Fixture& f) {
         cmdA(f, C::condition0, L::layer0);
         f.at(C::condition0, L::layer0).setError(true);
         f.at(C::condition0, L::layer2).applyTap(*outputOf("Z"), *modifiersOf());
         f.key->setIndicator(true);
     },
     "C: [command] white 17.11 'A' white 17.11 ; BR: 'Q' gray 8.55"},
    {"key size 130 doubles every size and inset", T::remap, C::condition0, L::layer0, 130,
     [](Fixture& f) {
         auto& t = f.at(C::condition0, L::layer0);
         t.applyTap(*outputOf("A"), *modifiersOf());
         t.applyHold(*outputOf("ctrl"), *modifiersOf());
         t.setIsTapHoldEnabled(true);
         f.at(C::condition0, L::layer3).applyTap(*outputOf("W"), *modifiersOf());
     },
     "BL+3.59: 'W' purple 17.11 ; C@0.50: 'ctrl' white 82.11 ; C: 'A' white 34.21 ; BR: 'Q' gray 17.11 | marker"},
    {"absurd key size is clamped for drawing, stored value kept", T::deviceEdit, C::condition0, L::layer0, 1e9,
     [](Fixture&) {}, "C: 'Q' white 67.37 | marker"},
};

class KeyCellLegendsTest : public testing::TestWithParam<LegendCase> {};

TEST_P(KeyCellLegendsTest, PlanMatches) {
    const LegendCase& c = GetParam();
    Fixture f;
    c.setup(f);
    const KeyCellContext context{c.tab, c.condition, c.layer, c.keySize, f.macros.get()};
    const KeycapPlan plan = keyCellPlan(*f.key, context, false);
    EXPECT_EQ(describe(plan), c.expected) << c.name;
    EXPECT_EQ(plan.metrics.baseSizeX, c.keySize); // the stored size travels unclamped
}

INSTANTIATE_TEST_SUITE_P(Tabs, KeyCellLegendsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LegendCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

TEST(KeyCellLegends, MacroNamesUseTheirLayersAndSizes) {
    Fixture f;
    auto macro = std::make_shared<Macro>("Greet", std::nullopt, ToDetail_macroCollection::make({}));
    f.macros->setCollection({macro});
    const std::string id = macro->id().text();
    auto& t = f.at(C::condition0, L::layer2);
    t.setIsCustomized_tap(true);
    t.setIsMacro_tap(true);
    t.setMacro_id_tap(id);
    t.setIsCustomized_hold(true);
    t.setIsMacro_hold(true);
    t.setMacro_id_hold(id);
    t.setIsTapHoldEnabled(true);
    // The current target: the hold macro at the main size, in the edited layer's colour.
    EXPECT_EQ(describe(keyCellPlan(*f.key, {T::remap, C::condition0, L::layer2, 65, f.macros.get()}, false)),
              "C@0.50: 'Greet' green 17.11 ; C: 'Greet' green 17.11 | marker");
    // The default condition's fallback writes the hold macro at the hold size.
    EXPECT_EQ(describe(keyCellPlan(*f.key, {T::remap, C::condition4, L::layer2, 65, f.macros.get()}, false)),
              "C@0.50: 'Greet' green 41.05 ; C@0.50: 'Greet' green 17.11 | marker");
    // On the base layer the overview names the tap macro in layer 2's colour.
    EXPECT_EQ(describe(keyCellPlan(*f.key, {T::remap, C::condition0, L::layer0, 65, f.macros.get()}, false)),
              "TR+1.80: 'Greet' green 8.55 ; C: 'Q' white 17.11 | marker");
}

TEST(KeyCellLegends, HilightAndTargetHalves) {
    EXPECT_EQ(keyCellHilightColor(T::deviceEdit, L::layer3), KeycapColor::white);
    EXPECT_EQ(keyCellHilightColor(T::remap, L::layer0), KeycapColor::white);
    EXPECT_EQ(keyCellHilightColor(T::combo, L::layer7), KeycapColor::cyan);

    ToDetail target;
    const auto plan = [&](TapOrHold half, Layer edited) {
        return describe(targetHalfPlan(target, half, KeyShape::square, {1.0, 65}, edited, nullptr, false));
    };
    EXPECT_EQ(plan(TapOrHold::tap, L::layer0), "C: 'Drop here' white 10.00 | marker");
    target.applyTap(*outputOf("A"), *modifiersOf(true));
    EXPECT_EQ(plan(TapOrHold::tap, L::layer1), "C: [command] orange 17.11 'A' orange 17.11 | marker");
    target.applyHold(*outputOf("A"), *modifiersOf(true));
    EXPECT_EQ(plan(TapOrHold::hold, L::layer0), "C: [command] white 17.11 'A' white 41.05 | marker");
    target.applyHold(*outputOf("layer3", L::layer3), *modifiersOf(true));
    EXPECT_EQ(plan(TapOrHold::hold, L::layer0), "C: 'layer3' purple 41.05 | marker");
    target.setIsMacro_tap(true);
    EXPECT_EQ(plan(TapOrHold::tap, L::layer4), "C: 'Missing Macro' red 17.11 | marker");

    // The yellow triangle: tap/hold on and exactly one half customized, on both keycaps.
    ToDetail pair;
    pair.applyTap(*outputOf("A"), *modifiersOf());
    EXPECT_FALSE(targetHalfCaution(pair));
    pair.setIsTapHoldEnabled(true);
    EXPECT_TRUE(targetHalfCaution(pair));
    EXPECT_EQ(targetHalfPlan(pair, TapOrHold::hold, KeyShape::square, {}, L::layer0, nullptr, false).cautionColor,
              KeycapColor::yellow);
    pair.applyHold(*outputOf("B"), *modifiersOf());
    EXPECT_FALSE(targetHalfCaution(pair));
}

// A key's tap half left unset while its hold half is set (tap/hold on) types the key itself: its
// keycap shows the key's own legend, dimmed, and no triangle. A combo has no key of its own: its tap
// keycap says "Drop here" and both keep the triangle, which explains itself as a tooltip.
TEST(KeyCellLegends, UnsetTapHalfOfAKeyShowsTheKeyItself) {
    const FromDetail ownKey(FromKeycode(LetterKeys::r), "R", false, KeycodeRegion::ANSI);
    ToDetail holdOnly;
    holdOnly.applyHold(*outputOf("shift"), *modifiersOf());
    const auto plan = [&](TapOrHold half, const FromDetail* own) {
        return describe(targetHalfPlan(holdOnly, half, KeyShape::square, {1.0, 65}, L::layer0, nullptr, false, own));
    };
    // Tap/hold off: the hold half is dormant and the tap half is an ordinary empty one.
    EXPECT_EQ(plan(TapOrHold::tap, &ownKey), "C: 'Drop here' white 10.00 | marker");
    holdOnly.setIsTapHoldEnabled(true);
    EXPECT_EQ(plan(TapOrHold::tap, &ownKey), "C@0.45: 'R' white 17.11 | marker");
    EXPECT_EQ(plan(TapOrHold::hold, &ownKey), "C: 'shift' white 41.05 | marker");
    EXPECT_EQ(targetHalfCautionText(holdOnly, &ownKey), "");
    EXPECT_EQ(targetHalfToolTip(holdOnly, TapOrHold::tap, &ownKey),
              "Nothing is set for a tap, so a tap types this key itself; holding it sends the Hold key. Drop a key "
              "here to send another one on a tap.");
    EXPECT_EQ(targetHalfToolTip(holdOnly, TapOrHold::hold, &ownKey), "");
    EXPECT_EQ(targetHalfToolTip(holdOnly, TapOrHold::hold, nullptr), targetHalfCautionText(holdOnly, nullptr));
    EXPECT_EQ(plan(TapOrHold::tap, nullptr), "C: 'Drop here' white 10.00 | marker | caution yellow");
    EXPECT_EQ(plan(TapOrHold::hold, nullptr), "C: 'shift' white 41.05 | marker | caution yellow");
    EXPECT_EQ(targetHalfCautionText(holdOnly, nullptr),
              "Nothing is set for a tap. A combo has no key of its own to type, so it sends its hold key when tapped "
              "too. Drop a key on Tap to give it one.");

    // A symbol legend is drawn as its symbol.
    const FromDetail enter(FromKeycode(FromKeycode::ControlsAndSymbols::return_or_enter), "return", true,
                           KeycodeRegion::ANSI);
    EXPECT_EQ(describe(targetHalfPlan(holdOnly, TapOrHold::tap, KeyShape::square, {1.0, 65}, L::layer0, nullptr,
                                      false, &enter)),
              "C@0.45: <return> white 17.11 | marker");

    ToDetail tapOnly;
    tapOnly.applyTap(*outputOf("A"), *modifiersOf());
    tapOnly.setIsTapHoldEnabled(true);
    EXPECT_TRUE(targetHalfCaution(tapOnly, &ownKey));
    EXPECT_EQ(targetHalfCautionText(tapOnly, &ownKey),
              "Nothing is set for a hold, so this key sends its tap key whether it is tapped or held. Drop a key on "
              "Hold, or switch Tap Hold off.");
    EXPECT_EQ(targetHalfCautionText(tapOnly, nullptr).rfind("Nothing is set for a hold, so this combo sends", 0), 0u);
}

} // namespace
} // namespace kq
