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

// Turns keycap plans into one line of text to compare with expected lines, then checks the
// rectangles the legends are given. A Fixture holds one key and a macro collection; a setup
// changes them, keyCellPlan builds the plan from them, and describe writes the legends in list
// order, followed by the marker and the badge. The later tests compare geometry instead of text,
// first for every combination of needs passed straight to keyCellLegendPlaces, then for plans of
// real keys. A setup has to run before its plan is built, because the plan is not built again
// afterwards.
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
    // The switch has no default label, so a compiler that warns about unhandled enumerators can
    // point at a new colour. This line only serves a value that matches no case.
    return "?";
}

// Leading counts as left and trailing as right, so bottomTrailing becomes BR. The expected lines
// below depend on these codes.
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

// Two decimals set the precision of the expected lines: 10 becomes 10.00, and a shift too small to
// change the second decimal goes unnoticed. snprintf cuts a longer text at the buffer's size
// instead of writing past it.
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
        // The separator goes in front of each item but the first, so the line neither starts nor
        // ends with one.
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
                // Each name leaves a space behind it, and the last of these is overwritten by the
                // bracket: "[command " becomes "[command]". This relies on modifierLines giving at
                // least one name.
                out.back() = ']';
                break;
            }
            }
            // A part coloured primary takes the colour of its item; another colour on the part
            // wins over the item's. This is how a grey 'Q' can stand beside a blue 'Y' in one
            // item.
            out += " " + std::string(colorName(part.color == KeycapColor::primary ? item.color : part.color));
            out += " " + number(part.size);
        }
    }
    // The suffix is added even when there is no legend, so a blank key reads " | marker" with its
    // leading space, while a plan with neither legend, marker nor badge gives an empty string.
    if (plan.showsMarker) out += plan.indicator ? " | marker on" : " | marker";
    if (plan.caution) out += std::string(" | caution ") + colorName(plan.cautionColor);
    return out;
}

// The keycode is the letter a whatever the label says, so the legends are told apart by `display`
// alone. A `layerKey` other than layer0 makes it a layer-key output, which takes that layer's
// colour: "layer3" is purple even on layer 1.
std::shared_ptr<OutputAndDisplay> outputOf(const std::string& display, Layer layerKey = Layer::layer0) {
    return std::make_shared<OutputAndDisplay>(ToKeycode::LetterKeys::a, display, false, layerKey);
}

// The overall switch follows the two flags: called without arguments it yields modifiers that are
// switched off, and the plan then has no bracketed part.
std::shared_ptr<WithModifier> modifiersOf(bool command = false, bool shift = false) {
    auto w = std::make_shared<WithModifier>();
    w->setIsWithModifier(command || shift);
    w->setIsWithCommand(command);
    w->setIsWithShift(shift);
    return w;
}

// One key and its macros, built anew for each case so that no case sees another's changes. `at`
// looks the detail up in the current `key` on each call, so a test that swaps the key has to do it
// before the setup writes to it.
struct Fixture {
    std::shared_ptr<KeyboardKey> key = test::key(FromKeycode(LetterKeys::q));
    std::shared_ptr<MacroCollection> macros = MacroCollection::make();
    ToDetail& at(SpecificCondition c, Layer l) { return *key->toDetail(c, l); }
};

// One row of the table: what to set up, how to look at the key, and the line describe should give.
// `condition` and `layer` are the ones looked at; the setup may write to others, which is how the
// fallback and overview rows work.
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

// Customizes the tap half only. The hold half and the tap/hold switch stay as they were, so a case
// can add them before or after.
void cmdA(Fixture& f, C c, L l) { f.at(c, l).applyTap(*outputOf("A"), *modifiersOf(true)); }

// The legends come in list order: overview slots by rising layer, then hold, tap and corner, so a
// reordering fails here even if nothing moves on the keycap. At key size 65 the usual main size is
// 17.11, and the corner and the overview use half of it, 8.55.
const LegendCase kCases[] = {
    {"macro tab is bare even when remapped", T::macro, C::condition0, L::layer0, 65,
     [](Fixture& f) { cmdA(f, C::condition0, L::layer0); }, ""},
    {"device edit: own name white, any layer", T::deviceEdit, C::condition3, L::layer5, 65,
     [](Fixture& f) { cmdA(f, C::condition3, L::layer5); }, "C: 'Q' white 17.11 | marker"},
    {"device edit: marker follows the key's indicator", T::deviceEdit, C::condition0, L::layer0, 65,
     [](Fixture& f) { f.key->setIndicator(true); }, "C: 'Q' white 17.11 | marker on"},
    {"device edit: a spacer is a gap, not the key it was made from", T::deviceEdit, C::condition0, L::layer0, 65,
     [](Fixture& f) { f.key->setIsSpacer(true); }, " | marker"},
    {"untouched key on base: own name white", T::remap, C::condition0, L::layer0, 65, [](Fixture&) {},
     "C: 'Q' white 17.11 | marker"},
    {"untouched key on layer 3: blank", T::remap, C::condition0, L::layer3, 65, [](Fixture&) {}, " | marker"},
    {"cmd+A on base: modifiers and label white, grey corner source", T::remap, C::condition0, L::layer0, 65,
     [](Fixture& f) { cmdA(f, C::condition0, L::layer0); },
     "C: [command] white 17.11 'A' white 17.11 ; BR: 'Q' gray 8.55 | marker"},
    {"a thin mark as the corner's source is named in a word (small and grey, it is a dot)", T::remap, C::condition0,
     L::layer0, 65,
     [](Fixture& f) {
         // The source is replaced and the tap customized as well: with an untouched tap the key's
         // own name would stand in the middle at full size, and the corner would be empty.
         f.key->setFromDetail(std::make_shared<FromDetail>(FromKeycode(FromKeycode::ControlsAndSymbols::grave_accent),
                                                           KeycodeRegion::ISO));
         cmdA(f, C::condition0, L::layer0);
     },
     "C: [command] white 17.11 'A' white 17.11 ; BR: 'grave' gray 8.55 | marker"},
    {"cmd+A on layer 2: green, no corner", T::remap, C::condition0, L::layer2, 65,
     [](Fixture& f) { cmdA(f, C::condition0, L::layer2); }, "C: [command] green 17.11 'A' green 17.11 | marker"},
    {"layer-key output tinted purple without modifiers", T::remap, C::condition0, L::layer1, 65,
     [](Fixture& f) { f.at(C::condition0, L::layer1).applyTap(*outputOf("layer3", L::layer3), *modifiersOf(true)); },
     "C: 'layer3' purple 17.11 | marker"},
    {"tap/hold on: hold label faded under the tap, each as large as its place holds", T::remap, C::condition0,
     L::layer0, 65,
     [](Fixture& f) {
         // With both halves shown the middle is shared, so the tap drops from 17.11 to 10.73 and
         // the hold gets 7.16, a split of about three to two.
         auto& t = f.at(C::condition0, L::layer0);
         t.applyTap(*outputOf("A"), *modifiersOf());
         t.applyHold(*outputOf("ctrl"), *modifiersOf());
         t.setIsTapHoldEnabled(true);
     },
     "C@0.50: 'ctrl' white 7.16 ; C: 'A' white 10.73 ; BR: 'Q' gray 8.55 | marker"},
    {"tap/hold off with only the hold customized: the hold is dormant, the key types itself", T::remap, C::condition0,
     L::layer0, 65, [](Fixture& f) { f.at(C::condition0, L::layer0).applyHold(*outputOf("ctrl"), *modifiersOf()); },
     "C: 'Q' white 17.11 | marker"},
    {"tap/hold on with only the hold customized: the hold faded, a tap types the key itself", T::remap, C::condition0,
     L::layer3, 65,
     [](Fixture& f) {
         // The hold's usual size is 41.05, as the target keycaps further down show; its place
         // under the key's own name brings it down to 23.02. The hold takes layer 3's purple,
         // while the own name stays white.
         auto& t = f.at(C::condition0, L::layer3);
         t.applyHold(*outputOf("ctrl"), *modifiersOf());
         t.setIsTapHoldEnabled(true);
     },
     "C@0.50: 'ctrl' purple 23.02 ; C: 'Q' white 17.11 | marker"},
    {"condition fallback faded, modifiers even for a layer key, corner at full", T::remap, C::condition2, L::layer0, 65,
     [](Fixture& f) {
         // The writes go to condition0 and the case looks at condition2, which has nothing of its
         // own, so the default condition shows through at half opacity. Only the label shrinks to
         // 10.73 to make way for the hold; the modifiers keep 17.11.
         auto& d = f.at(C::condition0, L::layer0);
         d.applyTap(*outputOf("layer4", L::layer4), *modifiersOf(false, true));
         d.applyHold(*outputOf("B"), *modifiersOf());
         d.setIsTapHoldEnabled(true);
     },
     "C@0.50: 'B' white 7.16 ; C@0.50: [shift] blue 17.11 'layer4' blue 10.73 ; BR: 'Q' gray 8.55 | marker"},
    {"fallback with only a dormant hold half: left alone", T::remap, C::condition2, L::layer1, 65,
     [](Fixture& f) { f.at(C::condition0, L::layer1).applyHold(*outputOf("B"), *modifiersOf()); }, " | marker"},
    {"fallback with only the hold half and tap/hold on: the hold and the key itself, faded", T::remap, C::condition2,
     L::layer1, 65,
     [](Fixture& f) {
         // The same writes as in the row before plus the switch, and that switch alone turns a
         // blank key into two legends.
         auto& d = f.at(C::condition0, L::layer1);
         d.applyHold(*outputOf("B"), *modifiersOf());
         d.setIsTapHoldEnabled(true);
     },
     "C@0.50: 'B' orange 23.02 ; C@0.50: 'Q' white 17.11 | marker"},
    {"fallback with nothing customized anywhere: own name on base", T::remap, C::condition2, L::layer0, 65,
     [](Fixture&) {}, "C: 'Q' white 17.11 | marker"},
    {"overview slots: layer 1 top leading orange, layer 4 from the default condition", T::remap, C::condition2,
     L::layer0, 65,
     [](Fixture& f) {
         // The slot depends on the layer alone: layer 1 goes top left, layer 4 bottom right, layer
         // 8 to the bottom edge. X is set with command, yet the overview writes only its label.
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
         // Layer 4's slot and the corner name are the same spot, so they become two parts of one
         // item. That item takes the overview's position in the list and its inset, ahead of the
         // middle legend.
         cmdA(f, C::condition0, L::layer0);
         f.at(C::condition0, L::layer4).applyTap(*outputOf("Y"), *modifiersOf());
     },
     "BR+1.80: 'Y' blue 8.55 'Q' gray 8.55 ; C: [command] white 17.11 'A' white 17.11 | marker"},
    {"overview: a missing tap macro in red at the small size", T::remap, C::condition0, L::layer0, 65,
     [](Fixture& f) {
         // The tap is marked as a macro but nothing gives it a macro id, so no name is found. Red
         // then replaces the colour that layer 6 would give.
         f.at(C::condition0, L::layer6).setIsCustomized_tap(true), f.at(C::condition0, L::layer6).setIsMacro_tap(true);
     },
     "L+1.80: 'Missing Macro' red 8.55 ; C: 'Q' white 17.11 | marker"},
    {"error badge only in remap; the legend stays clear of it", T::remap, C::condition0, L::layer0, 65,
     [](Fixture& f) { f.at(C::condition0, L::layer0).setError(true); }, "C: 'Q' white 13.83 | marker | caution red"},
    {"combo tab: legends only, no overview, marker or badge", T::combo, C::condition0, L::layer0, 65,
     [](Fixture& f) {
         // In the remap tab the error, the layer 2 tap and the indicator would each add something
         // to the line. They are set here to show that the combo tab drops all three and still
         // keeps the grey corner name.
         cmdA(f, C::condition0, L::layer0);
         f.at(C::condition0, L::layer0).setError(true);
         f.at(C::condition0, L::layer2).applyTap(*outputOf("Z"), *modifiersOf());
         f.key->setIndicator(true);
     },
     "C: [command] white 17.11 'A' white 17.11 ; BR: 'Q' gray 8.55"},
    {"key size 130 doubles every size and inset (the legends in the middle as large as their places)", T::remap,
     C::condition0, L::layer0, 130,
     [](Fixture& f) {
         // Twice the key size of the tap/hold row above: 10.73 becomes 21.47, 7.16 becomes 14.31
         // and the inset grows from 1.80 to 3.59. The last digit can be off from an exact double
         // because the printed values are rounded.
         auto& t = f.at(C::condition0, L::layer0);
         t.applyTap(*outputOf("A"), *modifiersOf());
         t.applyHold(*outputOf("ctrl"), *modifiersOf());
         t.setIsTapHoldEnabled(true);
         f.at(C::condition0, L::layer3).applyTap(*outputOf("W"), *modifiersOf());
     },
     "BL+3.59: 'W' purple 17.11 ; C@0.50: 'ctrl' white 14.31 ; C: 'A' white 21.47 ; BR: 'Q' gray 17.11 | marker"},
    {"absurd key size is clamped for drawing, stored value kept", T::deviceEdit, C::condition0, L::layer0, 1e9,
     [](Fixture&) {}, "C: 'Q' white 67.37 | marker"},
};

// Carries nothing but the table row. The key and the macros are made in the test body, so the rows
// can run in any order.
class KeyCellLegendsTest : public testing::TestWithParam<LegendCase> {};

TEST_P(KeyCellLegendsTest, PlanMatches) {
    const LegendCase& c = GetParam();
    Fixture f;
    c.setup(f);
    // The context borrows the macro collection as a raw pointer, so `f` has to outlive both the
    // context and the call that uses it.
    const KeyCellContext context{c.tab, c.condition, c.layer, c.keySize, f.macros.get()};
    const KeycapPlan plan = keyCellPlan(*f.key, context, false);
    // The row's name is printed on failure because the generated test name holds only a number.
    EXPECT_EQ(describe(plan), c.expected) << c.name;
    EXPECT_EQ(plan.metrics.baseSizeX, c.keySize); // the stored size travels unclamped
}

INSTANTIATE_TEST_SUITE_P(Tabs, KeyCellLegendsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LegendCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in such
                             // names, which rules out the row texts. The number is the row's
                             // position, so a row inserted in the table renumbers those after it.
                             return "case" + std::to_string(info.index);
                         });

// One macro is put on both halves, so the text is the same in each legend and only size, opacity
// and colour tell them apart. The key is set up once and then looked at from three contexts.
TEST(KeyCellLegends, MacroNamesUseTheirLayersAndSizes) {
    Fixture f;
    auto macro = std::make_shared<Macro>("Greet", std::nullopt, ToDetail_macroCollection::make({}));
    f.macros->setCollection({macro});
    // The halves refer to the macro by the text of its id, not by pointer, so the name shows only
    // if the collection passed in the context holds a macro with this id.
    const std::string id = macro->id().text();
    auto& t = f.at(C::condition0, L::layer2);
    t.setIsCustomized_tap(true);
    t.setIsMacro_tap(true);
    t.setMacro_id_tap(id);
    t.setIsCustomized_hold(true);
    t.setIsMacro_hold(true);
    t.setMacro_id_hold(id);
    // Without the switch the hold half would be dormant, and the first two expected lines would
    // lose their faded legend.
    t.setIsTapHoldEnabled(true);
    // The current target: the hold macro at the main size, in the edited layer's colour.
    EXPECT_EQ(describe(keyCellPlan(*f.key, {T::remap, C::condition0, L::layer2, 65, f.macros.get()}, false)),
              "C@0.50: 'Greet' green 17.11 ; C: 'Greet' green 17.11 | marker");
    // The default condition's fallback writes the hold macro at the hold size, as far as its place
    // (under the faded tap) holds it: never larger than the place, so never cut.
    EXPECT_EQ(describe(keyCellPlan(*f.key, {T::remap, C::condition4, L::layer2, 65, f.macros.get()}, false)),
              "C@0.50: 'Greet' green 23.02 ; C@0.50: 'Greet' green 17.11 | marker");
    // On the base layer the overview names the tap macro in layer 2's colour.
    EXPECT_EQ(describe(keyCellPlan(*f.key, {T::remap, C::condition0, L::layer0, 65, f.macros.get()}, false)),
              "TR+1.80: 'Greet' green 8.55 ; C: 'Q' white 17.11 | marker");
}

// The highlight ignores the layer in the device tab and follows it in the other two tabs checked.
// The rest of the test looks at the keycaps that show a single half of a customization.
TEST(KeyCellLegends, HilightAndTargetHalves) {
    EXPECT_EQ(keyCellHilightColor(T::deviceEdit, L::layer3), KeycapColor::white);
    EXPECT_EQ(keyCellHilightColor(T::remap, L::layer0), KeycapColor::white);
    EXPECT_EQ(keyCellHilightColor(T::combo, L::layer7), KeycapColor::cyan);

    // This object is changed step by step and keeps what earlier lines set, so the expectations
    // below depend on their order.
    ToDetail target;
    // No macro collection is passed, so a half marked as a macro cannot find its name. The detail
    // is captured by reference, and each call sees its latest state.
    const auto plan = [&](TapOrHold half, Layer edited) {
        return describe(targetHalfPlan(target, half, KeyShape::square, {1.0, 65}, edited, nullptr, false));
    };
    EXPECT_EQ(plan(TapOrHold::tap, L::layer0), "C: 'Drop here' white 10.00 | marker");
    target.applyTap(*outputOf("A"), *modifiersOf(true));
    EXPECT_EQ(plan(TapOrHold::tap, L::layer1), "C: [command] orange 17.11 'A' orange 17.11 | marker");
    // The same output on the hold half is written at 41.05, about 2.4 times the tap's 17.11, while
    // the modifiers are the same size on both. With a keycap to itself the hold has room for its
    // full size.
    target.applyHold(*outputOf("A"), *modifiersOf(true));
    EXPECT_EQ(plan(TapOrHold::hold, L::layer0), "C: [command] white 17.11 'A' white 41.05 | marker");
    // Command is set here too, but a layer-key output is written without its modifiers and in its
    // own layer's colour, not the edited one.
    target.applyHold(*outputOf("layer3", L::layer3), *modifiersOf(true));
    EXPECT_EQ(plan(TapOrHold::hold, L::layer0), "C: 'layer3' purple 41.05 | marker");
    // The output A applied earlier is still stored; the macro flag takes precedence over it. The
    // red also wins over layer 4's blue.
    target.setIsMacro_tap(true);
    EXPECT_EQ(plan(TapOrHold::tap, L::layer4), "C: 'Missing Macro' red 17.11 | marker");

    // The yellow triangle: tap/hold on and exactly one half customized, on both keycaps.
    ToDetail pair;
    // Three states are walked through: the tap alone with the switch off gives no triangle, the
    // switch on gives one, and filling the hold half removes it again.
    pair.applyTap(*outputOf("A"), *modifiersOf());
    EXPECT_FALSE(targetHalfCaution(pair));
    pair.setIsTapHoldEnabled(true);
    EXPECT_TRUE(targetHalfCaution(pair));
    // Asked through the hold keycap although the tap is the half that is set: the badge describes
    // the pair, so it shows on either side. Only its colour is read here, so default metrics are
    // enough.
    EXPECT_EQ(targetHalfPlan(pair, TapOrHold::hold, KeyShape::square, {}, L::layer0, nullptr, false).cautionColor,
              KeycapColor::yellow);
    pair.applyHold(*outputOf("B"), *modifiersOf());
    EXPECT_FALSE(targetHalfCaution(pair));
}

// A key's tap half left unset while its hold half is set (tap/hold on) types the key itself: its
// keycap shows the key's own legend, dimmed, and no triangle. A combo has no key of its own: its tap
// keycap says "Drop here" and both keep the triangle, which explains itself as a tooltip.
TEST(KeyCellLegends, UnsetTapHalfOfAKeyShowsTheKeyItself) {
    // The source handed in for a real key. A null pointer in its place means a combo, and that
    // difference alone decides between the own legend and "Drop here".
    const FromDetail ownKey(FromKeycode(LetterKeys::r), "R", false, KeycodeRegion::ANSI);
    ToDetail holdOnly;
    holdOnly.applyHold(*outputOf("shift"), *modifiersOf());
    const auto plan = [&](TapOrHold half, const FromDetail* own) {
        return describe(targetHalfPlan(holdOnly, half, KeyShape::square, {1.0, 65}, L::layer0, nullptr, false, own));
    };
    // Tap/hold off: the hold half is dormant and the tap half is an ordinary empty one.
    EXPECT_EQ(plan(TapOrHold::tap, &ownKey), "C: 'Drop here' white 10.00 | marker");
    // Nothing but the switch changes, yet the tap keycap goes from "Drop here" to R at 0.45
    // opacity, because the hold half now counts and a tap falls back to the key.
    holdOnly.setIsTapHoldEnabled(true);
    EXPECT_EQ(plan(TapOrHold::tap, &ownKey), "C@0.45: 'R' white 17.11 | marker");
    EXPECT_EQ(plan(TapOrHold::hold, &ownKey), "C: 'shift' white 41.05 | marker");
    EXPECT_EQ(targetHalfCautionText(holdOnly, &ownKey), "");
    // With the triangle gone, this tooltip is what explains the dimmed legend. It belongs to the
    // tap keycap only; the hold keycap of the same key has none.
    EXPECT_EQ(targetHalfToolTip(holdOnly, TapOrHold::tap, &ownKey),
              "Nothing is set for a tap, so a tap types this key itself; holding it sends the Hold key. Drop a key "
              "here to send another one on a tap.");
    EXPECT_EQ(targetHalfToolTip(holdOnly, TapOrHold::hold, &ownKey), "");
    // For a combo the tooltip must equal the caution text. The two are compared with each other
    // here, and the wording itself is pinned once further down.
    EXPECT_EQ(targetHalfToolTip(holdOnly, TapOrHold::hold, nullptr), targetHalfCautionText(holdOnly, nullptr));
    EXPECT_EQ(plan(TapOrHold::tap, nullptr), "C: 'Drop here' white 10.00 | marker | caution yellow");
    EXPECT_EQ(plan(TapOrHold::hold, nullptr), "C: 'shift' white 41.05 | marker | caution yellow");
    EXPECT_EQ(targetHalfCautionText(holdOnly, nullptr),
              "Nothing is set for a tap. A combo has no key of its own to type, so it sends its hold key when tapped "
              "too. Drop a key on Tap to give it one.");

    // A symbol legend is drawn as its symbol.
    const FromDetail enter(FromKeycode(FromKeycode::ControlsAndSymbols::return_or_enter), "return", true,
                           KeycodeRegion::ANSI);
    // The angle brackets come from describe's symbol branch, so the legend was planned as a symbol
    // and not as the word "return". Dimming and size match those of the letter R.
    EXPECT_EQ(describe(targetHalfPlan(holdOnly, TapOrHold::tap, KeyShape::square, {1.0, 65}, L::layer0, nullptr, false,
                                      &enter)),
              "C@0.45: <return> white 17.11 | marker");

    // The reverse case: an own key does not help here, because it only stands in for an unset tap.
    // The caution therefore stays for a key as well as for a combo.
    ToDetail tapOnly;
    tapOnly.applyTap(*outputOf("A"), *modifiersOf());
    tapOnly.setIsTapHoldEnabled(true);
    EXPECT_TRUE(targetHalfCaution(tapOnly, &ownKey));
    EXPECT_EQ(targetHalfCautionText(tapOnly, &ownKey),
              "Nothing is set for a hold, so this key sends its tap key whether it is tapped or held. Drop a key on "
              "Hold, or switch Tap Hold off.");
    // rfind with start position 0 can match only at the beginning, so this is a prefix test: the
    // opening words have to name the combo, and the rest of the message is left open.
    EXPECT_EQ(targetHalfCautionText(tapOnly, nullptr).rfind("Nothing is set for a hold, so this combo sends", 0), 0u);
}

} // namespace
} // namespace kq

// --- Places: no two legends of a key meet -------------------------------------------------------

namespace kq {
namespace {


// Whether two rectangles share any area (touching edges do not count).
bool meet(const Rect& a, const Rect& b) {
    // Neighbouring places may share an edge computed along two different paths, and rounding could
    // make them overlap by a tiny amount; the margin absorbs that. An empty rectangle meets
    // nothing, so a legend without room causes no collision.
    constexpr double e = 1e-9;
    return !a.isEmpty() && !b.isEmpty() && a.left() < b.right() - e && b.left() < a.right() - e &&
           a.top() < b.bottom() - e && b.top() < a.bottom() - e;
}

// Uses the same margin at the frame's edges. An empty rectangle passes wherever it lies, since
// nothing would be drawn there; whether a legend has room is checked separately.
bool within(const Rect& r, Size frame) {
    constexpr double e = 1e-9;
    return r.isEmpty() ||
           (r.left() >= -e && r.top() >= -e && r.right() <= frame.width + e && r.bottom() <= frame.height + e);
}

// The name is borrowed, not copied, so the string behind it has to live as long as the list it is
// put in.
struct Named {
    const char* name;
    Rect rect;
};

// Every pair of `places` apart, every place inside the keytop; what is wrong, or nothing.
std::string overlaps(const std::vector<Named>& places, Size keytop) {
    std::string out;
    // The inner loop starts after `i`, so a pair is reported once and no place is compared with
    // itself. Problems are collected instead of stopping at the first, and an empty result means
    // that all is well.
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (!within(places[i].rect, keytop)) out += std::string(places[i].name) + " outside the keytop; ";
        for (std::size_t j = i + 1; j < places.size(); ++j)
            if (meet(places[i].rect, places[j].rect))
                out += std::string(places[i].name) + " meets " + places[j].name + "; ";
    }
    return out;
}

// The limits that KeyMetrics allows are included, so the geometry is tried at its extremes. From
// 30 and one unit upwards the tests also demand that the legends have room; below that they may
// have none.
constexpr double kKeySizes[] = {KeyMetrics::kMinKeySize, 30, 65, KeyMetrics::kMaxKeySize};
constexpr double kUnitSizes[] = {KeyMetrics::kMinUnitSize, 1.0, 2.25};
// The first entry is a filler, so a layer's number serves directly as the index.
constexpr const char* kLayerNames[] = {"",       "layer1", "layer2", "layer3", "layer4",
                                       "layer5", "layer6", "layer7", "layer8"};


// Every set of legends a key cell can show, on every key shape, width and key size: no two places
// meet, none meets the marker or the badge while they show, and all lie on the keytop. On a key of
// one unit or more at a key size of 30 or more every legend that shows has room.
TEST(KeyCellLegendPlaces, NoTwoMeetForAnyLegendsAtAnyKeySize) {
    // Counts the combinations that got through, so that an empty list of shapes cannot pass as
    // success.
    int checked = 0;
    // Thirteen yes-or-no needs give 8192 combinations: eight layers, corner, middle, hold, marker
    // and badge. With three widths and four key sizes that makes 98304 layouts for each shape.
    for (unsigned bits = 0; bits < (1u << 13); ++bits) {
        KeyCellLegendNeeds needs;
        // Layer 1 sits in bit 0 and layer 8 in bit 7, so bits 257 means layer 1 together with the
        // corner name. Entry 0 is not written, as the base layer has no overview slot.
        for (std::size_t layer = 1; layer <= 8; ++layer) needs.overview[layer] = (bits >> (layer - 1)) & 1u;
        needs.corner = bits & (1u << 8);
        needs.middle = bits & (1u << 9);
        needs.hold = bits & (1u << 10);
        needs.marker = bits & (1u << 11);
        needs.caution = bits & (1u << 12);
        for (KeyShape shape : kAllKeyShapes)
            for (double unit : kUnitSizes)
                for (double keySize : kKeySizes) {
                    const KeyMetrics metrics{unit, keySize};
                    const KeyCellLegendPlaces places = keyCellLegendPlaces(shape, metrics, needs);
                    std::vector<Named> shown;
                    // At most 12 get in: middle, hold, marker, badge, and eight for the layers and
                    // the corner, since the corner replaces layer 4.
                    shown.reserve(14);
                    if (needs.middle) shown.push_back({"middle", places.middle});
                    if (needs.hold) shown.push_back({"hold", places.hold});
                    for (std::size_t layer = 1; layer <= 8; ++layer)
                        // Layer 4 and the corner name share one legend, and so one place.
                        if (needs.overview[layer] && !(layer == 4 && needs.corner))
                            shown.push_back({kLayerNames[layer], places.overview[layer]});
                    if (needs.corner) shown.push_back({"corner", places.corner});
                    // Marks where the legends end. It has to be taken before the marker and the
                    // badge are appended, because the checks below treat the two groups
                    // differently.
                    const std::size_t legends = shown.size();
                    if (needs.marker) shown.push_back({"marker", recordingMarkerRect(shape, metrics)});
                    // The rectangle is optional; dereferencing it relies on the `true` passed
                    // here, which asks for a badge that shows.
                    if (needs.caution) shown.push_back({"badge", *cautionBadgeRect(true, shape, metrics)});
                    // The marker and the badge have places of their own that no legend takes; on
                    // a narrow key they may meet each other, which no legend changes.
                    const std::vector<Named> legendPlaces(shown.begin(), shown.begin() + std::ptrdiff_t(legends));
                    const Size keytop = keytopSize(shape, metrics);
                    std::string wrong = overlaps(legendPlaces, keytop);
                    // Compares only legends with the marker and the badge, from the split index
                    // onwards, and leaves out the pair that may meet.
                    for (std::size_t badge = legends; badge < shown.size(); ++badge)
                        for (std::size_t i = 0; i < legends; ++i)
                            if (meet(shown[i].rect, shown[badge].rect))
                                wrong += std::string(shown[i].name) + " meets " + shown[badge].name + "; ";
                    // Room is demanded of the square shape only. For the other shapes an empty
                    // place is accepted, as the checks above let empty rectangles through.
                    if (shape == KeyShape::square && unit >= 1.0 && keySize >= 30)
                        for (std::size_t i = 0; i < legends; ++i)
                            if (shown[i].rect.isEmpty()) wrong += std::string(shown[i].name) + " has no room; ";
                    // An assertion, not an expectation: the test stops at the first bad layout
                    // instead of printing thousands. The printed bits, shape, width and key size
                    // are enough to rebuild it.
                    ASSERT_EQ(wrong, "") << "bits " << bits << ", shape " << int(shape) << ", " << unit << " units, B "
                                         << keySize;
                    ++checked;
                }
    }
    EXPECT_GT(checked, 0);
}


// The legend kinds of a key cell, each set on a key (several at once in the last cases).
struct PlacedCase {
    const char* name;
    SelectedTab tab;
    SpecificCondition condition;
    std::function<void(Fixture&)> setup;
    Layer layer = Layer::layer0; // the layer looked at
};

// Replaces the whole collection with one new macro. A second call in the same fixture would drop
// the first macro, and a half still holding its id would read "Missing Macro".
std::shared_ptr<Macro> greeting(Fixture& f) {
    auto macro = std::make_shared<Macro>("Greeting", std::nullopt, ToDetail_macroCollection::make({}));
    f.macros->setCollection({macro});
    return macro;
}

// Marks the hold half as a macro field by field, then turns tap/hold on, because a hold half shows
// only with that switch. It also replaces the fixture's macros through greeting.
void holdMacro(Fixture& f, C c, L l) {
    auto& t = f.at(c, l);
    t.setIsCustomized_hold(true);
    t.setIsMacro_hold(true);
    t.setMacro_id_hold(greeting(f)->id().text());
    t.setIsTapHoldEnabled(true);
}

void holdLayer1(Fixture& f, C c, L l) {
    auto& t = f.at(c, l);
    t.applyHold(*outputOf("layer1", L::layer1), *modifiersOf());
    t.setIsTapHoldEnabled(true);
}

// Fills the tap of each layer except the base one, whose legend belongs in the middle. Layer 4 is
// included, so with a corner name present the two share one item.
void everyLayer(Fixture& f, C c) {
    for (Layer layer : allLayers())
        if (layer != L::layer0) f.at(c, layer).applyTap(*outputOf("Escape"), *modifiersOf());
}

// These rows carry no expected text. They only bring legends together in different ways, and the
// test below judges the resulting rectangles and sizes.
const PlacedCase kPlacedCases[] = {
    {"F with a layer-1 hold: the key's own name and the layer symbol", T::remap, C::condition0,
     [](Fixture& f) { holdLayer1(f, C::condition0, L::layer0); }},
    {"H with a macro hold: the dimmed own name and the macro's name", T::remap, C::condition0,
     [](Fixture& f) { holdMacro(f, C::condition0, L::layer0); }},
    {"tap with modifiers and a hold", T::remap, C::condition0,
     [](Fixture& f) {
         cmdA(f, C::condition0, L::layer0);
         f.at(C::condition0, L::layer0).applyHold(*outputOf("ctrl"), *modifiersOf());
         f.at(C::condition0, L::layer0).setIsTapHoldEnabled(true);
     }},
    {"tap macro over a hold macro", T::remap, C::condition0,
     [](Fixture& f) {
         // holdMacro has to come first: it creates the macro whose id the tap then takes from the
         // front of the collection. Both halves end up naming the same macro.
         holdMacro(f, C::condition0, L::layer0);
         auto& t = f.at(C::condition0, L::layer0);
         t.setIsCustomized_tap(true);
         t.setIsMacro_tap(true);
         t.setMacro_id_tap(f.macros->collection().front()->id().text());
     }},
    {"own name in the corner with every layer around it", T::remap, C::condition0,
     [](Fixture& f) {
         cmdA(f, C::condition0, L::layer0);
         everyLayer(f, C::condition0);
     }},
    {"everything at once: every layer, tap, hold, corner, badge, marker", T::remap, C::condition0,
     [](Fixture& f) {
         // holdMacro adds to the tap that cmdA has set and does not clear it, so both halves fill
         // the middle while the layers, the corner, the badge and the marker take the rest.
         cmdA(f, C::condition0, L::layer0);
         holdMacro(f, C::condition0, L::layer0);
         everyLayer(f, C::condition0);
         f.at(C::condition0, L::layer0).setError(true);
         f.key->setIndicator(true);
     }},
    {"another condition's fallback: faded hold and tap, the corner and the layers", T::remap, C::condition3,
     [](Fixture& f) {
         // Everything is written to condition0 and looked at from condition3, so the hold, the tap
         // and the layers all arrive by fallback.
         cmdA(f, C::condition0, L::layer0);
         holdLayer1(f, C::condition0, L::layer0);
         everyLayer(f, C::condition0);
     }},
    {"combo tab: tap and hold", T::combo, C::condition0,
     [](Fixture& f) {
         cmdA(f, C::condition0, L::layer0);
         holdMacro(f, C::condition0, L::layer0);
     }},
    {"device edit: own name and the marker", T::deviceEdit, C::condition0,
     [](Fixture& f) { f.key->setIndicator(true); }},
    {"custom tap and hold: the hold under the tap", T::remap, C::condition0,
     [](Fixture& f) {
         auto& t = f.at(C::condition0, L::layer0);
         t.applyTap(*outputOf("E"), *modifiersOf());
         t.applyHold(*outputOf("R"), *modifiersOf());
         t.setIsTapHoldEnabled(true);
     }},
    {"another condition's fallback: an inherited macro hold under the faded tap", T::remap, C::condition5,
     [](Fixture& f) {
         cmdA(f, C::condition0, L::layer0);
         holdMacro(f, C::condition0, L::layer0);
     }},
    {"another condition's fallback on layer 2: an inherited macro hold alone", T::remap, C::condition5,
     [](Fixture& f) { holdMacro(f, C::condition0, L::layer2); }, L::layer2},
    {"layer 2: tap with modifiers and a macro hold", T::remap, C::condition0,
     [](Fixture& f) {
         cmdA(f, C::condition0, L::layer2);
         holdMacro(f, C::condition0, L::layer2);
     },
     L::layer2},
    {"combo tab, another condition: inherited tap and hold", T::combo, C::condition2,
     [](Fixture& f) {
         cmdA(f, C::condition0, L::layer0);
         holdLayer1(f, C::condition0, L::layer0);
     }},
};


// The plans of real keys with each kind of legend, in each kind of slot, at every key size and
// width: every legend has a place on the keytop, no two places meet, nor a place the marker or the
// badge shown, and no legend asks for a size larger than its place holds (a line of text as high
// as the place at most): drawn larger, the painter would cut its top and bottom off.
TEST(KeyCellLegends, EachLegendOfAKeyHasAPlaceOfItsOwn) {
    for (const PlacedCase& c : kPlacedCases)
        for (double unit : kUnitSizes)
            for (double keySize : kKeySizes) {
                Fixture f;
                // The width is given when the key is made, so the fixture's default key is
                // replaced, and this has to precede the setup, which would otherwise write to the
                // discarded key.
                f.key = test::key(FromKeycode(LetterKeys::f), unit);
                c.setup(f);
                const KeycapPlan plan =
                    keyCellPlan(*f.key, {c.tab, c.condition, c.layer, keySize, f.macros.get()}, false);
                std::vector<Named> places;
                for (const LegendItem& item : plan.legends) {
                    // Has to be an assertion, since the place is dereferenced two lines further
                    // on.
                    ASSERT_TRUE(item.place) << c.name << ": a legend without a place";
                    // The last part is the label, as modifiers come before it. The pointer refers
                    // to text inside `plan`, which outlives the list of places.
                    const char* name = item.parts.empty() ? "?" : item.parts.back().text.c_str();
                    places.push_back({name, *item.place});
                    if (unit >= 1.0 && keySize >= 30) {
                        EXPECT_FALSE(item.place->isEmpty()) << c.name << ": " << name;
                    }
                    for (const LegendPart& part : item.parts) {
                        // A line of text needs its size times the line height, a symbol just its
                        // size. Modifiers count as zero, so their height is not checked here.
                        const double high = part.kind == LegendPart::Kind::text     ? part.size * kLegendLineHeight
                                            : part.kind == LegendPart::Kind::symbol ? part.size
                                                                                    : 0.0;
                        EXPECT_LE(high, item.place->height + 1e-9)
                            << c.name << ": '" << part.text << "' " << unit << " units, B " << keySize;
                    }
                }
                const Size keytop = keytopSize(plan.shape, plan.metrics);
                EXPECT_EQ(overlaps(places, keytop), "") << c.name << ", " << unit << " units, B " << keySize;
                for (const Named& legend : places) {
                    // Tested only while the marker is on. A marker that is present but off does
                    // not count here, so a legend may lie over its spot.
                    if (plan.indicator) {
                        EXPECT_FALSE(meet(legend.rect, recordingMarkerRect(plan.shape, plan.metrics))) << c.name;
                    }
                    if (plan.caution) {
                        EXPECT_FALSE(meet(legend.rect, *cautionBadgeRect(true, plan.shape, plan.metrics))) << c.name;
                    }
                }
                // Only the remap tab at one unit and key size 65 is held to this order; at other
                // sizes it is enough that the places do not meet.
                if (c.tab == T::remap && keySize == 65 && unit == 1.0) {
                    // Two legends or more in the middle at the usual size: the main one above.
                    const LegendItem* middle = nullptr;
                    const LegendItem* hold = nullptr;
                    for (const LegendItem& item : plan.legends) {
                        if (item.role == LegendRole::middle) middle = &item;
                        if (item.role == LegendRole::hold) hold = &item;
                    }
                    // Rows that lack one of the two roles leave a null pointer and are skipped.
                    // Touching edges are allowed: the tap may end exactly where the hold begins.
                    if (middle && hold) {
                        EXPECT_LE(middle->place->bottom(), hold->place->top()) << c.name;
                    }
                }
            }
}

} // namespace
} // namespace kq
