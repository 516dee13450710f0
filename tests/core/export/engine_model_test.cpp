// The model of Karabiner-Elements' event engine (KarabinerEngine.h) against what the engine itself
// posted for the scenarios in tests/data/karabiner/keyquilt-shapes/sim, and against the documented
// effect of "halt" on Karabiner-Elements' own test rules.

#include <gtest/gtest.h>

#include "../GoldenFile.h"
#include "KarabinerEngine.h"

using namespace kq::test;
using json = nlohmann::json;

namespace {

const std::string kSim = KEYQUILT_TEST_DATA "/karabiner/keyquilt-shapes/sim/";

// Paths are resolved against kSim, so the file names listed inside a scenario table can be passed
// back in unchanged.
json simFile(const std::string& path) { return json::parse(readFile(kSim + path)); }

// A recorded input queue as the model's inputs.
std::vector<KarabinerEngine::Input> simInputs(const json& queue) {
    using Kind = KarabinerEngine::Input::Kind;
    std::vector<KarabinerEngine::Input> inputs;
    for (const auto& entry : queue) {
        // An entry with an action carries no key event and keeps its time at the top level instead
        // of under event_time_stamp, so it has to be handled before the reads below.
        if (entry.contains("action")) {
            inputs.push_back({Kind::idle, entry["time_stamp"].get<std::int64_t>(), {}});
            continue;
        }
        const std::int64_t time = entry["event_time_stamp"]["time_stamp"].get<std::int64_t>();
        const json& event = entry["event"];
        const std::string type = event["type"].get<std::string>();
        const bool down = entry["event_type"] == "key_down";
        if (type == "momentary_switch_event") {
            // Only the first member is read: its name is the kind of key, its value the key.
            // {"key_code": "a"} becomes "a", while any other kind keeps its prefix, as in
            // "consumer_key_code:mute".
            const auto& key = event["momentary_switch_event"].items().begin();
            const std::string name = key.key() == "key_code" ? key.value().get<std::string>()
                                                             : key.key() + ":" + key.value().get<std::string>();
            inputs.push_back({down ? Kind::keyDown : Kind::keyUp, time, name});
        } else if (type == "set_variable") {
            // The variable is passed on once, for the key_down entry; the matching key_up adds no
            // input.
            if (down)
                inputs.push_back({Kind::variable, time, event["set_variable"]["name"].get<std::string>(),
                                  event["set_variable"]["value"]});
        } else if (type == "frontmost_application_changed") {
            inputs.push_back(
                {Kind::application, time, event["frontmost_application"]["bundle_identifier"].get<std::string>()});
        } else {
            // ADD_FAILURE marks the test as failed but lets the loop go on. The fatal FAIL() would
            // not compile here, since it returns without a value.
            ADD_FAILURE() << "an input the test does not read: " << type;
        }
    }
    return inputs;
}

// The keyboard states Karabiner-Elements posted, as the key-downs and key-ups between them.
std::vector<KarabinerEngine::Posted> simPosted(const json& states) {
    std::vector<KarabinerEngine::Posted> posted;
    // These two sets hold the previous state. They start empty, so everything in the first state
    // counts as newly pressed.
    std::set<std::string> keys;
    std::set<std::string> modifiers;
    for (const auto& state : states) {
        const std::int64_t time = state["time_stamp"].get<std::int64_t>();
        std::set<std::string> nextKeys;
        for (const auto& key : state["keyboard_input"]["keys"]) nextKeys.insert(key.begin().value().get<std::string>());
        std::set<std::string> nextModifiers;
        for (const auto& modifier : state["keyboard_input"]["modifiers"])
            nextModifiers.insert(modifier.get<std::string>());
        // Changes within one state share its time, so their order is fixed here: keys up,
        // modifiers up, modifiers down, keys down. A key that arrives together with its modifier
        // thus follows it. Going from left_shift and a to b alone gives a up, left_shift up, b
        // down. Inside each group the order is that of the sorted set, by name.
        for (const auto& key : keys)
            if (!nextKeys.contains(key)) posted.push_back({time, false, key});
        for (const auto& modifier : modifiers)
            if (!nextModifiers.contains(modifier)) posted.push_back({time, false, modifier});
        for (const auto& modifier : nextModifiers)
            if (!modifiers.contains(modifier)) posted.push_back({time, true, modifier});
        for (const auto& key : nextKeys)
            if (!keys.contains(key)) posted.push_back({time, true, key});
        // The sets are replaced only after all four comparisons, which need the old and the new
        // state side by side.
        keys = std::move(nextKeys);
        modifiers = std::move(nextModifiers);
    }
    return posted;
}

} // namespace

TEST(EngineModel, TypesWhatKarabinerElementsPostedForEachRecordedScenario) {
    int count = 0;
    for (const char* table :
         {"json/tests_doc.json", "json/tests_mt.json", "json/tests_combo.json", "json/tests_lists.json"}) {
        const json scenarios = simFile(table);
        for (const auto& scenario : scenarios) {
            SCOPED_TRACE(scenario["description"].get<std::string>());
            json document{{"rules", json::array()}};
            for (const auto& rules : scenario["rules"]) {
                // The parsed file needs a name: looping directly over simFile(...)["rules"] would
                // leave a reference into a destroyed temporary before C++23.
                const json file = simFile(rules.get<std::string>());
                for (const auto& rule : file["rules"]) document["rules"].push_back(rule);
            }
            // A new engine for each scenario keeps held keys and variables from leaking into the
            // next one.
            KarabinerEngine engine(document);
            engine.run(simInputs(simFile(scenario["input_event_queue"].get<std::string>())));
            const auto expected =
                simPosted(simFile(scenario["expected_post_event_to_virtual_devices_queue"].get<std::string>()));
            EXPECT_EQ(engine.typed(), typedOf(expected));
            EXPECT_TRUE(engine.allReleased());
            ++count;
        }
    }
    // Without this count, an empty table would pass unnoticed. It has to change whenever a
    // scenario is added or removed.
    EXPECT_EQ(count, 18);
}

// Karabiner-Elements' own rules for "halt", run as its documentation describes them: a halt in
// to_if_held_down or to_if_alone stops to_after_key_up.
TEST(EngineModel, HaltStopsWhatTheReleaseWouldPost) {
    // The last argument makes the parser skip comments, which a .jsonc file may contain; the one
    // before it keeps exceptions on for malformed input.
    const json rules =
        json::parse(readFile(KEYQUILT_TEST_DATA "/karabiner/ke-tests/rules/halt.jsonc"), nullptr, true, true);
    json manipulators = json::array();
    // Only manipulators triggered by a plain key code are kept; those whose "from" names modifiers
    // are left out.
    for (const auto& m : rules)
        if (m["from"].contains("key_code") && !m["from"].contains("modifiers")) manipulators.push_back(m);
    // Fatal, because the cases below mean nothing if the filter picks a different set of rules.
    ASSERT_EQ(manipulators.size(), 3u);
    // The nested braces build, from the inside out, an object with "manipulators", an array
    // holding that one rule, and the document object around it.
    const json document{{"rules", {{{"manipulators", manipulators}}}}};
    using E = KarabinerEngine;
    struct Case {
        const char* name;
        std::vector<E::Input> inputs;
        const char* typed;
    };
    // press takes the key, the time it goes down and the time it comes up, in milliseconds.
    // Against Karabiner-Elements' defaults of 500 for held down and 1000 for alone, 100 is short
    // of both, 700 passes the first and 1200 passes both.
    const std::vector<Case> cases{
        {"held down: f3, then f4 with halt; no f2 on the release", E::press("f1", 0, 700), "f3 f4"},
        {"released before the threshold: only to_after_key_up", E::press("f1", 0, 100), "f2"},
        {"tapped: f7 with halt; no f6", E::press("f5", 0, 100), "f7"},
        {"held past the alone timeout: f6 alone", E::press("f5", 0, 1200), "f6"},
        {"with to_if_alone's modifiers", E::press("f13", 0, 100), "f14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        E engine(document);
        engine.run(c.inputs);
        EXPECT_EQ(engine.typed(), c.typed);
        EXPECT_TRUE(engine.allReleased());
    }
}
