// Default's combos in other condition slots, run through the model of Karabiner-Elements' event
// engine (KarabinerEngine.h): a key a slot sets, on its base layer or the layer held, is never taken
// by one of Default's combos, so a roll of a combo's keys types the same whichever key goes down
// first; where the slot leaves the combo's keys alone, Default's combo types there as set.

#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "KarabinerEngine.h"
#include "export/RuleDocument.h"

using namespace kq;
using namespace kq::test;

namespace engine_slot_combos {

using TK = ToKeycode;
using L = Layer;
using C = SpecificCondition;
using E = KarabinerEngine;
using Presses = std::vector<E::Input>;

constexpr C kSlot = C::condition3;

enum class Kind { application, inputSource, fingers };

// What a roll of two keys types, first key first and then second key first.
struct Rolls {
    std::string forward, backward;
};
// A combo's output, whichever key goes down first.
Rolls both(const std::string& combo) { return {combo, combo}; }
// Each key's own target, in the order pressed.
Rolls apart(const std::string& first, const std::string& second) {
    return {first + " " + second, second + " " + first};
}

// What J+K (Default's base combo, escape) and S+D (Default's Layer 1 combo, z) type.
struct Both {
    Rolls jk, sd;
};

struct Row {
    const char* name;
    Kind kind;
    std::function<void(Desk&)> set; // the slot's own targets (and Default's, beyond the combos)
    Both slotAndLayer, slotAlone, layerAlone, neither;
};

Presses rolled(const std::string& first, const std::string& second) {
    Presses out = E::press(first, 100, 200);
    const Presses then = E::press(second, 120, 210);
    out.insert(out.begin() + 1, then.front());
    out.push_back(then.back());
    return out;
}

} // namespace engine_slot_combos

using namespace engine_slot_combos;

// Default: Caps holds Layer 1; combo J+K → Escape on Base, combo S+D → Z on Layer 1. A slot of each
// kind sets keys of those combos on its Base, on Layer 1 or on both; each row says what the rolls
// type with the slot in force or not and Caps held or not.
TEST(EngineSlotCombos, ASlotsOwnKeysAreNeverTakenByDefaultsCombos) {
    const std::vector<Row> rows{
        {"Terminal: Base J → c, S → q; Layer 1 J → 1",
         Kind::application,
         [](Desk& d) {
             d.map(d.j, L::layer0, TK(TK::LetterKeys::c), 20, kSlot);
             d.map(d.s, L::layer0, TK(TK::LetterKeys::q), 21, kSlot);
             d.map(d.j, L::layer1, TK(TK::NumberKeys::one), 22, kSlot);
         },
         {apart("1", "k"), apart("q", "d")},
         {apart("c", "k"), apart("q", "d")},
         {both("escape"), both("z")},
         {both("escape"), apart("s", "d")}},
        {"Japanese: Base K → 9",
         Kind::inputSource,
         [](Desk& d) { d.map(d.k, L::layer0, TK(TK::NumberKeys::nine), 20, kSlot); },
         {apart("j", "9"), both("z")},
         {apart("j", "9"), apart("s", "d")},
         {both("escape"), both("z")},
         {both("escape"), apart("s", "d")}},
        {"three fingers: Layer 1 J → 1, D → 2 (Base left alone)",
         Kind::fingers,
         [](Desk& d) {
             d.map(d.j, L::layer1, TK(TK::NumberKeys::one), 20, kSlot);
             d.map(d.d, L::layer1, TK(TK::NumberKeys::two), 21, kSlot);
         },
         {apart("1", "k"), apart("s", "2")},
         {both("escape"), apart("s", "d")},
         {both("escape"), both("z")},
         {both("escape"), apart("s", "d")}},
        {"Terminal: Base H → x, keys of no combo",
         Kind::application,
         [](Desk& d) { d.map(d.h, L::layer0, TK(TK::LetterKeys::x), 20, kSlot); },
         {both("escape"), both("z")},
         {both("escape"), apart("s", "d")},
         {both("escape"), both("z")},
         {both("escape"), apart("s", "d")}},
        // Default's Layer 1 sets J and S: with Caps held J types ↓ and S ←, in every slot, so the
        // base combo J+K stands aside there and the Layer 1 combo S+D still types, as in Default.
        {"Japanese: Base S → q under Default's Layer 1 S → ←, J → ↓",
         Kind::inputSource,
         [](Desk& d) {
             d.map(d.j, L::layer1, TK(TK::ArrowKeys::down_arrow), 20);
             d.map(d.s, L::layer1, TK(TK::ArrowKeys::left_arrow), 21);
             d.map(d.s, L::layer0, TK(TK::LetterKeys::q), 22, kSlot);
         },
         {apart("down_arrow", "k"), both("z")},
         {both("escape"), apart("q", "d")},
         {apart("down_arrow", "k"), both("z")},
         {both("escape"), apart("s", "d")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Desk desk;
        desk.map(desk.caps, L::layer0, TK(TK::LayerKeys::layer1), 1);
        setTap(*desk.combo({desk.j, desk.k}, L::layer0, 10)->toDetail(), TK(TK::ControlsAndSymbols::escape));
        setTap(*desk.combo({desk.s, desk.d}, L::layer1, 11)->toDetail(), TK(TK::LetterKeys::z));
        auto& slot = desk.slotDetail(kSlot);
        slot.setIsEnabled(true);
        Presses inForce;
        switch (row.kind) {
        case Kind::application:
            slot.setName("Terminal");
            slot.setType(ConditionType::appllication);
            slot.setValue("^com\\.apple\\.Terminal$");
            inForce.push_back({E::Input::Kind::application, 0, "com.apple.Terminal"});
            break;
        case Kind::inputSource:
            slot.setName("Japanese");
            slot.setType(ConditionType::input_source);
            slot.setValue("^ja$");
            inForce.push_back({E::Input::Kind::language, 0, "ja"});
            break;
        case Kind::fingers:
            slot.setName("Three fingers");
            slot.setType(ConditionType::finger_count);
            slot.setValue("3");
            inForce.push_back({E::Input::Kind::variable, 0, "multitouch_extension_finger_count_total", 3});
            break;
        }
        row.set(desk);
        E::Device builtIn;
        builtIn.isBuiltInKeyboard = true;
        E engine(nlohmann::json::parse(keymapAndCombo_allApp(*desk.config, kExportTime)), builtIn);
        for (const bool slotOn : {true, false})
            for (const bool layer : {true, false}) {
                SCOPED_TRACE(std::string(slotOn ? "slot in force" : "slot not in force") +
                             (layer ? ", Caps held" : ""));
                const Both& want =
                    slotOn ? (layer ? row.slotAndLayer : row.slotAlone) : (layer ? row.layerAlone : row.neither);
                auto run = [&](Presses keys) {
                    Presses inputs = slotOn ? inForce : Presses{{E::Input::Kind::application, 0, "com.apple.Finder"}};
                    if (layer) inputs.push_back(E::down("caps_lock", 50));
                    inputs.insert(inputs.end(), keys.begin(), keys.end());
                    if (layer) inputs.push_back(E::up("caps_lock", 400));
                    engine.run(inputs);
                    EXPECT_TRUE(engine.allReleased());
                    return engine.typed();
                };
                EXPECT_EQ(run(rolled("j", "k")), want.jk.forward) << "J then K";
                EXPECT_EQ(run(rolled("k", "j")), want.jk.backward) << "K then J";
                EXPECT_EQ(run(rolled("s", "d")), want.sd.forward) << "S then D";
                EXPECT_EQ(run(rolled("d", "s")), want.sd.backward) << "D then S";
            }
    }
}
