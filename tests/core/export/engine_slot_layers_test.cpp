// What a condition slot types on a layer, run through the model of Karabiner-Elements' event engine
// (KarabinerEngine.h): the keys a slot leaves alone on a layer type Default's target of that layer,
// as the editor shows them, and not the slot's base-layer key or combo; and, for generated
// configurations, what the editor's legend function (effectiveTarget) says every key types.

#include <gtest/gtest.h>

#include <map>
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

std::string typedBy(const std::string& document, const Presses& inputs) {
    E::Device builtIn;
    builtIn.isBuiltInKeyboard = true;
    E engine(nlohmann::json::parse(document), builtIn);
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
        const std::string document = keymapAndCombo_allApp(*desk.config, kExportTime);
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
                    return typedBy(document, inputs);
                };
                EXPECT_EQ(run(E::press("j", 100, 150)), want.j) << "J";
                EXPECT_EQ(run(E::press("k", 100, 150)), want.k) << "K";
                EXPECT_EQ(run(E::press("h", 100, 150)), want.h) << "H";
                EXPECT_EQ(run(inOrder({E::press("j", 100, 200), E::press("k", 120, 210)})), want.jk) << "J+K";
            }
    }
}

// Generated configurations of three slots (Default, Safari, Terminal), three layers and four keys,
// each target a letter or left alone, and base-layer combos of the slots: what the legend function
// says each key types in each slot and layer is what the engine types, and a J+K roll types the
// slot's combo exactly where it stands.
TEST(EngineSlotLayers, TheLegendFunctionSaysWhatTheEngineTypes) {
    const std::vector<std::pair<TK::LetterKeys, std::string>> letters{
        {TK::LetterKeys::a, "a"}, {TK::LetterKeys::b, "b"}, {TK::LetterKeys::c, "c"},
        {TK::LetterKeys::e, "e"}, {TK::LetterKeys::m, "m"}, {TK::LetterKeys::x, "x"}};
    const std::vector<C> slots{C::condition0, kSafari, kTerminal};
    const std::vector<L> layers{L::layer0, L::layer1, L::layer2};
    const std::map<C, std::string> apps{
        {C::condition0, "com.apple.Finder"}, {kSafari, "com.apple.Safari"}, {kTerminal, "com.apple.Terminal"}};
    std::mt19937 random(97);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("configuration " + std::to_string(round));
        Desk desk;
        enableTerminal(desk);
        const std::vector<std::pair<Desk::Key, std::string>> keys{
            {desk.j, "j"}, {desk.k, "k"}, {desk.h, "h"}, {desk.f, "f"}};
        std::map<std::tuple<C, L, std::string>, std::string> sent;
        int id = 1;
        for (C slot : slots)
            for (L layer : layers)
                for (const auto& [key, name] : keys)
                    if (random() % 3 == 0) {
                        const auto& [letter, text] = letters[random() % letters.size()];
                        desk.map(key, layer, TK(letter), id++, slot);
                        sent[{slot, layer, name}] = text;
                    }
        std::map<C, std::string> combos;
        for (C slot : {kSafari, kTerminal})
            if (random() % 2 == 0) {
                setTap(*desk.combo({desk.j, desk.k}, L::layer0, 100 + id, slot)->toDetail(),
                       TK(TK::ControlsAndSymbols::tab));
                combos[slot] = "tab";
                ++id;
            }
        const std::string document = keymapAndCombo_allApp(*desk.config, kExportTime);
        for (C slot : slots)
            for (L layer : layers) {
                SCOPED_TRACE(std::string(rawValue(slot)) + " " + std::string(rawValue(layer)));
                auto run = [&](const Presses& keyPresses) {
                    Presses inputs{{E::Input::Kind::application, 0, apps.at(slot)}};
                    if (layer != L::layer0)
                        inputs.push_back({E::Input::Kind::variable, 1, std::string(rawValue(layer)), true});
                    inputs.insert(inputs.end(), keyPresses.begin(), keyPresses.end());
                    return typedBy(document, inputs);
                };
                auto shown = [&](const Desk::Key& key, const std::string& name) {
                    const EffectiveTarget effective = effectiveTarget(*key, slot, layer);
                    if (effective.origin == EffectiveTarget::Origin::keyItself) return name;
                    return sent.at({effective.condition, effective.layer, name});
                };
                for (const auto& [key, name] : keys) {
                    EXPECT_EQ(run(E::press(name, 100, 150)), shown(key, name)) << name;
                }
                std::string roll = shown(desk.j, "j") + " " + shown(desk.k, "k");
                if (combos.contains(slot) && baseComboStands({desk.j.get(), desk.k.get()}, slot, layer))
                    roll = combos.at(slot);
                EXPECT_EQ(run(inOrder({E::press("j", 100, 200), E::press("k", 120, 210)})), roll) << "J+K";
            }
    }
}
