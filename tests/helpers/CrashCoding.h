#pragma once

// What the store's crash test saves over and over: a configuration whose every save, numbered by a
// counter, changes its name (the coding's rest), a threshold of one key (a text that keeps or
// changes its length), the custom JSON of another (every fifth save hundreds of kilobytes, which
// take a while to write) and every third save a combo list. Which key each save touched follows
// from the counter, so a configuration read back tells whether every part of it is from one save:
// a torn save, or parts of two saves mixed, cannot pass for a whole one.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "model/Uuid.h"
#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"

namespace kq::crash_test {

inline Uuid rowId() { return *Uuid::parse("C0FFEE00-0000-4000-8000-000000000001"); }

inline std::string name(std::int64_t counter) { return "Counter " + std::to_string(counter); }

inline std::string payload(std::int64_t counter) {
    // Mostly a few pages; every fifth save is large enough to take a while to write.
    const std::size_t size = counter % 5 == 0 ? 600'000 : 1'000 + (counter * 7919) % 60'000;
    std::string text(size, ' ');
    std::uint32_t state = static_cast<std::uint32_t>(counter) * 2654435761u + 1u;
    for (char& c : text) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>('a' + (state >> 24) % 26);
    }
    return text;
}

// The configuration before its first save: a built-in keyboard's keys.
inline std::shared_ptr<Configuration> makeConfiguration() {
    auto configuration = makeTemplateConfiguration(KeyboardProduct::builtin_keyboard, KeycodeRegion::ANSI,
                                                   KeyboardSize::builtinSize, false);
    configuration->setId(rowId());
    configuration->setName(name(0));
    return configuration;
}

namespace detail {

inline auto keysOf(const Configuration& configuration) { return configuration.keymap()->enabledKeysWithoutSpacers(); }

// The key whose threshold save `counter` sets, and the one whose custom JSON it sets.
inline std::size_t thresholdKey(std::int64_t counter, std::size_t keys) { return std::size_t(counter) % keys; }
inline std::size_t jsonKey(std::int64_t counter, std::size_t keys) { return std::size_t(counter * 7 + 3) % keys; }
inline bool setsCombo(std::int64_t counter) { return counter % 3 == 0; }

inline ToDetail& thresholdTarget(KeyboardKey& key) {
    return *key.toDetail(SpecificCondition::condition0, Layer::layer0);
}
inline ToDetail& jsonTarget(KeyboardKey& key) { return *key.toDetail(SpecificCondition::condition1, Layer::layer1); }
inline ComboArray& comboList(const Configuration& configuration) {
    return *configuration.comboCollection()->comboArray(SpecificCondition::condition2, Layer::layer2);
}

} // namespace detail

// The edits of save `counter`.
inline void edit(Configuration& configuration, std::int64_t counter) {
    using namespace detail;
    const auto keys = keysOf(configuration);
    configuration.setName(name(counter));
    thresholdTarget(*keys[thresholdKey(counter, keys.size())])
        .setTo_if_held_down_threshold_milliseconds(double(counter));
    jsonTarget(*keys[jsonKey(counter, keys.size())]).setUserJSONEContent(payload(counter));
    if (setsCombo(counter)) {
        auto combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
        combo->setComboThreshold(double(counter));
        comboList(configuration).setArray({combo});
    }
}

// The counter of a configuration after checking that every key and the combo list are as the
// saves up to it left them; throws std::runtime_error otherwise.
inline std::int64_t checkedCounter(const Configuration& configuration) {
    using namespace detail;
    const std::string text = configuration.name();
    if (text.rfind("Counter ", 0) != 0) throw std::runtime_error("not a counter: " + text);
    const std::int64_t counter = std::stoll(text.substr(8));
    const auto keys = keysOf(configuration);
    const ToDetail fresh;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        double threshold = fresh.to_if_held_down_threshold_milliseconds();
        std::string json = fresh.userJSONEContent();
        bool thresholdSet = false, jsonSet = false;
        for (std::int64_t n = counter; n >= 1 && !(thresholdSet && jsonSet); --n) {
            if (!thresholdSet && thresholdKey(n, keys.size()) == k) {
                threshold = double(n);
                thresholdSet = true;
            }
            if (!jsonSet && jsonKey(n, keys.size()) == k) {
                json = payload(n);
                jsonSet = true;
            }
        }
        if (thresholdTarget(*keys[k]).to_if_held_down_threshold_milliseconds() != threshold)
            throw std::runtime_error("key " + std::to_string(k) + ": a threshold of another save than " +
                                     std::to_string(counter));
        if (jsonTarget(*keys[k]).userJSONEContent() != json)
            throw std::runtime_error("key " + std::to_string(k) + ": custom JSON of another save than " +
                                     std::to_string(counter));
    }
    const auto combos = comboList(configuration).array();
    const std::int64_t lastCombo = counter - counter % 3;
    if (lastCombo < 3 ? !combos.empty() : combos.size() != 1 || combos.front()->comboThreshold() != double(lastCombo))
        throw std::runtime_error("a combo list of another save than " + std::to_string(counter));
    return counter;
}

} // namespace kq::crash_test
