#pragma once

// A small structural linter for the manipulators the rule generator writes: the keys and value
// types that Karabiner-Elements' strict loader accepts, key names from its own name tables, and
// regular expressions that must compile. It is calibrated against the accepted and rejected
// probes in tests/data/karabiner (see karabiner_shapes_test.cpp), so it refuses what
// Karabiner-Elements refuses among the shapes we can produce.

#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../keycodes/ke_event_names.h"

namespace kq::test {

class KarabinerLint {
public:
    using json = nlohmann::json;
    using Dir = KeEventNames::Direction;

    // Problems of one manipulator object; empty when it looks acceptable.
    std::vector<std::string> manipulator(const json& m);

    // Every manipulator of a whole rule document.
    std::vector<std::string> document(const json& doc);

    // Whether a parameters object holds only whole, non-negative numbers under the four keys the
    // generator may write: stricter than Karabiner-Elements, which also takes unknown keys.
    static bool ownParameters(const json& parameters);

private:
    std::vector<std::string> fail(std::string text);
    void problem(std::string text);
    const KeEventNames& names();
    static bool compiles(const std::string& pattern);
    void modifierNames(const json& list, const std::string& where);

    // The named-key member of a from or to event; returns whether the key is an event key.
    bool namedKey(const std::string& key, const json& value, Dir direction);

    void from(const json& f);
    void eventList(const json& list, const std::string& where);
    void toEvent(const json& e, const std::string& where);
    void parameters(const json& p);
    void conditionList(const json& list);
    void allowOnly(const json& c, std::initializer_list<const char*> allowed);
    void condition(const json& c);

    std::vector<std::string> problems_;
};

} // namespace kq::test
