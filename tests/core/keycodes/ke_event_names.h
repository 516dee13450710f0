/*
 * Loads a JSON list of key names into two tables, one for "from" and one for "to", each mapping an
 * event key to its set of names, and answers lookups against them. Tests share one instance
 * through load(); nothing changes the tables after construction.
 */
#pragma once

// The key names that Karabiner-Elements accepts, per event key and direction, read from the
// reference list in tests/data/karabiner.

#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kq::test {

class KeEventNames {
public:
    enum class Direction { from, to };

    // Reads the file on the first call only; later calls return the same object.
    static const KeEventNames& load() {
        static const KeEventNames names(KEYQUILT_TEST_DATA "/karabiner/ke-event-names.json");
        return names;
    }

    // Throws when the file cannot be opened, is not valid JSON, or lacks "from" or "to".
    explicit KeEventNames(const std::string& path) {
        std::ifstream in(path);
        if (!in) throw std::runtime_error("cannot open " + path);
        const auto doc = nlohmann::json::parse(in);
        read(doc.at("from"), from_);
        read(doc.at("to"), to_);
    }

    // Whether the list has the event key at all.
    bool knowsEventKey(Direction direction, std::string_view eventKey) const {
        return table(direction).contains(std::string(eventKey));
    }

    // Whether Karabiner-Elements accepts {eventKey: name} in that direction.
    bool accepts(Direction direction, std::string_view eventKey, std::string_view name) const {
        const auto& t = table(direction);
        const auto it = t.find(std::string(eventKey));
        // An unknown event key gives false and adds no entry.
        return it != t.end() && it->second.contains(std::string(name));
    }

    const std::set<std::string>& names(Direction direction, std::string_view eventKey) const {
        static const std::set<std::string> none;
        const auto& t = table(direction);
        const auto it = t.find(std::string(eventKey));
        return it == t.end() ? none : it->second;
    }

private:
    using Table = std::map<std::string, std::set<std::string>, std::less<>>;

    static void read(const nlohmann::json& object, Table& out) {
        // An event key with an empty list gets no entry, so knowsEventKey is false for it.
        for (const auto& [eventKey, list] : object.items())
            for (const auto& name : list) out[eventKey].insert(name.get<std::string>());
    }

    const Table& table(Direction direction) const { return direction == Direction::from ? from_ : to_; }

    Table from_;
    Table to_;
};

} // namespace kq::test
