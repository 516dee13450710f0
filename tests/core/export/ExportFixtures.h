#pragma once

// Small builders for rule generator tests: targets with fixed ids, halves, steps, macros,
// condition slots, devices and keyboard keys.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../GoldenFile.h"
#include "keycodes/FromKeycode.h"
#include "keycodes/ToKeycode.h"
#include "model/actions/Macro.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "model/actions/ToDetail_multi.h"
#include "model/actions/WithModifier.h"
#include "model/document/ConditionDetail.h"
#include "model/document/DeviceDetail.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Rows.h"

namespace kq::test {

// "0A1B2C3D-0000-4000-8000-00000000000N"
inline Uuid fixedId(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "0A1B2C3D-0000-4000-8000-%012d", n);
    return *Uuid::parse(text);
}

struct Flags {
    bool master = true;
    bool shift = false;
    bool control = false;
    bool command = false;
    bool option = false;
    bool fn = false;
};

inline std::shared_ptr<WithModifier> flags(Flags f = {false}) {
    auto w = std::make_shared<WithModifier>();
    w->setIsWithModifier(f.master);
    w->setIsWithShift(f.shift);
    w->setIsWithControl(f.control);
    w->setIsWithCommand(f.command);
    w->setIsWithOption(f.option);
    w->setIsWithFunction(f.fn);
    return w;
}

inline std::shared_ptr<OutputAndDisplay> output(ToKeycode key, std::string display = "label") {
    return std::make_shared<OutputAndDisplay>(key, std::move(display), false, Layer::layer0);
}

inline std::shared_ptr<ToDetail> target(int id = 1) {
    auto t = std::make_shared<ToDetail>();
    t->setId(fixedId(id));
    return t;
}

inline void setTap(ToDetail& t, ToKeycode key, Flags f = {false}) { t.applyTap(*output(key), *flags(f)); }
inline void setHold(ToDetail& t, ToKeycode key, Flags f = {false}) { t.applyHold(*output(key), *flags(f)); }
// A half that plays a macro, of a target or of a multi-tap step.
template <class Target>
void setTapMacro(Target& t, const std::string& macroID) {
    t.setIsCustomized_tap(true);
    t.setIsMacro_tap(true);
    t.setMacro_id_tap(macroID);
}
template <class Target>
void setHoldMacro(Target& t, const std::string& macroID) {
    t.setIsCustomized_hold(true);
    t.setIsMacro_hold(true);
    t.setMacro_id_hold(macroID);
}

// A step with a customized tap key, and optionally a customized hold key.
inline std::shared_ptr<ToDetail_multi> step(std::optional<ToKeycode> tap, std::optional<ToKeycode> hold = {},
                                            Flags tapFlags = {false}) {
    auto s = std::make_shared<ToDetail_multi>();
    if (tap) s->applyTap(*output(*tap), *flags(tapFlags));
    if (hold) s->applyHold(*output(*hold), *flags());
    return s;
}

inline void addSteps(ToDetail& t, std::vector<std::shared_ptr<ToDetail_multi>> steps) {
    t.setIsMultiTapHoldEnabled(true);
    for (auto& s : steps) t.multiTapHoldCollection()->add(s);
}

inline std::shared_ptr<Macro> macro(std::string name, std::vector<std::pair<ToKeycode, Flags>> keys, int id = 90) {
    ToDetail_macroCollection::Steps steps;
    for (auto& [key, f] : keys) {
        auto s = std::make_shared<ToDetail_macro>(key);
        s->setWithModifier(flags(f));
        steps.push_back(s);
    }
    auto m = std::make_shared<Macro>(std::move(name), std::nullopt, ToDetail_macroCollection::make(std::move(steps)));
    m->setId(fixedId(id));
    return m;
}

inline std::shared_ptr<MacroCollection> macros(MacroCollection::Macros list = {}) {
    return MacroCollection::make(std::move(list));
}

inline std::shared_ptr<ConditionDetail> slot(ConditionType type, std::string name, std::string value,
                                             bool enabled = true) {
    return std::make_shared<ConditionDetail>(std::move(name), type, std::move(value), enabled);
}
// The default slot as a new configuration has it.
inline std::shared_ptr<ConditionDetail> defaultSlot() { return slot(ConditionType::input_source, "Default", "ja"); }

inline std::shared_ptr<DeviceDetail> bareDevice(Devices section = Devices::main) {
    return std::make_shared<DeviceDetail>(section, false, std::nullopt, std::nullopt);
}

inline std::shared_ptr<FromDetail> fromKey(FromKeycode key) {
    return std::make_shared<FromDetail>(key, KeycodeRegion::ANSI);
}

// A key of one unit, ANSI.
inline std::shared_ptr<KeyboardKey> makeKey(FromKeycode code, bool spacer = false) {
    return std::make_shared<KeyboardKey>(code, 1.0, KeyShape::square, spacer, KeycodeRegion::ANSI);
}

// Gives the keys the ids first, first + 1, …: rule files name variables after keys, so a golden
// document needs them the same from run to run.
inline void numberKeys(const std::vector<std::shared_ptr<KeyboardKey>>& keys, int first) {
    for (const auto& key : keys) key->setId(fixedId(first++));
}

// A block whose first row holds the keys.
inline std::shared_ptr<Rows> rowOf(std::vector<std::shared_ptr<KeyboardKey>> keys) {
    Rows::RowLists lists;
    lists[0] = std::move(keys);
    return Rows::make(std::move(lists), false, RowIndex::row6);
}

// "[" + text + "]" parsed; throws on a parse error.
inline nlohmann::json asArray(const std::string& text) { return nlohmann::json::parse("[" + text + "]"); }

} // namespace kq::test
