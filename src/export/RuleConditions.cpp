/*
 * Builds the condition texts that tie a manipulator to a layer, to devices and to a condition
 * slot. The small builders each return one condition, or nothing when there is no restriction, and
 * the key and combo functions join what is present in the order layer, device, slot. For combos,
 * comboStands is asked layer by layer, and the combo is split into several lists where the answers
 * differ. An invalid identifier, pattern or finger count throws out of the whole call, so a
 * partial list is never returned.
 */
#include "export/RuleConditions.h"

#include <set>

#include "export/ExportError.h"
#include "export/JSONExporter.h"
#include "export/JsonText.h"
#include "export/ManipulatorTemplates.h"
#include "export/Retain.h"
#include "model/Diagnostics.h"
#include "model/actions/ToDetail.h"
#include "model/document/ConditionDetail.h"
#include "model/document/DeviceDetail.h"
#include "model/document/EffectiveTarget.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/ToDetailForEachCondition.h"

namespace kq {

namespace {

// The identifier entries of a device joined by ", "; empty when none is switched on.
std::string identifierEntries(const DeviceDetail& device) {
    // The entries keep a fixed order: with the built-in flag and a vendor id of 1234 switched on,
    // the text is "is_built_in_keyboard": true, "vendor_id": 1234. The braces are left to the
    // callers, which wrap the entries differently.
    std::vector<std::string> entries;
    if (device.is_builtin_keyboard()) entries.emplace_back("\"is_built_in_keyboard\": true");
    auto add = [&](bool enabled, const std::string& value, const char* field) {
        // A switched-off field is passed over before it is read, so unreadable text left in it
        // cannot stop the export.
        if (!enabled) return;
        // The number the field shows, whichever way it was written.
        const IdentifierReading number = readIdentifier(value, field);
        if (number.kind != IdentifierReading::Kind::number)
            throw ExportError::invalidDeviceIdentifier(retain(device), field);
        std::string entry = "\"";
        entry += field;
        entry += "\": ";
        entry += number.decimal;
        entries.push_back(std::move(entry));
    };
    add(device.is_vendor_id_Enabled(), device.vendor_id(), "vendor_id");
    add(device.is_product_id_Enabled(), device.product_id(), "product_id");
    add(device.is_location_id_Enabled(), device.location_id(), "location_id");
    return joinNonEmpty(entries, ", ");
}

// Line break and indentation between the members of a slot's condition; it affects only the layout
// of the JSON.
constexpr std::string_view kInner = "\n                            ";

} // namespace

std::optional<std::string> layerCondition(Layer layer) {
    if (layer == Layer::layer0) return std::nullopt;
    return "{ \"type\": \"variable_if\",\"name\": \"" + std::string(rawValue(layer)) + "\", \"value\": true }";
}

// All conditions of a manipulator have to hold, so with layer2 and layer3 listed, either variable
// being true is enough to keep the manipulator out.
std::optional<std::string> standAsideConditions(const std::vector<Layer>& layers, std::string_view separator) {
    std::vector<std::string> entries;
    for (Layer layer : layers)
        entries.push_back("{ \"type\": \"variable_unless\",\"name\": \"" + std::string(rawValue(layer)) +
                          "\", \"value\": true }");
    if (entries.empty()) return std::nullopt;
    return joinNonEmpty(entries, separator);
}

std::optional<std::string> keyStandAsideConditions(const KeyboardKey& key, SpecificCondition condition) {
    // Within a slot the layers come before the base layer; only Default's layer targets come after
    // the slot's base keys, in Default's rule.
    if (condition == SpecificCondition::condition0) return std::nullopt;
    // Only layers whose target comes from Default's layer are collected. If the slot sets its own
    // target on layer1 and the key takes Default's on layer2, the list names layer2 alone.
    std::vector<Layer> layers;
    for (Layer layer : allLayers())
        if (effectiveTarget(key, condition, layer).origin == EffectiveTarget::Origin::defaultLayer)
            layers.push_back(layer);
    return standAsideConditions(layers, ",\n");
}

std::optional<std::string> deviceIdentifiers(const DeviceDetail& deviceDetail) {
    std::string entries = identifierEntries(deviceDetail);
    if (entries.empty()) return std::nullopt;
    return "{ " + entries + " }";
}

std::optional<std::string> deviceCondition(const DeviceDetail& deviceDetail) {
    std::string entries = identifierEntries(deviceDetail);
    // Without this test a device with nothing switched on would yield an empty identifier object
    // instead of no condition.
    if (entries.empty()) return std::nullopt;
    return "{ \"type\": \"device_if\",\"identifiers\": [{" + entries + "}] }";
}

std::optional<std::string> deviceConditions(const std::vector<std::shared_ptr<DeviceDetail>>& devices) {
    // Diagnostic output only, but it reads each device's name unchecked, so the list must hold no
    // null pointers.
    printDiagnostic("device count: " + std::to_string(devices.size()));
    for (const auto& device : devices) printDiagnostic(device->device_name());
    printDiagnostic("");
    if (devices.empty()) return std::nullopt;
    if (devices.size() == 1) return deviceCondition(*devices.front());
    // A device without a switched-on identifier drops out while the others stay: three devices,
    // one of them bare, give two identifier objects, and a match with either one satisfies the
    // condition.
    std::vector<std::string> objects;
    for (const auto& device : devices)
        if (auto identifiers = deviceIdentifiers(*device)) objects.push_back(std::move(*identifiers));
    // An empty identifier list matches no device, so such a condition would silence the combo.
    if (objects.empty()) return std::nullopt;
    return "{\n    \"type\": \"device_if\",\n    \"identifiers\": [\n        " + joinNonEmpty(objects, ", ") +
           "\n    ]\n}";
}

namespace {

// The restriction of an enabled slot other than Default, or with `unless` its opposite. Throws as
// appCondition does.
std::string slotRestriction(const ConditionDetail& conditionDetail, SpecificCondition condition, bool unless) {
    const std::string& value = conditionDetail.value();
    // The two wordings are the only difference between a restriction and its opposite: the suffix
    // completes the type, as in input_source_unless, and the prefix starts the description.
    const std::string_view when = unless ? "_unless" : "_if";
    const std::string_view in = unless ? "not in " : "in ";
    std::string out = "{";
    switch (conditionDetail.type()) {
    case ConditionType::appllication:
        // The pattern is checked as stored and escaped only when written. The error carries the
        // slot and the member name.
        if (!isValidPattern(value)) throw ExportError::invalidConditionPattern(condition, "bundle_identifiers");
        appendAll(out, {kInner, "\"type\": \"frontmost_application", when, "\",", kInner, "\"description\": \"", in,
                        jsonEscaped(conditionDetail.name()), " (app)\",", kInner,
                        "\"bundle_identifiers\": [\n                                \"", jsonEscaped(value), "\"",
                        kInner, "]\n                        }"});
        return out;
    case ConditionType::input_source:
        if (!isValidPattern(value)) throw ExportError::invalidConditionPattern(condition, "input_sources");
        appendAll(out,
                  {kInner, "\"type\": \"input_source", when, "\",", kInner, "\"description\": \"", in,
                   jsonEscaped(conditionDetail.name()), " (input source)\",", kInner,
                   "\"input_sources\": [{ \"language\": \"", jsonEscaped(value), "\" }]\n                        }"});
        return out;
    case ConditionType::finger_count: {
        auto count = wholeNumberText(value);
        // The count is written without quotes, as a JSON number, so text that is not a whole
        // number has to be refused here.
        if (!count) throw ExportError::invalidFingerCount(condition);
        appendAll(out, {kInner, "\"type\": \"variable", when, "\",", kInner,
                        "\"name\": \"multitouch_extension_finger_count_total\",", kInner, "\"value\": ", *count, kInner,
                        "\n                        }"});
        return out;
    }
    }
    // Each case above returns or throws, so this is reached only by a type value outside the
    // three.
    throw ExportError::internalError("Unknown condition type.");
}

} // namespace

std::optional<std::string> appCondition(const ConditionDetail& conditionDetail, SpecificCondition condition) {
    // Tested before the slot's value is looked at, so a switched-off slot with an invalid pattern
    // gives no condition rather than an error.
    if (!conditionDetail.isEnabled() || condition == SpecificCondition::condition0) return std::nullopt;
    return slotRestriction(conditionDetail, condition, false);
}

std::optional<std::string> keyConditions(const DeviceDetail& deviceDetail, Layer layer, SpecificCondition condition,
                                         const ConditionDetail& conditionDetail) {
    // A base-layer key in Default on a device with no identifier switched on leaves this empty,
    // and the caller gets nothing instead of an empty text.
    std::vector<std::string> conditions;
    if (auto text = layerCondition(layer)) conditions.push_back(std::move(*text));
    if (auto text = deviceCondition(deviceDetail)) conditions.push_back(std::move(*text));
    if (auto text = appCondition(conditionDetail, condition)) conditions.push_back(std::move(*text));
    if (conditions.empty()) return std::nullopt;
    return joinNonEmpty(conditions, ",\n");
}

ComboKeys::ComboKeys(const Keymap& keymap) {
    // try_emplace keeps the first key of an id and ignores later duplicates. The map stores bare
    // pointers, so the keymap has to keep its keys alive while this object is in use.
    for (const auto& key : keymap.enabledKeysWithoutSpacers())
        if (key) keys_.try_emplace(key->id(), key.get());
    // The device order decides for an id found in several devices, since the first entry stays.
    // Devices without rows are skipped, so a recorded device is one whose rows exist.
    for (Devices device : kAllDevices) {
        const auto& rows = keymap.deviceRows(device);
        if (!rows) continue;
        for (const auto& key : rows->enabledOrderedRows())
            if (key) devices_.try_emplace(key->id(), device);
    }
}

const KeyboardKey* ComboKeys::key(const Uuid& id) const {
    const auto found = keys_.find(id);
    return found == keys_.end() ? nullptr : found->second;
}

std::optional<Devices> ComboKeys::device(const Uuid& id) const {
    const auto found = devices_.find(id);
    if (found == devices_.end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> comboConditions(const std::vector<CustomUUID>& simultaneouses, const Keymap& keymap,
                                         Layer layer, SpecificCondition condition,
                                         const ConditionDetail& conditionDetail,
                                         const ConditionDetailCollection& slots) {
    // The gathered keys live until the inner call returns, and the result holds only strings, so
    // none of their pointers outlast them.
    return comboConditions(simultaneouses, keymap, ComboKeys(keymap), layer, condition, conditionDetail, slots);
}

std::vector<std::string> comboConditions(const std::vector<CustomUUID>& simultaneouses, const Keymap& keymap,
                                         const ComboKeys& keys, Layer layer, SpecificCondition condition,
                                         const ConditionDetail& conditionDetail,
                                         const ConditionDetailCollection& slots) {
    std::vector<std::shared_ptr<DeviceDetail>> devices;
    std::set<Devices> seen;
    for (const CustomUUID& entry : simultaneouses) {
        const std::optional<Devices> device = keys.device(entry.id);
        // A key found in no device's enabled rows adds no device condition; the combo is still
        // written.
        if (!device) continue;
        // The rows are dereferenced unchecked. This relies on `keys` having been gathered from
        // this same keymap, because only devices with rows are recorded there.
        const auto& section = keymap.deviceRows(*device)->sectionDetail();
        // The insertion is tested last, so a section counts as seen only once it has supplied a
        // device. Two combo keys on the same section therefore add its device once.
        if (section && section->deviceDetail() && seen.insert(section->section()).second)
            devices.push_back(section->deviceDetail());
    }
    // The device and slot texts are the same for every list, so they are built once, and any error
    // in them is thrown before the first list.
    const std::optional<std::string> deviceText = deviceConditions(devices);
    const std::optional<std::string> ownSlot = appCondition(conditionDetail, condition);
    std::vector<const KeyboardKey*> comboKeys;
    // An id missing from the keymap gives a null entry, so comboStands receives one entry for each
    // simultaneous key, in their order.
    for (const CustomUUID& entry : simultaneouses) comboKeys.push_back(keys.key(entry.id));
    constexpr std::string_view kBetween = ",\n                        ";

    // The other enabled slots in which the combo stands aside with `held` held: only Default's
    // combos type in other slots.
    auto slotsAside = [&](Layer held) {
        // Slots are added in kExportConditionOrder, so two results with the same slots also
        // compare equal, which the layer loop below depends on.
        std::vector<SpecificCondition> aside;
        if (condition != SpecificCondition::condition0) return aside;
        for (SpecificCondition other : kExportConditionOrder) {
            if (other == SpecificCondition::condition0) continue;
            const auto& detail = slots.conditionDetail(other);
            // Only slots that have a detail get into the result, which `list` relies on when it
            // dereferences the detail again.
            if (!detail || !detail->isEnabled()) continue;
            if (!comboStands(comboKeys, condition, layer, other, held)) aside.push_back(other);
        }
        return aside;
    };
    // The own slot and the slots aside never occur together: Default has no restriction of its
    // own, and the other slots have nothing to stand aside from. With no condition at all the
    // joined text is empty.
    auto list = [&](std::optional<std::string> layers, const std::vector<SpecificCondition>& aside) {
        std::vector<std::string> conditions;
        if (layers) conditions.push_back(std::move(*layers));
        if (deviceText) conditions.push_back(*deviceText);
        if (ownSlot) conditions.push_back(*ownSlot);
        for (SpecificCondition other : aside)
            conditions.push_back(slotRestriction(*slots.conditionDetail(other), other, true));
        return joinNonEmpty(conditions, kBetween);
    };

    // A combo of a layer types only there: one list.
    if (layer != Layer::layer0) return {list(layerCondition(layer), slotsAside(layer))};
    // A base-layer combo comes first in its rule: a layer that gives one of its keys a target of
    // that layer would lose the key to it, so it stands aside there. Where another slot takes one
    // of its keys on some layers only, it is written once for each such layer, kept out of the
    // slots that take a key there, and once for the rest.
    std::vector<Layer> apart;
    std::vector<std::string> lists;
    // What applies with no other layer held is the measure for the loop: a layer needs its own
    // list only where its slots differ from these.
    const std::vector<SpecificCondition> baseAside = slotsAside(Layer::layer0);
    for (Layer held : kExportLayerOrder) {
        if (held == Layer::layer0) continue;
        // Here the combo loses a key to the layer within its own slot, so the layer is only
        // excluded from the last list and gets none of its own.
        if (!comboStands(comboKeys, condition, layer, condition, held)) {
            apart.push_back(held);
            continue;
        }
        const std::vector<SpecificCondition> aside = slotsAside(held);
        // Suppose the base stands aside in slot A, layer2 in A and B, layer3 in A, and layer4
        // takes a key. Layer3 is passed over here, layer2 gets a variable_if list that excludes A
        // and B, and the last list excludes layer2, layer4 and slot A.
        if (aside == baseAside) continue;
        // A layer with its own list is also kept out of the last one; otherwise the last list
        // would apply on that layer too, in the slots the layer's list excludes.
        apart.push_back(held);
        lists.push_back(list(layerCondition(held), aside));
    }
    // This list is added in every case, so a base-layer combo has at least one. With no layer set
    // apart it carries no layer condition.
    lists.push_back(list(standAsideConditions(apart, kBetween), baseAside));
    return lists;
}

} // namespace kq
