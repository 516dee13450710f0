#pragma once

// The condition objects of manipulators: the layer variable, the device, and the restriction of a
// condition slot (frontmost application, input source, trackpad finger count), and the joined
// condition lists of key and combo manipulators. The enclosing "conditions" array belongs to the
// manipulator templates.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/document/CustomUUID.h"
#include "keycodes/Layer.h"
#include "model/document/ConditionSlot.h"
#include "model/document/Devices.h"

namespace kq {

class KeyboardKey;

class ConditionDetail;
class ConditionDetailCollection;
class DeviceDetail;
class Keymap;

// { "type": "variable_if","name": "layer3", "value": true }; none for layer0.
std::optional<std::string> layerCondition(Layer layer);

// One variable_unless condition for each layer, joined by `separator`; none for no layer.
std::optional<std::string> standAsideConditions(const std::vector<Layer>& layers, std::string_view separator);

// The variable_unless conditions of a slot's base-layer key: one for each layer on which the key
// types Default's target of that layer (effectiveTarget), whose rule comes after the slot's. None
// for the Default slot, whose layers come before its base layer in its own rule.
std::optional<std::string> keyStandAsideConditions(const KeyboardKey& key, SpecificCondition condition);

// "{ " + the switched-on identifiers + " }", each in decimal; none when no identifier is switched
// on. Throws invalidDeviceIdentifier for a switched-on vendor, product or location identifier that
// is not a whole number (readIdentifier).
std::optional<std::string> deviceIdentifiers(const DeviceDetail& deviceDetail);

// The one-line device_if condition of one device; none when no identifier is switched on.
// Throws like deviceIdentifiers.
std::optional<std::string> deviceCondition(const DeviceDetail& deviceDetail);

// None for no device, the one-line form for one, the multi-line form for two or more; none as well
// when no device of several has an identifier switched on.
std::optional<std::string> deviceConditions(const std::vector<std::shared_ptr<DeviceDetail>>& devices);

// The restriction of a slot; none for condition0 and for a switched-off slot. Throws
// invalidConditionPattern for a bundle identifier or language that is not a regular expression,
// and invalidFingerCount for a finger count that is not a whole number.
std::optional<std::string> appCondition(const ConditionDetail& conditionDetail, SpecificCondition condition);

// Layer, device and slot conditions joined by ",\n"; none when there is none.
std::optional<std::string> keyConditions(const DeviceDetail& deviceDetail, Layer layer, SpecificCondition condition,
                                         const ConditionDetail& conditionDetail);

// The condition lists of a combo's manipulators, each joined by ",\n" and 24 spaces (the empty text
// for none): the combo is written once with each list. Each list holds, in this order, the layer
// conditions, the devices that hold the combo's keys (searched in all three devices, other, main,
// mouse), each once, in the order the keys first reach them, the combo's own slot, and the slots
// the combo stands aside in. Where it stands is comboStands': a base-layer combo is kept out of
// each layer on which one of its keys has a target of that layer (variable_unless), so that the
// layer's key wins there; one of Default's combos is kept out of each enabled slot that sets one of
// its keys (frontmost_application_unless, input_source_unless, or the finger count's
// variable_unless). Where a slot does so on some layers only, a base-layer combo of Default gets a
// list for each such layer (variable_if) and one for the rest. A combo no other slot touches has
// one list.
std::vector<std::string> comboConditions(const std::vector<CustomUUID>& simultaneouses, const Keymap& keymap,
                                         Layer layer, SpecificCondition condition,
                                         const ConditionDetail& conditionDetail,
                                         const ConditionDetailCollection& slots);

// The keys of a keymap as combos look them up, gathered once for all the combos of a rule: each
// combo searching the whole keymap made a rule's time grow with the keys times the combos.
class ComboKeys {
public:
    explicit ComboKeys(const Keymap& keymap);
    // The first of the keymap's enabled keys, spacers excluded, with the id; null for none.
    const KeyboardKey* key(const Uuid& id) const;
    // The first device (other, main, mouse) whose enabled rows hold a key with the id.
    std::optional<Devices> device(const Uuid& id) const;

private:
    std::unordered_map<Uuid, const KeyboardKey*> keys_;
    std::unordered_map<Uuid, Devices> devices_;
};

// comboConditions with the keys gathered.
std::vector<std::string> comboConditions(const std::vector<CustomUUID>& simultaneouses, const Keymap& keymap,
                                         const ComboKeys& keys, Layer layer, SpecificCondition condition,
                                         const ConditionDetail& conditionDetail,
                                         const ConditionDetailCollection& slots);

} // namespace kq
