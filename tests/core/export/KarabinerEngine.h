#pragma once

// A model of how Karabiner-Elements' event engine runs the manipulators of a rule document, enough
// to say what a person's tap, hold or roll types with the rules we write. It follows the engine's
// documented semantics and is checked against the scenarios Karabiner-Elements 16.1.28 ran in
// tests/data/karabiner/keyquilt-shapes/sim (engine_model_test.cpp):
//
// - An input event runs through the manipulators in document order; the first whose "from" and
//   conditions match takes a key-down, and the manipulator that took a key-down takes its key-up.
//   Every manipulator still sees a key-down it did not take (after the earlier ones posted what
//   they post): it makes its own pressed key no longer "alone" and cancels its pending
//   "to_delayed_action" ("to_if_canceled").
// - "to" is posted on the press: every event but the last is tapped, the last (and a modifier
//   key) is held until the release; a set_variable's "key_up_value" is set on the release. The
//   virtual keyboard holds a set of keys: a key posted down while it is down types nothing again,
//   and its first release lets it go.
// - "to_if_alone" is tapped on the release when no other key went down meanwhile, within
//   basic.to_if_alone_timeout_milliseconds (1000). "to_if_held_down" is posted once the key was
//   down basic.to_if_held_down_threshold_milliseconds (500), after the release of what "to" holds;
//   its last event is held until the release. "to_delayed_action" runs
//   basic.to_delayed_action_delay_milliseconds (500) after the press.
// - An event with "halt" stops what the press would still post: "to_if_alone" and
//   "to_after_key_up" on the release, and both branches of "to_delayed_action".
// - "from.simultaneous" takes keys that all go down within basic.simultaneous_threshold_milliseconds
//   (50) of the first, in the order key_down_order asks, before any of them goes up or another
//   key goes down; its "to" is released when one of them goes up, or all with key_up_when "all".
// - Conditions: variable_if / variable_unless (a variable never set holds 0), device_if,
//   frontmost_application_if and input_source_if (language), their _unless forms, and conditions
//   inside "to" events. Those of a list's events are judged when the list runs, before the list's
//   own set_variables: `to: [set v=1, {b if v==1}]` types no b on the first press.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kq::test {

class KarabinerEngine {
public:
    using json = nlohmann::json;

    // What a device_if condition is matched against.
    struct Device {
        std::optional<std::int64_t> vendorID;
        std::optional<std::int64_t> productID;
        std::optional<std::int64_t> locationID;
        bool isBuiltInKeyboard = false;
    };

    // One input event at a time in milliseconds. A key is named as in a "from" event: "j" for a
    // key_code, otherwise "<event type>:<name>" ("consumer_key_code:mute").
    struct Input {
        enum class Kind { keyDown, keyUp, variable, application, language, idle };
        Kind kind;
        std::int64_t time;
        std::string name;     // the key, the variable, the bundle identifier or the language
        json value = nullptr; // the variable's value
    };

    // One event posted to the virtual keyboard.
    struct Posted {
        std::int64_t time;
        bool down;
        std::string key;
    };

    // The manipulators of every rule of `document`, in order.
    explicit KarabinerEngine(const json& document);
    KarabinerEngine(const json& document, Device device);

    // Runs the inputs (in time order), then lets every pending timer run. Each run starts from
    // nothing pressed and no variable set, so one engine runs the document for many inputs.
    void run(std::vector<Input> inputs);

    const std::vector<Posted>& posted() const { return posted_; }
    // Each key posted down, with the modifiers down at that moment ("shift+1", "h"), separated
    // by spaces; a modifier key that went down alone is written as itself ("left_shift").
    std::string typed() const;
    // Whether every key posted down was posted up again, as many times.
    bool allReleased() const;

    // Builders of input queues.
    static Input down(const std::string& key, std::int64_t time) { return {Input::Kind::keyDown, time, key}; }
    static Input up(const std::string& key, std::int64_t time) { return {Input::Kind::keyUp, time, key}; }
    // A key down from `from` to `to`.
    static std::vector<Input> press(const std::string& key, std::int64_t from, std::int64_t to) {
        return {down(key, from), up(key, to)};
    }

private:
    struct Manipulator;
    struct Press;
    struct Timer;

    void keyDown(std::size_t input);
    void keyUp(const Input& input);
    void runTimers(std::int64_t until);
    bool conditionsHold(const json& conditions) const;
    bool conditionHolds(const json& condition) const;
    // Matches a simultaneous "from" for the key-down inputs_[at]; the inputs it takes on success.
    std::optional<std::vector<std::size_t>> simultaneous(const Manipulator& m, std::size_t at) const;
    void startPress(std::size_t manipulator, std::vector<std::string> keys, std::int64_t time);
    void release(Press& press, std::int64_t time);

    // Posting.
    void post(std::int64_t time, bool down, const std::string& key);
    // Posts a list of "to" events. `holdLast` keeps the last one (and modifier keys) down, into
    // `held`; otherwise every key is tapped. Returns whether an event had "halt".
    bool postEvents(const json& events, std::int64_t time, bool holdLast, std::vector<std::string>* held,
                    std::vector<std::pair<std::string, json>>* keyUpValues);
    void releaseHeld(std::vector<std::string>& held, std::int64_t time);

    std::vector<Manipulator> manipulators_;
    Device device_;
    std::vector<Input> inputs_;
    std::vector<bool> taken_; // inputs a simultaneous "from" took ahead of their turn
    std::vector<std::shared_ptr<Press>> presses_;
    std::vector<Timer> timers_;
    std::uint64_t timerOrder_ = 0;
    std::map<std::string, json> variables_;
    std::string application_;
    std::string language_ = "en";
    std::map<std::string, int> down_; // keys asked down and how many times, less the releases
    std::set<std::string> keyboard_;  // the keys the virtual keyboard holds down
    std::map<std::string, int> passedThrough_;
    std::vector<Posted> posted_;
};

// What posted events type, written as KarabinerEngine::typed writes it.
std::string typedOf(const std::vector<KarabinerEngine::Posted>& posted);

} // namespace kq::test
