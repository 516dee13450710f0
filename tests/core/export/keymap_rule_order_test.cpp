// The order of a keymap rule's manipulators: the keys with a delayed action come first, so that a
// fast roll from such a key onto another key is not transposed, and each key keeps its own order.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "DocumentFixture.h"
#include "KarabinerLint.h"
#include "export/JSONExporter.h"
#include "export/VariableNames.h"
#include "export/RuleDocument.h"

using namespace kq;
using namespace kq::test;

namespace {

using TK = ToKeycode;
using FK = FromKeycode;
using C = SpecificCondition;
using L = Layer;

// The source key of a manipulator: its "from" event without the modifiers.
std::string sourceOf(const nlohmann::json& m) {
    for (const auto& [key, value] : m["from"].items())
        if (key != "modifiers") return key + "=" + value.dump();
    return "?";
}

// The manipulators of a keymap rule before any reordering: every key's manipulators in the walking
// order (layers 1 … 8 then 0, devices other, main, mouse, keys in block and row order).
nlohmann::json walkingOrder(Configuration& config, C condition) {
    auto& keymap = *config.keymap();
    const auto& slot = *config.conditionDetailCollection()->conditionDetail(condition);
    nlohmann::json out = nlohmann::json::array();
    for (L layer : kExportLayerOrder)
        for (Devices device : kAllDevices) {
            if (!keymap.validSections()->contains(device)) continue;
            const auto& rows = keymap.deviceRows(device);
            for (const auto& key : rows->enabledKeysWithoutSpacers()) {
                // Named as the rule names it: after the key, slot and layer.
                ExportContext context;
                const NamedTarget named(context, *key->toDetail(condition, layer),
                                        targetName(key->id(), condition, layer));
                const auto text =
                    keyManipulators(*key->fromDetail(), *key->toDetail(condition, layer), layer, condition, slot,
                                    *rows->sectionDetail()->deviceDetail(), keymap.keycodeRegion(),
                                    *config.macroCollection(), false, context, key.get());
                if (text)
                    for (auto& m : asArray(*text)) out.push_back(std::move(m));
            }
        }
    return out;
}

std::vector<std::string> dumps(const nlohmann::json& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m.dump());
    return out;
}

// The manipulators of one source key, in their order.
std::map<std::string, std::vector<std::string>> bySource(const nlohmann::json& list) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& m : list) out[sourceOf(m)].push_back(m.dump());
    return out;
}

// Whether the rule is the walking order with every source key that has a delayed action moved,
// whole and in its own order, before the others. Returns whether anything moved.
bool checkDelayedKeysFirst(const nlohmann::json& rule, const nlohmann::json& walked) {
    std::set<std::string> delayed;
    for (const auto& m : rule)
        if (m.contains("to_delayed_action")) delayed.insert(sourceOf(m));
    bool seenOther = false;
    for (std::size_t i = 0; i < rule.size(); ++i) {
        const bool isDelayed = delayed.contains(sourceOf(rule[i]));
        if (isDelayed && seenOther) {
            ADD_FAILURE() << "#" << i << " of a delayed-action key after another key: " << rule[i].dump();
            break;
        }
        seenOther = seenOther || !isDelayed;
    }
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(dumps(rule)), sorted(dumps(walked))) << "the same manipulators";
    EXPECT_EQ(bySource(rule), bySource(walked)) << "each source key keeps its order";
    return dumps(rule) != dumps(walked);
}

// A configuration whose keys take every form at random, on three layers of two slots and on two
// devices; the source keys a, s and j are on both devices.
struct RandomDesk {
    Desk desk;
    std::mt19937 rng;
    std::vector<std::shared_ptr<KeyboardKey>> keys;

    explicit RandomDesk(unsigned seed) : rng(seed) {
        auto& d = desk;
        auto otherA = makeKey(FK(FK::LetterKeys::a));
        auto otherS = makeKey(FK(FK::LetterKeys::s));
        auto otherJ = makeKey(FK(FK::LetterKeys::j));
        auto rows = d.keymap().other()->mainRows();
        auto row = rows->orderedKeys(RowIndex::row1);
        row.insert(row.end(), {otherA, otherS, otherJ});
        rows->setOrderedKeys(RowIndex::row1, row);
        keys = {d.a, d.s, d.d, d.f, d.g, d.h, d.j, d.k, d.caps, d.space, d.tab, d.o, d.p, otherA, otherS, otherJ};
        d.config->setMacroCollection(
            macros({macro("hi", {{TK(TK::LetterKeys::h), {true}}, {TK(TK::LetterKeys::i), {false}}}, 90)}));
        for (C condition : {C::condition2, C::condition0})
            for (L layer : {L::layer1, L::layer3, L::layer0})
                for (const auto& key : keys) customise(*key, *key->toDetail(condition, layer));
    }

    int below(int n) { return std::uniform_int_distribution<>(0, n - 1)(rng); }
    TK anyOutput() {
        static const std::vector<TK> outputs{TK(TK::LetterKeys::x), TK(TK::LetterKeys::y), TK(TK::NumberKeys::one),
                                             TK(TK::ControlsAndSymbols::escape), TK(TK::LayerKeys::layer1)};
        return outputs[static_cast<std::size_t>(below(static_cast<int>(outputs.size())))];
    }
    TK anyModifier() { return below(2) ? TK(TK::ModifierKeys::left_shift) : TK(TK::ModifierKeys::left_control); }

    void customise(const KeyboardKey& key, ToDetail& t) {
        const std::string name(key.fromDetail()->output().karabinerKey(KeycodeRegion::ANSI).value);
        switch (below(11)) {
        case 0:
        case 1: return; // not customised
        case 2: setTap(t, anyOutput()); return;
        case 3: setTapMacro(t, fixedId(90).text()); return;
        case 4: // duration
            t.setIsTapHoldEnabled(true);
            t.setTapHoldType(TapHoldType::duration);
            setTap(t, anyOutput());
            setHold(t, anyModifier());
            return;
        case 5: // chord, with or without its hold half
            t.setIsTapHoldEnabled(true);
            setTap(t, anyOutput());
            if (below(2)) setHold(t, anyModifier());
            return;
        case 6: // repeat
            t.setIsTapHoldEnabled(true);
            t.setIs_repeat(true);
            setTap(t, anyOutput());
            setHold(t, anyModifier());
            return;
        case 7: // multi-tap
            setTap(t, anyOutput());
            addSteps(t, {step(anyOutput()), step(anyOutput())});
            return;
        case 8: // multi-tap with hold
            t.setIsTapHoldEnabled(true);
            t.setTapHoldType(TapHoldType::duration);
            setTap(t, anyOutput());
            setHold(t, anyModifier());
            addSteps(t, {step(anyOutput(), anyModifier())});
            return;
        case 9: // the user's own manipulator, with a delayed action or without
            t.setIsUserCustomJSONEnabled(true);
            t.setUserJSONEContent(below(2) ? R"({"type": "basic", "from": {"key_code": ")" + name +
                                                 R"("}, "to": [{"key_code": "x"}]})"
                                           : R"({"type": "basic", "from": {"key_code": ")" + name +
                                                 R"("}, "to_if_alone": [{"key_code": "x"}], "to_delayed_action": )"
                                                 R"({"to_if_canceled": [{"key_code": "x"}]}})");
            return;
        default: // a layer key
            setTap(t, TK(TK::LayerKeys::layer3));
            return;
        }
    }
};

TEST(KeymapRuleOrder, DelayedActionKeysFirstOverRandomConfigurations) {
    KarabinerLint lint;
    int moved = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomDesk random(seed);
        auto& config = *random.desk.config;
        const auto doc = nlohmann::json::parse(keymapAndCombo_allApp(config, kExportTime));
        ASSERT_EQ(lint.document(doc), std::vector<std::string>{});

        const std::map<std::string, C> slots{{"Keymap Layer1...8 and Default in Safari", C::condition2},
                                             {"Keymap Layer1...8 and Default", C::condition0}};
        int rules = 0;
        for (const auto& rule : doc["rules"]) {
            const auto slot = slots.find(rule["description"]);
            if (slot == slots.end()) continue;
            ++rules;
            if (checkDelayedKeysFirst(rule["manipulators"], walkingOrder(config, slot->second))) ++moved;
        }
        EXPECT_EQ(rules, 2);
    }
    EXPECT_GT(moved, 40) << "the configurations should put keys out of their walking order";
}

// A duration key on the home row after a remap of the row above, both on two layers: the duration
// key's manipulators, layer 1 then layer 0, come before the remap's.
TEST(KeymapRuleOrder, HomeRowTapHoldBeforeTheRowAbove) {
    Desk desk;
    desk.map(desk.o, L::layer1, TK(TK::LetterKeys::x), 1);
    desk.map(desk.o, L::layer0, TK(TK::LetterKeys::y), 2);
    for (auto [layer, id] : {std::pair{L::layer1, 3}, std::pair{L::layer0, 4}}) {
        auto& t = desk.map(desk.f, layer, TK(TK::LetterKeys::f), id);
        t.setIsTapHoldEnabled(true);
        t.setTapHoldType(TapHoldType::duration);
        setHold(t, TK(TK::ModifierKeys::left_shift));
    }
    // The same source key on the other device, without a delayed action, moves with it.
    auto otherF = makeKey(FK(FK::LetterKeys::f));
    desk.keymap().other()->mainRows()->setOrderedKeys(RowIndex::row1, {desk.o, desk.p, otherF});
    desk.map(otherF, L::layer1, TK(TK::LetterKeys::z), 5);

    const auto rule = nlohmann::json::parse(*appAndItsLayers_keyboardKey(
        desk.slotDetail(C::condition0), C::condition0, desk.keymap(), *desk.config->macroCollection(),
        desk.keymap().keycodeRegion(), *desk.keymap().validSections(), desk.selections()));
    std::vector<std::string> order;
    for (const auto& m : rule["manipulators"]) {
        bool layer1 = false;
        for (const auto& c : m["conditions"]) layer1 = layer1 || c.value("name", "") == "layer1";
        auto entry = m["from"]["key_code"].get<std::string>();
        entry += layer1 ? '1' : '0';
        order.push_back(std::move(entry));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"f1", "f1", "f0", "o1", "o0"}));
    EXPECT_EQ(rule["manipulators"][0]["to"][0]["key_code"], "z") << "the other device's f, layer 1, first";
}

} // namespace
