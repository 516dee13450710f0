#pragma once

// The key names that Karabiner-Elements accepts, per event key ("key_code", "consumer_key_code",
// ...), as recorded in the reference file ke-event-names.json. Rule events name keys under these
// event keys; a name missing from the list would be rejected when the rule file is imported.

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
    // Which side of a manipulator the event stands on; the file lists both.
    enum class Side { from, to };

    // The reference file, read once.
    static const KeEventNames& instance() {
        static const KeEventNames names(KEYQUILT_REF_DIR "/karabiner/ke-event-names.json");
        return names;
    }

    explicit KeEventNames(const std::string& path) {
        std::ifstream in(path);
        if (!in) throw std::runtime_error("cannot open " + path);
        const auto doc = nlohmann::json::parse(in);
        read(doc.at("from"), from_);
        read(doc.at("to"), to_);
    }

    // True when `name` is a name Karabiner-Elements accepts under `eventKey`; false for an event
    // key the file does not list.
    bool accepts(Side side, std::string_view eventKey, std::string_view name) const {
        const auto& table = side == Side::from ? from_ : to_;
        const auto it = table.find(std::string(eventKey));
        return it != table.end() && it->second.count(std::string(name)) != 0;
    }

    // The event keys the file lists for a side.
    std::set<std::string> eventKeys(Side side) const {
        std::set<std::string> keys;
        for (const auto& [key, names] : side == Side::from ? from_ : to_) keys.insert(key);
        return keys;
    }

private:
    using Table = std::map<std::string, std::set<std::string>, std::less<>>;

    static void read(const nlohmann::json& side, Table& out) {
        for (const auto& [eventKey, names] : side.items())
            for (const auto& name : names) out[eventKey].insert(name.get<std::string>());
    }

    Table from_;
    Table to_;
};

} // namespace kq::test
