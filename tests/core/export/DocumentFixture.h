#pragma once

// A small whole configuration for combo and rule-document tests: two devices in use (other and
// main), a mouse that is not, the condition slots condition2 ("Safari") and condition0 switched
// on, and helpers that customise keys and add combos with fixed target ids.

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "ExportFixtures.h"
#include "export/ComboRule.h"
#include "model/document/Configuration.h"

namespace kq::test {

// 2024-05-01 13:05:09 UTC.
inline constexpr std::chrono::system_clock::time_point kExportTime{std::chrono::seconds(1714568709)};

// Sets TZ for the lifetime of the object, so that local times are fixed.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (previous_) ::setenv("TZ", previous_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

using Keys = std::vector<std::shared_ptr<KeyboardKey>>;

// A configuration of three devices, with other and main in use: main (built in; the ten-key
// block switched off), other (vendor 1452, product 834; its main block only) and mouse (its main
// block only).
inline std::shared_ptr<Configuration> threeDevices(std::string name, Keys mainBlock, Keys subBlock, Keys tenkeyBlock,
                                                   Keys otherBlock, Keys mouseBlock) {
    auto main = std::make_shared<DeviceRows>(Devices::main, rowOf(std::move(mainBlock)), rowOf(std::move(subBlock)),
                                             rowOf(std::move(tenkeyBlock)), KeyboardSize::tenkeyLessSize, true);
    auto other =
        std::make_shared<DeviceRows>(Devices::other, rowOf(std::move(otherBlock)), makeDefaultRows(), makeDefaultRows(),
                                     KeyboardSize::builtinSize, false, std::string("834"), std::string("1452"));
    auto mouse = std::make_shared<DeviceRows>(Devices::mouse, rowOf(std::move(mouseBlock)), makeDefaultRows(),
                                              makeDefaultRows(), KeyboardSize::builtinSize, false);
    auto keymap = std::make_shared<Keymap>(other, main, mouse, KeycodeRegion::ANSI,
                                           std::make_shared<DeviceSections>(DeviceSet{Devices::other, Devices::main}));
    return std::make_shared<Configuration>(std::move(name), keymap);
}

struct Desk {
    using FK = FromKeycode;
    using Key = std::shared_ptr<KeyboardKey>;

    // main: built in; main block a s d f g h j k, caps_lock, spacebar; sub block tab; ten-key
    // block (switched off) keypad_1.
    Key a = makeKey(FK(FK::LetterKeys::a));
    Key s = makeKey(FK(FK::LetterKeys::s));
    Key d = makeKey(FK(FK::LetterKeys::d));
    Key f = makeKey(FK(FK::LetterKeys::f));
    Key g = makeKey(FK(FK::LetterKeys::g));
    Key h = makeKey(FK(FK::LetterKeys::h));
    Key j = makeKey(FK(FK::LetterKeys::j));
    Key k = makeKey(FK(FK::LetterKeys::k));
    Key spacer = makeKey(FK(FK::LetterKeys::z), true);
    Key caps = makeKey(FK(FK::ModifierKeys::caps_lock));
    Key space = makeKey(FK(FK::ControlsAndSymbols::spacebar));
    Key tab = makeKey(FK(FK::ControlsAndSymbols::tab));
    Key keypad = makeKey(FK(FK::KeypadKeys::keypad_1));
    // other: vendor 1452, product 834; main block o p.
    Key o = makeKey(FK(FK::LetterKeys::o));
    Key p = makeKey(FK(FK::LetterKeys::p));
    // mouse: not in use.
    Key button = makeKey(FK(FK::MouseButtons::button4));

    std::shared_ptr<Configuration> config;

    explicit Desk(std::string name = "Work") {
        numberKeys({a, s, d, f, g, h, j, k, spacer, caps, space, tab, keypad, o, p, button}, 1000);
        config = threeDevices(std::move(name), {a, s, d, f, g, h, j, k, spacer, caps, space}, {tab}, {keypad}, {o, p},
                              {button});
        auto& safari = slotDetail(SpecificCondition::condition2);
        safari.setName("Safari");
        safari.setType(ConditionType::appllication);
        safari.setValue("^com\\.apple\\.Safari$");
        safari.setIsEnabled(true);
    }

    ConditionDetail& slotDetail(SpecificCondition condition) const {
        return *config->conditionDetailCollection()->conditionDetail(condition);
    }
    Keymap& keymap() const { return *config->keymap(); }
    Selections& selections() const { return *config->selections(); }

    // The key's target in a slot and layer, given a fixed id.
    ToDetail& target(const Key& key, Layer layer, int id, SpecificCondition condition = SpecificCondition::condition0) {
        auto& t = *key->toDetail(condition, layer);
        t.setId(fixedId(id));
        return t;
    }
    // Sends `output` from `key`.
    ToDetail& map(const Key& key, Layer layer, ToKeycode output, int id,
                  SpecificCondition condition = SpecificCondition::condition0) {
        auto& t = target(key, layer, id, condition);
        setTap(t, output);
        return t;
    }

    // A combo of the keys, appended to the list of the slot and layer; it and its target have fixed ids.
    std::shared_ptr<Combo> combo(std::vector<Key> keys, Layer layer, int id,
                                 SpecificCondition condition = SpecificCondition::condition0) {
        auto c = std::make_shared<Combo>(kq::test::target(id));
        c->setId(fixedId(5000 + id)); // its variables are named after it
        std::vector<CustomUUID> ids;
        for (const auto& key : keys) ids.push_back(CustomUUID{key->id()});
        c->setSimultaneouses(std::move(ids));
        const auto& list = config->comboCollection()->comboArray(condition, layer);
        auto combos = list->array();
        combos.push_back(c);
        list->setArray(std::move(combos));
        return c;
    }

    std::optional<std::string> comboRuleText(SpecificCondition condition = SpecificCondition::condition0) {
        return comboRule(*config->comboCollection(), slotDetail(condition), *config->conditionDetailCollection(),
                         condition, keymap(), *config->macroCollection(), keymap().keycodeRegion(),
                         *keymap().validSections(), selections());
    }
};

} // namespace kq::test
