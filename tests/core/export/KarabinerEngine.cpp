/*
 * Plays a list of timed inputs against the basic manipulators of a Karabiner rule document and
 * records the key events that would come out. The constructor flattens the rules into one list in
 * document order, and that order decides which manipulator takes a key. For each input, run()
 * first fires the timers that are due, then starts or releases a press. Presses and timers send
 * their event lists through postEvents(), which sets variables and hands keys to post(); those
 * variables feed back into the conditions judged for later keys. Inputs must be in time order, and
 * typed() and allReleased() describe the latest run.
 */
#include "KarabinerEngine.h"

#include <algorithm>
#include <limits>
#include <regex>
#include <set>
#include <stdexcept>

namespace kq::test {

namespace {

using json = nlohmann::json;

// engineKeyOf tries these members in order and takes the first one present. A type added here is
// accepted in from events and to events alike.
constexpr const char* kEventTypes[] = {
    "key_code",        "consumer_key_code", "apple_vendor_keyboard_key_code", "apple_vendor_top_case_key_code",
    "pointing_button", "generic_desktop"};

// The key an event object names, as the engine's inputs name keys; none for other events.
std::optional<std::string> engineKeyOf(const json& event) {
    for (const char* type : kEventTypes) {
        if (!event.contains(type)) continue;
        const std::string name = event[type].get<std::string>();
        // {"key_code": "a"} gives "a", while {"pointing_button": "button4"} gives
        // "pointing_button:button4". Inputs have to use the same spelling, since keys are matched
        // as plain strings.
        return std::string(type) == "key_code" ? name : std::string(type) + ":" + name;
    }
    return std::nullopt;
}

// Expects names with a side, plus "fn"; a bare "shift" is not found. Besides shaping the typed
// text, the answer decides in postEvents whether a key in the middle of a list stays down.
bool engineIsModifier(const std::string& key) {
    static const std::set<std::string> modifiers{"left_shift",    "right_shift",   "left_control",
                                                 "right_control", "left_option",   "right_option",
                                                 "left_command",  "right_command", "fn"};
    return modifiers.contains(key);
}

// "left_shift" and "right_shift" → "shift", and so on, in a fixed order for the typed text.
int engineModifierRank(const std::string& key) {
    // Testing the ending lets one function rank both "left_shift" and the bare word "shift", which
    // engineTyped passes when it sorts. Anything unmatched falls through to 4, the place of "fn".
    if (key.ends_with("shift")) return 0;
    if (key.ends_with("control")) return 1;
    if (key.ends_with("option")) return 2;
    if (key.ends_with("command")) return 3;
    return 4;
}

// The rank is the index into the array, so the order here and the numbers in engineModifierRank
// must change together.
std::string engineModifierWord(const std::string& key) {
    static const char* words[] = {"shift", "control", "option", "command", "fn"};
    return words[engineModifierRank(key)];
}

// A "modifiers" member of a to event (a list or one name), as key names.
std::vector<std::string> engineModifiersOf(const json& event) {
    std::vector<std::string> out;
    if (!event.contains("modifiers")) return out;
    const json& list = event["modifiers"];
    auto add = [&](const std::string& name) {
        // A name without a side becomes the left key, because engineIsModifier and the posted
        // events work with sided keys. "left_shift", "fn" and the like pass unchanged.
        if (name == "shift" || name == "control" || name == "option" || name == "command")
            out.push_back("left_" + name);
        else out.push_back(name);
    };
    if (list.is_string()) add(list.get<std::string>());
    else
        for (const auto& name : list) add(name.get<std::string>());
    return out;
}

std::int64_t engineParameter(const json& m, const char* name, std::int64_t fallback) {
    if (!m.contains("parameters") || !m["parameters"].contains(name)) return fallback;
    return m["parameters"][name].get<std::int64_t>();
}

bool engineSearches(const std::string& pattern, const std::string& text) {
    // Compiled once each: a rule file repeats a slot's pattern in every manipulator of the slot.
    static std::map<std::string, std::regex> compiled;
    auto at = compiled.find(pattern);
    // The search is unanchored, so a pattern matches anywhere in the text unless it carries ^ and
    // $. An invalid pattern throws std::regex_error before anything is stored.
    if (at == compiled.end()) at = compiled.emplace(pattern, std::regex(pattern, std::regex::ECMAScript)).first;
    return std::regex_search(text, at->second);
}

// What posted events type: see KarabinerEngine::typed.
std::string engineTyped(const std::vector<KarabinerEngine::Posted>& posted) {
    std::vector<std::string> tokens;
    std::map<std::string, bool> modifiersDown; // modifier → whether a key went down with it
    for (const auto& event : posted) {
        if (engineIsModifier(event.key)) {
            if (event.down) {
                modifiersDown[event.key] = false;
            } else if (auto at = modifiersDown.find(event.key); at != modifiersDown.end()) {
                // A modifier that went up without any key pressed meanwhile counts as typed
                // itself, at the moment of its release. Left shift down and up gives "left_shift";
                // with a pressed in between, the result is "shift+a". One still down at the end
                // adds no token of its own.
                if (!at->second) tokens.push_back(event.key);
                modifiersDown.erase(at);
            }
            continue;
        }
        if (!event.down) continue;
        std::vector<std::string> words;
        for (auto& [modifier, used] : modifiersDown) {
            used = true;
            const std::string word = engineModifierWord(modifier);
            // Left and right shift held together give one "shift".
            if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
        }
        // The map yields modifiers by name, which would put command before shift. Sorting by rank
        // makes the text "shift+command+a" whichever went down first.
        std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
            return engineModifierRank(a) < engineModifierRank(b);
        });
        std::string token;
        for (const auto& word : words) token += word + "+";
        tokens.push_back(token + event.key);
    }
    std::string out;
    for (const auto& token : tokens) out += (out.empty() ? "" : " ") + token;
    return out;
}

} // namespace

// One manipulator as the constructor read it; a run does not change it. The constructor passes its
// own fallbacks for the four times, so a changed default has to be changed there too.
struct KarabinerEngine::Manipulator {
    std::vector<std::string> fromKeys;
    bool simultaneous = false;
    std::string keyDownOrder = "insensitive";
    bool keyUpWhenAll = false;
    json conditions = json::array();
    json to = json::array();
    json toIfAlone = json::array();
    json toIfHeldDown = json::array();
    json toAfterKeyUp = json::array();
    // Kept apart from the two lists, so that an action with just one of them still gets its timer
    // and can be cancelled.
    bool delayed = false;
    json toIfInvoked = json::array();
    json toIfCanceled = json::array();
    std::int64_t aloneTimeout = 1000;
    std::int64_t heldDownThreshold = 500;
    std::int64_t delay = 500;
    std::int64_t simultaneousThreshold = 50;
};

// One activation of a manipulator, from key-down on. It stays in presses_ after its release,
// because a delayed action can still be invoked or cancelled then.
struct KarabinerEngine::Press {
    std::size_t manipulator = 0;
    std::vector<std::string> keys;
    std::set<std::string> stillDown;
    std::int64_t downTime = 0;
    bool alone = true;
    // Set when an event list that ran contained an event with "halt". It suppresses the press's
    // later to_if_alone, to_after_key_up and delayed events.
    bool halted = false;
    bool released = false;
    bool heldDownPending = false;
    bool delayedPending = false;
    // Keys this press has left down on the virtual keyboard, in the order pressed, until
    // releaseHeld lets them go.
    std::vector<std::string> toHeld;
    std::vector<std::string> heldDownHeld;
    std::vector<std::pair<std::string, json>> keyUpValues;
};

// A due time for one press. Timers are not removed when a press is released or cancelled; the
// pending flags in Press tell runTimers to ignore them.
struct KarabinerEngine::Timer {
    enum class Kind { heldDown, delayed };
    std::int64_t time;
    // Breaks ties between equal times: with both defaults at 500 ms, the held-down timer of a
    // press runs before its delayed one, as it was added first.
    std::uint64_t order;
    std::shared_ptr<Press> press;
    Kind kind;
};

KarabinerEngine::KarabinerEngine(const json& document) : KarabinerEngine(document, Device{}) {}

KarabinerEngine::KarabinerEngine(const json& document, Device device) : device_(device) {
    for (const auto& rule : document.at("rules"))
        for (const auto& m : rule.at("manipulators")) {
            // Whatever the model cannot play makes construction fail, so a test does not pass on a
            // rule that was silently skipped.
            if (m.value("type", "") != "basic") throw std::runtime_error("not a basic manipulator");
            Manipulator out;
            const json& from = m.at("from");
            if (from.contains("modifiers") && from["modifiers"].contains("mandatory"))
                throw std::runtime_error("mandatory modifiers are not modelled");
            if (from.contains("simultaneous")) {
                out.simultaneous = true;
                for (const auto& key : from["simultaneous"]) out.fromKeys.push_back(*engineKeyOf(key));
                const json options = from.value("simultaneous_options", json::object());
                out.keyDownOrder = options.value("key_down_order", "insensitive");
                out.keyUpWhenAll = options.value("key_up_when", "any") == "all";
            } else {
                auto key = engineKeyOf(from);
                if (!key) throw std::runtime_error("a from event the model does not know: " + from.dump());
                out.fromKeys.push_back(*key);
            }
            out.conditions = m.value("conditions", json::array());
            out.to = m.value("to", json::array());
            out.toIfAlone = m.value("to_if_alone", json::array());
            out.toIfHeldDown = m.value("to_if_held_down", json::array());
            out.toAfterKeyUp = m.value("to_after_key_up", json::array());
            if (m.contains("to_delayed_action")) {
                out.delayed = true;
                out.toIfInvoked = m["to_delayed_action"].value("to_if_invoked", json::array());
                out.toIfCanceled = m["to_delayed_action"].value("to_if_canceled", json::array());
            }
            out.aloneTimeout = engineParameter(m, "basic.to_if_alone_timeout_milliseconds", 1000);
            out.heldDownThreshold = engineParameter(m, "basic.to_if_held_down_threshold_milliseconds", 500);
            out.delay = engineParameter(m, "basic.to_delayed_action_delay_milliseconds", 500);
            out.simultaneousThreshold = engineParameter(m, "basic.simultaneous_threshold_milliseconds", 50);
            manipulators_.push_back(std::move(out));
        }
}

void KarabinerEngine::run(std::vector<Input> inputs) {
    // Each run starts afresh: nothing down, no variable set, no application in front.
    presses_.clear();
    timers_.clear();
    variables_.clear();
    application_.clear();
    language_ = "en";
    down_.clear();
    keyboard_.clear();
    passedThrough_.clear();
    posted_.clear();
    inputs_ = std::move(inputs);
    taken_.assign(inputs_.size(), false);
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        if (taken_[i]) continue;
        const Input& input = inputs_[i];
        // Timers due at exactly this time fire before the input. A key released at 500 ms with a
        // threshold of 500 has therefore already run its to_if_held_down.
        runTimers(input.time);
        switch (input.kind) {
        case Input::Kind::keyDown: keyDown(i); break;
        case Input::Kind::keyUp: keyUp(input); break;
        case Input::Kind::variable: variables_[input.name] = input.value; break;
        case Input::Kind::application: application_ = input.name; break;
        case Input::Kind::language: language_ = input.name; break;
        // An idle input matters through its time alone, which has already let the due timers fire.
        case Input::Kind::idle: break;
        }
    }
    // Fires whatever is still pending, as if no further input ever came.
    runTimers(std::numeric_limits<std::int64_t>::max());
}

void KarabinerEngine::keyDown(std::size_t at) {
    const Input& input = inputs_[at];
    bool taken = false;
    for (std::size_t i = 0; i < manipulators_.size(); ++i) {
        // A key-down this manipulator's own press is not made of: the press is no longer alone,
        // and its delayed action is cancelled.
        for (const auto& press : presses_) {
            // Presses are dealt with at their own manipulator's turn. Variables set by
            // to_if_canceled are thus seen by the conditions of this manipulator and those after
            // it, but not by earlier ones, already judged.
            if (press->manipulator != i) continue;
            if (!press->released && press->stillDown.contains(input.name)) continue;
            press->alone = false;
            if (press->delayedPending) {
                press->delayedPending = false;
                if (!press->halted && postEvents(manipulators_[i].toIfCanceled, input.time, false, nullptr, nullptr))
                    press->halted = true;
            }
        }
        // The loop goes on after the key is taken, so that presses of later manipulators still
        // lose their alone state and delayed action.
        if (taken) continue;
        const Manipulator& m = manipulators_[i];
        if (std::find(m.fromKeys.begin(), m.fromKeys.end(), input.name) == m.fromKeys.end()) continue;
        if (!conditionsHold(m.conditions)) continue;
        if (m.simultaneous) {
            auto others = simultaneous(m, at);
            if (!others) continue;
            // run() skips these inputs; otherwise the combo's other keys would be handled a second
            // time as key-downs of their own.
            for (std::size_t other : *others) taken_[other] = true;
        }
        taken = true;
        startPress(i, m.fromKeys, input.time);
    }
    if (!taken) {
        // Counted so that keyUp can post the matching release for a key no manipulator took.
        ++passedThrough_[input.name];
        post(input.time, true, input.name);
    }
}

// Looks ahead in the inputs from the first key-down and returns the indexes of the other keys'
// downs, or nothing if the combo fails. With j at 0, k at 30 and a threshold of 50, the combo
// succeeds and its press starts at 0, not at 30.
std::optional<std::vector<std::size_t>> KarabinerEngine::simultaneous(const Manipulator& m, std::size_t at) const {
    const Input& first = inputs_[at];
    std::vector<std::string> order{first.name};
    std::vector<std::size_t> takenInputs;
    for (std::size_t j = at + 1; j < inputs_.size() && order.size() < m.fromKeys.size(); ++j) {
        if (taken_[j]) continue;
        const Input& input = inputs_[j];
        // Measured from the first key, not from the previous one; a gap of exactly the threshold
        // still counts.
        if (input.time - first.time > m.simultaneousThreshold) break;
        const bool inCombo = std::find(m.fromKeys.begin(), m.fromKeys.end(), input.name) != m.fromKeys.end();
        const bool seen = std::find(order.begin(), order.end(), input.name) != order.end();
        if (input.kind == Input::Kind::keyDown) {
            // A foreign key, or a second down of the same key, breaks the combo. So does releasing
            // one of its keys before the rest are down.
            if (!inCombo || seen) return std::nullopt;
            order.push_back(input.name);
            takenInputs.push_back(j);
        } else if (input.kind == Input::Kind::keyUp && seen) {
            return std::nullopt;
        }
    }
    if (order.size() < m.fromKeys.size()) return std::nullopt;
    std::vector<std::string> reversed(m.fromKeys.rbegin(), m.fromKeys.rend());
    // Any order value other than the two strict ones accepts the keys in whatever order they came.
    if (m.keyDownOrder == "strict" && order != m.fromKeys) return std::nullopt;
    if (m.keyDownOrder == "strict_inverse" && order != reversed) return std::nullopt;
    return takenInputs;
}

void KarabinerEngine::startPress(std::size_t manipulator, std::vector<std::string> keys, std::int64_t time) {
    const Manipulator& m = manipulators_[manipulator];
    auto press = std::make_shared<Press>();
    press->manipulator = manipulator;
    press->stillDown = std::set<std::string>(keys.begin(), keys.end());
    press->keys = std::move(keys);
    press->downTime = time;
    // The last key of "to" stays down until the press is released or its held-down events replace
    // it.
    if (postEvents(m.to, time, true, &press->toHeld, &press->keyUpValues)) press->halted = true;
    if (!m.toIfHeldDown.empty()) {
        press->heldDownPending = true;
        timers_.push_back({time + m.heldDownThreshold, timerOrder_++, press, Timer::Kind::heldDown});
    }
    if (m.delayed) {
        press->delayedPending = true;
        timers_.push_back({time + m.delay, timerOrder_++, press, Timer::Kind::delayed});
    }
    presses_.push_back(std::move(press));
}

void KarabinerEngine::keyUp(const Input& input) {
    // Newest press first, so the key-up goes to the latest press that still counts the key as
    // down.
    for (auto it = presses_.rbegin(); it != presses_.rend(); ++it) {
        Press& press = **it;
        if (!press.stillDown.erase(input.name)) continue;
        // Without "all", the first key up releases a combo. The other keys' releases are still
        // erased from stillDown here and end at the return, so they post nothing.
        const bool waitForAll = manipulators_[press.manipulator].keyUpWhenAll && !press.stillDown.empty();
        if (!press.released && !waitForAll) release(press, input.time);
        return;
    }
    if (auto at = passedThrough_.find(input.name); at != passedThrough_.end() && at->second > 0) {
        --at->second;
        post(input.time, false, input.name);
    }
}

void KarabinerEngine::release(Press& press, std::int64_t time) {
    const Manipulator& m = manipulators_[press.manipulator];
    press.released = true;
    releaseHeld(press.toHeld, time);
    // Done before the lists below, so their conditions already see the key-up values.
    for (const auto& [name, value] : press.keyUpValues) variables_[name] = value;
    press.keyUpValues.clear();
    press.heldDownPending = false;
    releaseHeld(press.heldDownHeld, time);
    // The limit is exclusive: with 1000 ms, a release after 999 counts as alone and one after 1000
    // does not. A halt in this list also stops to_after_key_up.
    if (!m.toIfAlone.empty() && !press.halted && press.alone && time - press.downTime < m.aloneTimeout)
        if (postEvents(m.toIfAlone, time, false, nullptr, nullptr)) press.halted = true;
    if (!m.toAfterKeyUp.empty() && !press.halted) postEvents(m.toAfterKeyUp, time, false, nullptr, nullptr);
}

void KarabinerEngine::runTimers(std::int64_t until) {
    for (;;) {
        auto next = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
            return a.time != b.time ? a.time < b.time : a.order < b.order;
        });
        if (next == timers_.end() || next->time > until) return;
        const Timer timer = *next;
        // Removed before its events run; the copy keeps the press alive and stays valid after the
        // erase.
        timers_.erase(next);
        Press& press = *timer.press;
        const Manipulator& m = manipulators_[press.manipulator];
        if (timer.kind == Timer::Kind::heldDown) {
            if (!press.heldDownPending || press.released) continue;
            press.heldDownPending = false;
            // The "to" keys go up before the held-down keys go down, so the two do not overlap.
            releaseHeld(press.toHeld, timer.time);
            if (postEvents(m.toIfHeldDown, timer.time, true, &press.heldDownHeld, &press.keyUpValues))
                press.halted = true;
        } else {
            // Being released does not matter here: for a key tapped from 0 to 50 with a delay of
            // 500, to_if_invoked runs at 500 unless another key-down cancelled it.
            if (!press.delayedPending) continue;
            press.delayedPending = false;
            if (!press.halted) postEvents(m.toIfInvoked, timer.time, false, nullptr, nullptr);
        }
    }
}

bool KarabinerEngine::postEvents(const json& events, std::int64_t time, bool holdLast, std::vector<std::string>* held,
                                 std::vector<std::pair<std::string, json>>* keyUpValues) {
    // The events' conditions are judged as the variables stand when the list runs, before any of
    // its own set_variables.
    std::vector<bool> holds;
    holds.reserve(events.size());
    for (const json& event : events)
        holds.push_back(!event.contains("conditions") || conditionsHold(event["conditions"]));
    bool halt = false;
    for (std::size_t k = 0; k < events.size(); ++k) {
        const json& event = events[k];
        if (!holds[k]) continue;
        // Halt does not cut this list short; the remaining events still run, and the caller stores
        // the result in the press.
        if (event.value("halt", false)) halt = true;
        if (event.contains("set_variable")) {
            const json& variable = event["set_variable"];
            variables_[variable.at("name").get<std::string>()] = variable.at("value");
            // Callers that pass no list have no release to come, so a key_up_value is dropped for
            // them.
            if (variable.contains("key_up_value") && keyUpValues)
                keyUpValues->emplace_back(variable["name"].get<std::string>(), variable["key_up_value"]);
            continue;
        }
        std::string key;
        if (auto named = engineKeyOf(event)) key = *named;
        else if (event.contains("software_function")) key = "software_function";
        else if (event.contains("mouse_key")) key = "mouse_key";
        else throw std::runtime_error("a to event the model does not know: " + event.dump());
        const std::vector<std::string> modifiers = engineModifiersOf(event);
        // With holdLast, [a, b] taps a and holds b, while [left_shift, a] holds both. Position is
        // counted in the whole list, including events skipped by their conditions.
        const bool keep = holdLast && held && (k + 1 == events.size() || engineIsModifier(key));
        for (const auto& modifier : modifiers) post(time, true, modifier);
        post(time, true, key);
        if (keep) {
            held->insert(held->end(), modifiers.begin(), modifiers.end());
            held->push_back(key);
        } else {
            post(time, false, key);
            for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) post(time, false, *it);
        }
    }
    return halt;
}

void KarabinerEngine::releaseHeld(std::vector<std::string>& held, std::int64_t time) {
    for (auto it = held.rbegin(); it != held.rend(); ++it) post(time, false, *it);
    // Cleared so that the second call at release posts nothing when the held-down timer has
    // already let the keys go.
    held.clear();
}

void KarabinerEngine::post(std::int64_t time, bool down, const std::string& key) {
    int& count = down_[key];
    // The count follows every press and release asked for, even those the keyboard ignores. Two
    // presses of left_shift and one release leave 1, so allReleased() reports the missing release
    // although the key is already up.
    count += down ? 1 : -1;
    // The virtual keyboard holds a set of keys: a key pressed while it is down changes nothing,
    // and its first release lets it go.
    if (keyboard_.contains(key) == down) return;
    if (down) keyboard_.insert(key);
    else keyboard_.erase(key);
    posted_.push_back({time, down, key});
}

bool KarabinerEngine::conditionsHold(const json& conditions) const {
    return std::all_of(conditions.begin(), conditions.end(), [&](const json& c) { return conditionHolds(c); });
}

bool KarabinerEngine::conditionHolds(const json& c) const {
    const std::string type = c.at("type").get<std::string>();
    if (type == "variable_if" || type == "variable_unless") {
        const auto at = variables_.find(c.at("name").get<std::string>());
        // A variable never set compares as 0, so variable_if with value 0 holds at the start of a
        // run.
        const json value = at == variables_.end() ? json(0) : at->second;
        return (value == c.at("value")) == (type == "variable_if");
    }
    if (type == "device_if" || type == "device_unless") {
        bool any = false;
        // One matching entry is enough, but within an entry each of these fields that is present
        // must match. An id the device does not have fails the entry.
        for (const auto& identifiers : c.at("identifiers")) {
            bool all = true;
            auto check = [&](const char* field, const std::optional<std::int64_t>& own) {
                if (identifiers.contains(field) && (!own || identifiers[field].get<std::int64_t>() != *own))
                    all = false;
            };
            check("vendor_id", device_.vendorID);
            check("product_id", device_.productID);
            check("location_id", device_.locationID);
            if (identifiers.contains("is_built_in_keyboard") &&
                identifiers["is_built_in_keyboard"].get<bool>() != device_.isBuiltInKeyboard)
                all = false;
            any = any || all;
        }
        return any == (type == "device_if");
    }
    if (type == "frontmost_application_if" || type == "frontmost_application_unless") {
        bool any = false;
        // No application is in front at the start, so the patterns are searched in an empty string
        // until an application input arrives.
        for (const auto& pattern : c.value("bundle_identifiers", json::array()))
            any = any || engineSearches(pattern.get<std::string>(), application_);
        return any == (type == "frontmost_application_if");
    }
    if (type == "input_source_if" || type == "input_source_unless") {
        bool any = false;
        for (const auto& source : c.at("input_sources"))
            any = any ||
                  (source.contains("language") && engineSearches(source["language"].get<std::string>(), language_));
        return any == (type == "input_source_if");
    }
    // Throws instead of answering false, since a false answer would quietly switch the manipulator
    // off.
    throw std::runtime_error("a condition the model does not know: " + type);
}

std::string KarabinerEngine::typed() const { return engineTyped(posted_); }

bool KarabinerEngine::allReleased() const {
    return std::all_of(down_.begin(), down_.end(), [](const auto& entry) { return entry.second == 0; });
}

std::string typedOf(const std::vector<KarabinerEngine::Posted>& posted) { return engineTyped(posted); }

} // namespace kq::test
