// What a person's taps, holds and rolls type with the rule files we write, run through the model
// of Karabiner-Elements' event engine (KarabinerEngine.h): a key whose hold half types a macro,
// in every style, and the combos of the base layer under a layer that remaps their keys.

#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "KarabinerEngine.h"
#include "export/RuleDocument.h"

using namespace kq;
using namespace kq::test;

namespace {

using TK = ToKeycode;
using L = Layer;
using E = KarabinerEngine;
using Presses = std::vector<E::Input>;

constexpr const char* kGreeting = "h e l l o shift+1";

Presses together(std::initializer_list<Presses> parts) {
    Presses out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    std::stable_sort(out.begin(), out.end(), [](const E::Input& a, const E::Input& b) { return a.time < b.time; });
    return out;
}

// The desk's whole rule document, run with the inputs on its built-in keyboard.
std::string scenarioTyped(Desk& desk, const Presses& inputs) {
    E::Device builtIn;
    builtIn.isBuiltInKeyboard = true;
    E engine(nlohmann::json::parse(keymapAndCombo_allApp(*desk.config, kExportTime)), builtIn);
    engine.run(inputs);
    EXPECT_TRUE(engine.allReleased());
    return engine.typed();
}

// A desk whose macro 90 types "hello!".
std::unique_ptr<Desk> greetingDesk() {
    auto desk = std::make_unique<Desk>();
    desk->config->setMacroCollection(macros({macro("Greeting",
                                                   {{TK(TK::LetterKeys::h), {false}},
                                                    {TK(TK::LetterKeys::e), {false}},
                                                    {TK(TK::LetterKeys::l), {false}},
                                                    {TK(TK::LetterKeys::l), {false}},
                                                    {TK(TK::LetterKeys::o), {false}},
                                                    {TK(TK::NumberKeys::one), {true, true}}},
                                                   90)}));
    return desk;
}

struct MacroHold {
    const char* name;
    TapHoldType style;
    bool repeat = false;
    bool tapHalf = false;                 // the tap half types y; without it a tap types the key itself
    std::optional<double> threshold = {}; // the style's own threshold, switched on
};

} // namespace

// Remap → H → hold the macro palette's "Greeting": a tap types the tap half (or the key itself)
// once, a hold types the macro once, and a roll into the next key types the tap, then that key.
TEST(EngineScenarios, AMacroOnTheHoldHalfTypesOnlyWhenHeld) {
    const std::vector<MacroHold> holds{
        {"chord", TapHoldType::chord},
        {"chord with a tap half", TapHoldType::chord, false, true},
        {"chord, alone timeout 300", TapHoldType::chord, false, true, 300.0},
        {"chord repeat", TapHoldType::chord, true},
        {"chord repeat with a tap half", TapHoldType::chord, true, true},
        {"duration", TapHoldType::duration},
        {"duration with a tap half", TapHoldType::duration, false, true},
        {"duration, threshold 200", TapHoldType::duration, false, true, 200.0},
    };
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.name);
        auto desk = greetingDesk();
        auto& t = desk->target(desk->h, L::layer0, 1);
        t.setIsTapHoldEnabled(true);
        t.setTapHoldType(hold.style);
        t.setIs_repeat(hold.repeat);
        if (hold.tapHalf) setTap(t, TK(TK::LetterKeys::y));
        setHoldMacro(t, fixedId(90).text());
        if (hold.threshold) {
            t.setIs_alone_timeout_enabled(true);
            t.setTo_if_alone_timeout_milliseconds(*hold.threshold);
            t.setIs_held_down_threshold_enabled(true);
            t.setTo_if_held_down_threshold_milliseconds(*hold.threshold);
        }
        const std::string tap = hold.tapHalf ? "y" : "h";
        // Held past the style's threshold but not past Karabiner-Elements' alone timeout (1000 ms).
        const std::int64_t heldUntil = hold.threshold ? 100 + 2 * std::int64_t(*hold.threshold) : 800;
        EXPECT_EQ(scenarioTyped(*desk, E::press("h", 100, 150)), tap) << "tap";
        EXPECT_EQ(scenarioTyped(*desk, E::press("h", 100, heldUntil)), kGreeting) << "hold";
        EXPECT_EQ(scenarioTyped(*desk, E::press("h", 100, 1500)), kGreeting) << "long hold";
        EXPECT_EQ(scenarioTyped(*desk, together({E::press("h", 100, 180), E::press("j", 150, 220)})), tap + " j")
            << "roll";
        EXPECT_EQ(scenarioTyped(*desk, together({E::press("h", 100, 150), E::press("j", 200, 250)})), tap + " j")
            << "tap, then the next key";
        EXPECT_EQ(
            scenarioTyped(*desk, together({E::press("h", 100, 150), E::press("h", 200, 250), E::press("h", 300, 350)})),
            tap + " " + tap + " " + tap)
            << "three taps";
    }
}

// A tap half that types a macro, in the duration style: a tap followed at once by another key
// types it once, not again when the other key cancels the delayed action.
TEST(EngineScenarios, AMacroOnTheTapHalfTypesOnceBeforeTheNextKey) {
    auto desk = greetingDesk();
    auto& t = desk->target(desk->h, L::layer0, 1);
    t.setIsTapHoldEnabled(true);
    t.setTapHoldType(TapHoldType::duration);
    setTapMacro(t, fixedId(90).text());
    setHold(t, TK(TK::ModifierKeys::left_shift));
    EXPECT_EQ(scenarioTyped(*desk, E::press("h", 100, 150)), kGreeting);
    EXPECT_EQ(scenarioTyped(*desk, together({E::press("h", 100, 150), E::press("j", 200, 250)})),
              std::string(kGreeting) + " j");
    EXPECT_EQ(scenarioTyped(*desk, together({E::press("h", 100, 800), E::press("j", 700, 750)})), "shift+j");
}

// Modifier, layer and key holds keep the chord form: the hold is sent on the press. So a tap of a
// modifier's chord presses the modifier alone before the tap half, and a key on a chord's hold half
// is typed by every tap, before the tap half (or the key itself).
TEST(EngineScenarios, ChordHoldsOfModifiersAndKeysAreSentOnThePress) {
    auto desk = greetingDesk();
    auto& shift = desk->target(desk->h, L::layer0, 1);
    shift.setIsTapHoldEnabled(true);
    setTap(shift, TK(TK::LetterKeys::y));
    setHold(shift, TK(TK::ModifierKeys::left_shift));
    auto& key = desk->target(desk->g, L::layer0, 2);
    key.setIsTapHoldEnabled(true);
    setHold(key, TK(TK::LetterKeys::x));
    EXPECT_EQ(scenarioTyped(*desk, E::press("h", 100, 150)), "left_shift y");
    EXPECT_EQ(scenarioTyped(*desk, together({E::press("h", 100, 400), E::press("j", 200, 250)})), "shift+j");
    EXPECT_EQ(scenarioTyped(*desk, E::press("g", 100, 150)), "x g");
    EXPECT_EQ(scenarioTyped(*desk, E::press("g", 100, 1500)), "x");
}

// Base combo J+K → Escape; Layer 1 (Caps held) J → ↓, K → ↑. The layer's own keys win where it
// remaps one of the combo's keys; a combo whose keys the layer leaves alone still fires there.
TEST(EngineScenarios, ALayerThatRemapsAComboKeyKeepsItsOwnKeys) {
    Desk desk;
    desk.map(desk.caps, L::layer0, TK(TK::LayerKeys::layer1), 1);
    desk.map(desk.j, L::layer1, TK(TK::ArrowKeys::down_arrow), 2);
    desk.map(desk.k, L::layer1, TK(TK::ArrowKeys::up_arrow), 3);
    desk.map(desk.d, L::layer2, TK(TK::LetterKeys::x), 4); // layer 2 remaps a key of the other combo
    setTap(*desk.combo({desk.j, desk.k}, L::layer0, 10)->toDetail(), TK(TK::ControlsAndSymbols::escape));
    setTap(*desk.combo({desk.s, desk.d}, L::layer0, 11)->toDetail(), TK(TK::ControlsAndSymbols::tab));
    const Presses jk = together({E::press("j", 100, 200), E::press("k", 120, 210)});
    const Presses sd = together({E::press("s", 100, 200), E::press("d", 120, 210)});
    EXPECT_EQ(scenarioTyped(desk, jk), "escape");
    EXPECT_EQ(scenarioTyped(desk, together({E::press("caps_lock", 50, 400), jk})), "down_arrow up_arrow");
    EXPECT_EQ(scenarioTyped(desk, together({E::press("caps_lock", 50, 400), E::press("j", 100, 200)})), "down_arrow");
    EXPECT_EQ(scenarioTyped(desk, together({E::press("caps_lock", 50, 400), sd})), "tab");
    EXPECT_EQ(scenarioTyped(desk, sd), "tab");
}

// A combo whose hold half types a macro, in the chord style: pressed together and let go, the keys
// send the tap half; held, the macro, once.
TEST(EngineScenarios, AComboWithAMacroHoldTypesItOnlyWhenHeld) {
    auto desk = greetingDesk();
    auto& t = *desk->combo({desk->j, desk->k}, L::layer0, 10)->toDetail();
    t.setIsTapHoldEnabled(true);
    setTap(t, TK(TK::ControlsAndSymbols::escape));
    setHoldMacro(t, fixedId(90).text());
    EXPECT_EQ(scenarioTyped(*desk, together({E::press("j", 100, 200), E::press("k", 120, 210)})), "escape");
    EXPECT_EQ(scenarioTyped(*desk, together({E::press("j", 100, 900), E::press("k", 120, 910)})), kGreeting);
}

// Remap → H → tap/hold on, duration, with multi-tap steps: the first press held types the target's
// hold half, held until the key is let go, or without one its tap half or the key itself; a second
// press types the step, held its hold half. Steps that set only their hold halves still make the
// key a multi-tap key (a step without a tap half types its hold half for both).
TEST(EngineScenarios, AHeldFirstPressOfADurationMultiTapTypesTheHoldHalf) {
    struct Case {
        const char* name;
        std::optional<TK> tap, hold;
        std::optional<TK> stepTap;
        // What a tap, a hold (1 s), a long hold (3 s), a tap then a tap, and a tap then a hold type.
        const char *tapped, *held, *doubleTapped, *tappedThenHeld;
    };
    const std::vector<Case> cases{
        {"both halves", TK(TK::LetterKeys::y), TK(TK::LetterKeys::x), TK(TK::NumberKeys::one), "y", "x", "1", "2"},
        {"a modifier hold", TK(TK::LetterKeys::y), TK(TK::ModifierKeys::left_shift), TK(TK::NumberKeys::one), "y",
         "left_shift", "1", "2"},
        {"no hold half", TK(TK::LetterKeys::y), std::nullopt, TK(TK::NumberKeys::one), "y", "y", "1", "2"},
        {"neither half", std::nullopt, std::nullopt, TK(TK::NumberKeys::one), "h", "h", "1", "2"},
        // A step's tap falls back to its hold half.
        {"steps with hold halves only", std::nullopt, std::nullopt, std::nullopt, "h", "h", "2", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        auto& t = desk.target(desk.h, L::layer0, 1);
        t.setIsTapHoldEnabled(true);
        t.setTapHoldType(TapHoldType::duration);
        if (c.tap) setTap(t, *c.tap);
        if (c.hold) setHold(t, *c.hold);
        addSteps(t, {step(c.stepTap, TK(TK::NumberKeys::two))});
        desk.map(desk.g, L::layer0, TK(TK::LetterKeys::q), 2); // a file even when H is left out of it
        EXPECT_EQ(scenarioTyped(desk, E::press("h", 100, 150)), c.tapped) << "tap";
        for (const std::int64_t until : {1100, 3100}) {
            E::Device builtIn;
            builtIn.isBuiltInKeyboard = true;
            E engine(nlohmann::json::parse(keymapAndCombo_allApp(*desk.config, kExportTime)), builtIn);
            engine.run(E::press("h", 100, until));
            EXPECT_EQ(engine.typed(), c.held) << "held until " << until;
            EXPECT_TRUE(engine.allReleased());
            // Down at the hold threshold (500 ms) and up only when the key is let go.
            if (c.hold) {
                const auto& posted = engine.posted();
                ASSERT_EQ(posted.size(), 2u);
                EXPECT_EQ(posted.front().time, 600);
                EXPECT_EQ(posted.back().time, until);
            }
        }
        EXPECT_EQ(scenarioTyped(desk, together({E::press("h", 100, 150), E::press("h", 250, 300)})), c.doubleTapped)
            << "tap, tap";
        EXPECT_EQ(scenarioTyped(desk, together({E::press("h", 100, 150), E::press("h", 250, 1300)})), c.tappedThenHeld)
            << "tap, hold";
    }
}
