// What a condition slot types on a layer, run through the model of Karabiner-Elements' event engine
// (KarabinerEngine.h): the keys a slot leaves alone on a layer type Default's target of that layer,
// as the editor shows them, and not the slot's base-layer key or combo; and, for generated
// configurations, what the editor's legend function (effectiveTarget) says every key types.

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <random>
#include <tuple>

#include "DocumentFixture.h"
#include "KarabinerEngine.h"
#include "export/RuleDocument.h"
#include "model/document/EffectiveTarget.h"

using namespace kq;
using namespace kq::test;

namespace engine_slot_layers {

using TK = ToKeycode;
using L = Layer;
using C = SpecificCondition;
using E = KarabinerEngine;
using Presses = std::vector<E::Input>;

constexpr C kSafari = C::condition2; // the Desk's slot for ^com\.apple\.Safari$
constexpr C kTerminal = C::condition3;

Presses inOrder(std::initializer_list<Presses> parts) {
    Presses out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    std::stable_sort(out.begin(), out.end(), [](const E::Input& a, const E::Input& b) { return a.time < b.time; });
    return out;
}

E::Device builtInKeyboard() {
    E::Device builtIn;
    builtIn.isBuiltInKeyboard = true;
    return builtIn;
}

std::string typedBy(E& engine, const Presses& inputs) {
    engine.run(inputs);
    EXPECT_TRUE(engine.allReleased());
    return engine.typed();
}

void enableTerminal(Desk& desk) {
    auto& terminal = desk.slotDetail(kTerminal);
    terminal.setName("Terminal");
    terminal.setType(ConditionType::appllication);
    terminal.setValue("^com\\.apple\\.Terminal$");
    terminal.setIsEnabled(true);
}

// What a tap of J, K, H and a J+K roll type in one situation.
struct Typed {
    std::string j, k, h, jk;
};

struct SlotRow {
    const char* name;
    std::function<void(Desk&)> set;
    // How the layer is reached before the keys: held (Caps → Layer 1) or toggled on (Tab → Layer 2 on).
    bool toggled = false;
    Typed appAndLayer, appAlone, layerAlone, neither;
};

} // namespace engine_slot_layers

using namespace engine_slot_layers;

// Safari's slot, Caps held for Layer 1 (or Tab tapped for Layer 2 on): each row says what J, K, H
// and a J+K roll type with Safari frontmost or not and the layer on or not.
TEST(EngineSlotLayers, KeysTheSlotLeavesAloneTypeDefaultsLayer) {
    const std::vector<SlotRow> rows{
        {"Default's layer arrows; the slot's base combo J+K",
         [](Desk& d) {
             d.map(d.j, L::layer1, TK(TK::ArrowKeys::down_arrow), 2);
             d.map(d.k, L::layer1, TK(TK::ArrowKeys::up_arrow), 3);
             setTap(*d.combo({d.j, d.k}, L::layer0, 10, kSafari)->toDetail(), TK(TK::ControlsAndSymbols::tab));
         },
         false,
         {"down_arrow", "up_arrow", "h", "down_arrow up_arrow"},
         {"j", "k", "h", "tab"},
         {"down_arrow", "up_arrow", "h", "down_arrow up_arrow"},
         {"j", "k", "h", "j k"}},
        {"Default's layer J; the slot's base J",
         [](Desk& d) {
             d.map(d.j, L::layer1, TK(TK::LetterKeys::a), 2);
             d.map(d.j, L::layer0, TK(TK::LetterKeys::b), 3, kSafari);
         },
         false,
         {"a", "k", "h", "a k"},
         {"b", "k", "h", "b k"},
         {"a", "k", "h", "a k"},
         {"j", "k", "h", "j k"}},
        {"a layer that leaves J and K alone",
         [](Desk& d) {
             d.map(d.h, L::layer1, TK(TK::LetterKeys::x), 2);
             d.map(d.j, L::layer0, TK(TK::LetterKeys::b), 3, kSafari);
             setTap(*d.combo({d.j, d.k}, L::layer0, 10, kSafari)->toDetail(), TK(TK::ControlsAndSymbols::tab));
         },
         false,
         {"b", "k", "x", "tab"},
         {"b", "k", "h", "tab"},
         {"j", "k", "x", "j k"},
         {"j", "k", "h", "j k"}},
        {"a toggled layer",
         [](Desk& d) {
             d.map(d.j, L::layer2, TK(TK::ArrowKeys::down_arrow), 2);
             d.map(d.j, L::layer0, TK(TK::LetterKeys::b), 3, kSafari);
             setTap(*d.combo({d.j, d.k}, L::layer0, 10, kSafari)->toDetail(), TK(TK::ControlsAndSymbols::escape));
         },
         true,
         {"down_arrow", "k", "h", "down_arrow k"},
         {"b", "k", "h", "escape"},
         {"down_arrow", "k", "h", "down_arrow k"},
         {"j", "k", "h", "j k"}},
        {"the slot customises its own layer",
         [](Desk& d) {
             d.map(d.j, L::layer1, TK(TK::ArrowKeys::down_arrow), 2);
             d.map(d.k, L::layer1, TK(TK::ArrowKeys::up_arrow), 3);
             d.map(d.j, L::layer1, TK(TK::LetterKeys::c), 4, kSafari);
             d.map(d.k, L::layer0, TK(TK::LetterKeys::e), 5, kSafari);
             setTap(*d.combo({d.j, d.k}, L::layer0, 10, kSafari)->toDetail(), TK(TK::ControlsAndSymbols::tab));
         },
         false,
         {"c", "up_arrow", "h", "c up_arrow"},
         {"j", "e", "h", "tab"},
         {"down_arrow", "up_arrow", "h", "down_arrow up_arrow"},
         {"j", "k", "h", "j k"}},
    };
    for (const SlotRow& row : rows) {
        SCOPED_TRACE(row.name);
        Desk desk;
        desk.map(desk.caps, L::layer0, TK(TK::LayerKeys::layer1), 1);
        desk.map(desk.tab, L::layer0, TK(TK::LayerKeys::layer2_on), 6);
        row.set(desk);
        E engine(nlohmann::json::parse(keymapAndCombo_allApp(*desk.config, kExportTime)), builtInKeyboard());
        for (const bool app : {true, false})
            for (const bool layer : {true, false}) {
                SCOPED_TRACE(std::string(app ? "Safari frontmost" : "another app") + (layer ? ", layer on" : ""));
                const Typed& want =
                    app ? (layer ? row.appAndLayer : row.appAlone) : (layer ? row.layerAlone : row.neither);
                Presses before{{E::Input::Kind::application, 0, app ? "com.apple.Safari" : "com.apple.Finder"}};
                std::string prefix;
                if (layer && row.toggled) {
                    before.push_back(E::down("tab", 10));
                    before.push_back(E::up("tab", 20));
                }
                auto run = [&](Presses keys) {
                    Presses inputs = before;
                    if (layer && !row.toggled)
                        keys.push_back(E::down("caps_lock", 50)), keys.push_back(E::up("caps_lock", 400));
                    inputs.insert(inputs.end(), keys.begin(), keys.end());
                    std::stable_sort(inputs.begin(), inputs.end(),
                                     [](const E::Input& a, const E::Input& b) { return a.time < b.time; });
                    return typedBy(engine, inputs);
                };
                EXPECT_EQ(run(E::press("j", 100, 150)), want.j) << "J";
                EXPECT_EQ(run(E::press("k", 100, 150)), want.k) << "K";
                EXPECT_EQ(run(E::press("h", 100, 150)), want.h) << "H";
                EXPECT_EQ(run(inOrder({E::press("j", 100, 200), E::press("k", 120, 210)})), want.jk) << "J+K";
            }
    }
}

// Generated configurations of five slots (Default; Safari and Terminal, applications; Japanese, an
// input source; three fingers, a finger count), three layers and six keys, each target a letter or
// left alone, and combos of J+K and of S+D+F in every slot and layer, each typing a function key of
// its own: in each slot and layer, what the legend function says each key types is what the engine
// types, and a roll of each combo's keys, first to last and last to first, types the combo that
// stands there (comboStands; a slot's before Default's, a layer's before the base layer's, as the
// rules come), else each key's own target in the order pressed.
TEST(EngineSlotLayers, TheLegendFunctionSaysWhatTheEngineTypes) {
    const std::vector<std::pair<TK::LetterKeys, std::string>> letters{
        {TK::LetterKeys::a, "a"}, {TK::LetterKeys::b, "b"}, {TK::LetterKeys::c, "c"},
        {TK::LetterKeys::e, "e"}, {TK::LetterKeys::m, "m"}, {TK::LetterKeys::x, "x"}};
    constexpr C kJapanese = C::condition4;
    constexpr C kFingers = C::condition5;
    const std::vector<C> slots{C::condition0, kSafari, kTerminal, kJapanese, kFingers};
    const std::vector<L> layers{L::layer0, L::layer1, L::layer2};
    // What puts each slot in force (and no other): the frontmost application, the input source's
    // language, the fingers on the trackpad.
    auto situation = [&](C slot) {
        Presses inputs{{E::Input::Kind::application, 0,
                        slot == kSafari     ? "com.apple.Safari"
                        : slot == kTerminal ? "com.apple.Terminal"
                                            : "com.apple.Finder"}};
        if (slot == kJapanese) inputs.push_back({E::Input::Kind::language, 0, "ja"});
        if (slot == kFingers)
            inputs.push_back({E::Input::Kind::variable, 0, "multitouch_extension_finger_count_total", 3});
        return inputs;
    };
    std::mt19937 random(97);
    int rolled = 0, stood = 0, defaultsAside = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("configuration " + std::to_string(round));
        Desk desk;
        enableTerminal(desk);
        auto& japanese = desk.slotDetail(kJapanese);
        japanese.setName("Japanese");
        japanese.setType(ConditionType::input_source);
        japanese.setValue("^ja$");
        japanese.setIsEnabled(true);
        auto& fingers = desk.slotDetail(kFingers);
        fingers.setName("Three fingers");
        fingers.setType(ConditionType::finger_count);
        fingers.setValue("3");
        fingers.setIsEnabled(true);
        const std::vector<std::pair<Desk::Key, std::string>> keys{{desk.j, "j"}, {desk.k, "k"}, {desk.h, "h"},
                                                                  {desk.s, "s"}, {desk.d, "d"}, {desk.f, "f"}};
        std::map<std::tuple<C, L, std::string>, std::string> sent;
        int id = 1;
        for (C slot : slots)
            for (L layer : layers)
                for (const auto& [key, name] : keys)
                    if (random() % 4 == 0) {
                        const auto& [letter, text] = letters[random() % letters.size()];
                        desk.map(key, layer, TK(letter), id++, slot);
                        sent[{slot, layer, name}] = text;
                    }
        struct Group {
            std::vector<Desk::Key> keys;
            std::vector<std::string> names;
        };
        const std::vector<Group> groups{{{desk.j, desk.k}, {"j", "k"}}, {{desk.s, desk.d, desk.f}, {"s", "d", "f"}}};
        // The function key each combo types, by slot, layer and group.
        std::map<std::tuple<C, L, std::size_t>, std::string> combos;
        int functionKey = 0;
        for (C slot : slots)
            for (L layer : layers)
                for (std::size_t group = 0; group < groups.size(); ++group)
                    if (random() % 4 == 0 && functionKey < 20) {
                        auto combo = desk.combo(groups[group].keys, layer, 100 + id++, slot);
                        setTap(*combo->toDetail(), TK(static_cast<TK::FunctionKeys>(functionKey)));
                        combos[{slot, layer, group}] = "f" + std::to_string(++functionKey);
                    }
        E engine(nlohmann::json::parse(keymapAndCombo_allApp(*desk.config, kExportTime)), builtInKeyboard());
        for (C slot : slots)
            for (L layer : layers) {
                SCOPED_TRACE(std::string(rawValue(slot)) + " " + std::string(rawValue(layer)));
                auto run = [&](const Presses& keyPresses) {
                    Presses inputs = situation(slot);
                    if (layer != L::layer0)
                        inputs.push_back({E::Input::Kind::variable, 1, std::string(rawValue(layer)), true});
                    inputs.insert(inputs.end(), keyPresses.begin(), keyPresses.end());
                    return typedBy(engine, inputs);
                };
                auto shown = [&](const Desk::Key& key, const std::string& name) {
                    const EffectiveTarget effective = effectiveTarget(*key, slot, layer);
                    if (effective.origin == EffectiveTarget::Origin::keyItself) return name;
                    return sent.at({effective.condition, effective.layer, name});
                };
                for (const auto& [key, name] : keys) {
                    EXPECT_EQ(run(E::press(name, 100, 150)), shown(key, name)) << name;
                }
                for (std::size_t group = 0; group < groups.size(); ++group) {
                    const Group& g = groups[group];
                    std::vector<const KeyboardKey*> comboKeys;
                    for (const auto& key : g.keys) comboKeys.push_back(key.get());
                    // The combo that takes the roll, in the order the rules come.
                    std::optional<std::string> combo;
                    for (C owner : {slot, C::condition0})
                        for (L where : {layer, L::layer0})
                            if (!combo && combos.contains({owner, where, group}) &&
                                comboStands(comboKeys, owner, where, slot, layer))
                                combo = combos.at({owner, where, group});
                    if (combos.contains({C::condition0, L::layer0, group}) && slot != C::condition0 &&
                        comboStands(comboKeys, C::condition0, L::layer0, C::condition0, layer) &&
                        !comboStands(comboKeys, C::condition0, L::layer0, slot, layer))
                        ++defaultsAside;
                    for (const bool reversed : {false, true}) {
                        std::vector<std::size_t> order(g.keys.size());
                        std::iota(order.begin(), order.end(), 0);
                        if (reversed) std::reverse(order.begin(), order.end());
                        Presses roll;
                        // The keys are all down at once: two that type one letter type it once.
                        std::vector<std::string> apart;
                        for (std::size_t n = 0; n < order.size(); ++n) {
                            const std::size_t at = order[n];
                            const auto down = 100 + 15 * static_cast<std::int64_t>(n);
                            roll.push_back(E::down(g.names[at], down));
                            const std::string letter = shown(g.keys[at], g.names[at]);
                            if (std::find(apart.begin(), apart.end(), letter) == apart.end()) apart.push_back(letter);
                        }
                        for (std::size_t n = 0; n < order.size(); ++n)
                            roll.push_back(E::up(g.names[order[n]], 200 + 10 * static_cast<std::int64_t>(n)));
                        std::string separately;
                        for (const auto& letter : apart) separately += (separately.empty() ? "" : " ") + letter;
                        EXPECT_EQ(run(roll), combo.value_or(separately))
                            << (reversed ? "last to first" : "first to last");
                        ++rolled;
                        if (combo) ++stood;
                    }
                }
            }
    }
    // The generator reaches what the rules are about: combos that stand and combos that do not,
    // and Default's base combos standing aside in a slot only.
    EXPECT_GT(stood, rolled / 10);
    EXPECT_LT(stood, rolled);
    EXPECT_GT(defaultsAside, 10);
}
