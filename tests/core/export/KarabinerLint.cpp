/*
 * Walks the JSON of one manipulator, or of a whole rule document, and collects a text for each
 * shape it does not accept instead of stopping at the first. Each level hands its members down: a
 * manipulator to its from, event lists, parameters and conditions, an event list to its events,
 * and an event back to the condition checks. The checks share the problems_ list, which is emptied
 * at the start of each manipulator, so a caller has to keep the returned copy. Event key names
 * come from the KeEventNames tables and modifier names from a file of the test data.
 */
#include "KarabinerLint.h"

// Compiled once: std::regex is slow to compile, and every export test uses the linter.

#include <fstream>
#include <regex>
#include <set>

namespace kq::test {

// Starts from an empty list, so one linter can be used for many manipulators without carrying
// problems over. The result is a copy of problems_, which the next call clears.
std::vector<std::string> KarabinerLint::manipulator(const json& m) {
    problems_.clear();
    // Nothing below can be judged without members, so this is the only problem reported for such a
    // value.
    if (!m.is_object()) return fail("manipulator is not an object");
    static const std::set<std::string> keys{"type",
                                            "description",
                                            "from",
                                            "to",
                                            "to_if_alone",
                                            "to_if_held_down",
                                            "to_after_key_up",
                                            "to_delayed_action",
                                            "parameters",
                                            "conditions"};
    // Every member is visited even after a problem, so one call lists them all. The loop sees only
    // members that are present; missing ones are asked for after it.
    for (const auto& [key, value] : m.items()) {
        if (!keys.contains(key)) {
            problem("unknown manipulator key " + key);
            continue;
        }
        if (key == "type") {
            if (value != "basic") problem("type is not basic");
        } else if (key == "description") {
            if (!value.is_string()) problem("description is not a string");
        } else if (key == "from") {
            from(value);
        } else if (key == "to_delayed_action") {
            if (!value.is_object()) {
                problem("to_delayed_action is not an object");
                continue;
            }
            // The events of a branch are checked even when its name is unknown, so a misspelled
            // branch still shows the problems inside it.
            for (const auto& [branch, events] : value.items()) {
                if (branch != "to_if_invoked" && branch != "to_if_canceled") problem("unknown key " + branch);
                eventList(events, branch);
            }
        } else if (key == "parameters") {
            parameters(value);
        } else if (key == "conditions") {
            conditionList(value);
        } else {
            // Reached by to, to_if_alone, to_if_held_down and to_after_key_up, which share one
            // shape. A key added to the set above without a branch of its own would be checked as
            // an event list too.
            eventList(value, key);
        }
    }
    if (!m.contains("type")) problem("no type");
    if (!m.contains("from")) problem("no from");
    return problems_;
}

// Joins the problems of all manipulators in document order, without saying which manipulator each
// belongs to. A rule without a manipulators member adds nothing.
std::vector<std::string> KarabinerLint::document(const json& doc) {
    std::vector<std::string> all;
    if (!doc.is_object() || !doc.contains("rules") || !doc["rules"].is_array()) return {"no rules"};
    for (const auto& rule : doc["rules"])
        for (const auto& m : rule.value("manipulators", json::array())) {
            // The copy is needed: the next call to manipulator empties problems_.
            auto found = manipulator(m);
            all.insert(all.end(), found.begin(), found.end());
        }
    return all;
}

// Answers yes or no and leaves problems_ alone, so it can be called without a linter. An empty
// object passes.
bool KarabinerLint::ownParameters(const json& parameters) {
    static const std::set<std::string> known{
        "basic.simultaneous_threshold_milliseconds", "basic.to_if_alone_timeout_milliseconds",
        "basic.to_if_held_down_threshold_milliseconds", "basic.to_delayed_action_delay_milliseconds"};
    // The integer test comes before the range tests, so a fraction is refused and not cut down by
    // get: 500 passes, while 500.5, -1 and 2147483648 fail. The upper bound is the largest signed
    // 32-bit number.
    for (const auto& [key, value] : parameters.items())
        if (!known.contains(key) || !value.is_number_integer() || value.get<long long>() < 0 ||
            value.get<long long>() > 2147483647)
            return false;
    return true;
}

// Adds one problem and returns the whole list, so a caller can report and leave in one statement.
std::vector<std::string> KarabinerLint::fail(std::string text) {
    problems_.push_back(std::move(text));
    return problems_;
}

void KarabinerLint::problem(std::string text) { problems_.push_back(std::move(text)); }

const KeEventNames& KarabinerLint::names() { return KeEventNames::load(); }

// Tells by the constructor, which throws std::regex_error on a pattern such as "a(". The pattern
// is only compiled here, never matched against a name.
bool KarabinerLint::compiles(const std::string& pattern) {
    try {
        std::regex r(pattern, std::regex::ECMAScript);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The same accepted names serve from and to; `where` only tells the message which side it is
// about.
void KarabinerLint::modifierNames(const json& list, const std::string& where) {
    if (!list.is_array()) {
        problem(where + " modifiers is not an array");
        return;
    }
    // The file is read on the first call and kept. If it is missing or does not parse, the
    // exception leaves the set uninitialised and the next call tries again.
    static const std::set<std::string> accepted = [] {
        std::set<std::string> out;
        std::ifstream in(KEYQUILT_TEST_DATA "/karabiner/ke-event-names.json");
        const auto doc = nlohmann::json::parse(in);
        for (const auto& name : doc.at("modifiers_accepted_in_both_from_and_to")) out.insert(name);
        return out;
    }();
    // The type is tested first because get<std::string> throws on other values. dump() can print
    // an entry of whatever type in the message.
    for (const auto& name : list)
        if (!name.is_string() || !accepted.contains(name.get<std::string>()))
            problem(where + " unknown modifier " + name.dump());
}

// The result says only whether the key is an event key, not whether its value is good. For
// {"key_code": 5} it adds one problem and still returns true, so the caller counts an event and
// does not also report an unknown key. When it returns false it has added nothing.
bool KarabinerLint::namedKey(const std::string& key, const json& value, Dir direction) {
    if (!names().knowsEventKey(direction, key)) return false;
    if (!value.is_string()) {
        problem(key + " is not a string");
    } else if (!names().accepts(direction, key, value.get<std::string>())) {
        problem("unknown " + key + " " + value.dump());
    }
    return true;
}

void KarabinerLint::from(const json& f) {
    if (!f.is_object()) {
        problem("from is not an object");
        return;
    }
    // Counts named keys and simultaneous lists. Zero is a problem, but unlike in toEvent a count
    // above one is not.
    int events = 0;
    for (const auto& [key, value] : f.items()) {
        if (namedKey(key, value, Dir::from)) {
            ++events;
        } else if (key == "modifiers") {
            if (!value.is_object()) {
                problem("from modifiers is not an object");
                continue;
            }
            for (const auto& [kind, list] : value.items()) {
                if (kind != "optional" && kind != "mandatory") problem("unknown from modifiers key " + kind);
                modifierNames(list, "from");
            }
        } else if (key == "simultaneous") {
            if (!value.is_array() || value.empty()) {
                problem("simultaneous is not a list");
                continue;
            }
            // Counted only after the list proved non-empty, so an empty simultaneous list alone
            // also yields "from names no key".
            ++events;
            for (const auto& entry : value) {
                // Exactly one member is required before begin() is read below, since begin() of an
                // empty object points at nothing.
                if (!entry.is_object() || entry.size() != 1) {
                    problem("simultaneous entry is not one key");
                    continue;
                }
                if (!namedKey(entry.begin().key(), entry.begin().value(), Dir::from))
                    problem("simultaneous entry has unknown event key " + entry.begin().key());
            }
        } else if (key == "simultaneous_options") {
            if (!value.is_object()) problem("simultaneous_options is not an object");
            static const std::set<std::string> options{"detect_key_down_uninterruptedly", "key_down_order",
                                                       "key_up_order", "key_up_when", "to_after_key_up"};
            for (const auto& [option, v] : value.items()) {
                if (!options.contains(option)) problem("unknown simultaneous option " + option);
                if (option == "detect_key_down_uninterruptedly" && !v.is_boolean())
                    problem("detect_key_down_uninterruptedly is not a boolean");
                // Comparing a json value with a text is false for values of other types, so a
                // number or null is reported here without a type test of its own.
                if ((option == "key_down_order" || option == "key_up_order") &&
                    !(v == "insensitive" || v == "strict" || v == "strict_inverse"))
                    problem("bad " + option);
                if (option == "key_up_when" && !(v == "any" || v == "all")) problem("bad key_up_when");
            }
        } else {
            problem("unknown from key " + key);
        }
    }
    if (events == 0) problem("from names no key");
}

// An empty list is accepted. `where` carries the name of the list into the messages of its events.
void KarabinerLint::eventList(const json& list, const std::string& where) {
    if (!list.is_array()) {
        problem(where + " is not an array");
        return;
    }
    for (const auto& event : list) toEvent(event, where);
}

void KarabinerLint::toEvent(const json& e, const std::string& where) {
    if (!e.is_object()) {
        problem(where + " entry is not an object");
        return;
    }
    // An entry must name exactly one event; modifiers, lazy, conditions and the like only qualify
    // it. {"key_code": "a", "lazy": true} counts 1 and passes, {"lazy": true} counts 0, and a
    // key_code beside a set_variable counts 2.
    int events = 0;
    for (const auto& [key, value] : e.items()) {
        if (namedKey(key, value, Dir::to)) {
            ++events;
        } else if (key == "set_variable") {
            ++events;
            if (!value.is_object() || !value.contains("name") || !value["name"].is_string())
                problem("set_variable without a name");
            else
                for (const auto& [k, v] : value.items()) {
                    if (k != "name" && k != "value" && k != "key_up_value" && k != "type" && k != "expression")
                        problem("unknown set_variable key " + k);
                    // Null, arrays and objects are refused as variable values.
                    if ((k == "value" || k == "key_up_value") && !(v.is_number() || v.is_boolean() || v.is_string()))
                        problem("set_variable value of a bad type");
                }
        } else if (key == "mouse_key" || key == "software_function") {
            ++events;
            if (!value.is_object() || value.empty()) problem(key + " is not an object");
        } else if (key == "modifiers") {
            modifierNames(value, where);
        } else if (key == "lazy" || key == "halt" || key == "repeat") {
            if (!value.is_boolean()) problem(key + " is not a boolean");
        } else if (key == "hold_down_milliseconds") {
            if (!value.is_number()) problem("hold_down_milliseconds is not a number");
        } else if (key == "conditions") {
            // Conditions of a single event obey the same rules as those of a manipulator.
            conditionList(value);
        } else if (key == "description") {
            if (!value.is_string()) problem("event description is not a string");
        } else {
            problem("unknown key " + key + " in " + where + " entry");
        }
    }
    if (events != 1) problem(where + " entry names " + std::to_string(events) + " events");
}

// Looser than ownParameters: unknown keys, fractions and negative numbers pass here.
void KarabinerLint::parameters(const json& p) {
    if (!p.is_object()) {
        problem("parameters is not an object");
        return;
    }
    for (const auto& [key, value] : p.items())
        if (!value.is_number()) problem(key + " must be number");
}

void KarabinerLint::conditionList(const json& list) {
    if (!list.is_array()) {
        problem("conditions is not an array");
        return;
    }
    for (const auto& c : list) condition(c);
}

// Compares as text, since key is a std::string. Each call lists description as well, whose type
// condition has already checked.
void KarabinerLint::allowOnly(const json& c, std::initializer_list<const char*> allowed) {
    for (const auto& [key, value] : c.items()) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || key == a;
        if (!ok) problem("unknown key " + key + " in condition");
    }
}

// The type picks both the allowed members and the checks on them. Because c is const, operator[]
// must not be used for an absent key, so contains comes first in each test.
void KarabinerLint::condition(const json& c) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        problem("condition without type");
        return;
    }
    const std::string type = c["type"];
    if (c.contains("description") && !c["description"].is_string()) problem("condition description not a string");
    if (type == "variable_if" || type == "variable_unless") {
        allowOnly(c, {"type", "name", "value", "description"});
        if (!c.contains("name") || !c["name"].is_string()) problem("variable condition without name");
        if (!c.contains("value") || !(c["value"].is_number() || c["value"].is_boolean() || c["value"].is_string()))
            problem("variable condition without value");
    } else if (type == "device_if" || type == "device_unless") {
        allowOnly(c, {"type", "identifiers", "description"});
        if (!c.contains("identifiers") || !c["identifiers"].is_array()) {
            problem("device condition without identifiers");
            return;
        }
        for (const auto& ids : c["identifiers"]) {
            if (!ids.is_object()) {
                problem("identifiers entry is not an object");
                continue;
            }
            for (const auto& [key, value] : ids.items()) {
                if (key == "vendor_id" || key == "product_id" || key == "location_id") {
                    if (!value.is_number_integer()) problem("identifiers entry `" + key + "` must be number");
                } else if (key.rfind("is_", 0) == 0) {
                    // The rfind test with position 0 only matches at the start, so whatever key
                    // begins with is_ is accepted as long as it holds a boolean.
                    if (!value.is_boolean()) problem(key + " must be boolean");
                } else if (key != "description" && key != "device_address") {
                    problem("unknown identifiers key " + key);
                }
            }
        }
    } else if (type == "frontmost_application_if" || type == "frontmost_application_unless") {
        allowOnly(c, {"type", "bundle_identifiers", "file_paths", "description"});
        for (const char* key : {"bundle_identifiers", "file_paths"}) {
            // Either list may be left out. Where one is present, its entries are regular
            // expressions and not plain names, so each must compile.
            if (!c.contains(key)) continue;
            if (!c[key].is_array()) problem(std::string(key) + " is not an array");
            else
                for (const auto& p : c[key])
                    if (!p.is_string() || !compiles(p.get<std::string>())) problem("bad regex in " + std::string(key));
        }
    } else if (type == "input_source_if" || type == "input_source_unless") {
        allowOnly(c, {"type", "input_sources", "description"});
        if (!c.contains("input_sources") || !c["input_sources"].is_array()) {
            problem("input_sources is not an array");
            return;
        }
        for (const auto& source : c["input_sources"]) {
            if (!source.is_object()) {
                problem("input_sources entry is not an object");
                continue;
            }
            for (const auto& [key, value] : source.items()) {
                if (key != "language" && key != "input_source_id" && key != "input_mode_id")
                    problem("`input_sources` entry error: unknown key: `" + key + "`");
                else if (!value.is_string() || !compiles(value.get<std::string>()))
                    problem("bad regex in input source " + key);
            }
        }
    } else if (type == "expression_if" || type == "expression_unless") {
        allowOnly(c, {"type", "expression", "description"});
        const std::string expression = c.value("expression", "");
        // Accepts one comparison of a variable on the left with a whole number on the right:
        // "layer >= 2" passes, while "2 < layer", "layer > 1.5" and two comparisons joined by &&
        // do not.
        static const std::regex complete(R"(^\s*[A-Za-z_][A-Za-z0-9_.]*\s*(==|!=|>=|<=|>|<)\s*-?[0-9]+\s*$)");
        if (!std::regex_match(expression, complete)) problem("invalid expression");
    } else {
        problem("unknown condition type " + type);
    }
}

} // namespace kq::test
