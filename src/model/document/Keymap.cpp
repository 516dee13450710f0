/*
 * Holds the rows of three devices and answers questions about their keys by walking the devices in
 * a fixed order. The list queries share one walk that skips devices not in use, whereas the search
 * for a key's section looks through all three. Lists are collected anew on each call, so a caller
 * that loops should keep the result.
 */
#include "model/document/Keymap.h"

#include <algorithm>

namespace kq {

Keymap::Keymap(std::shared_ptr<DeviceRows> other, std::shared_ptr<DeviceRows> main, std::shared_ptr<DeviceRows> mouse,
               KeycodeRegion keycodeRegion, std::shared_ptr<DeviceSections> validSections)
    : other_(std::move(other)), main_(std::move(main)), mouse_(std::move(mouse)),
      validSections_(std::move(validSections)), keycodeRegion_(keycodeRegion) {}

const std::shared_ptr<DeviceRows>& Keymap::deviceRows(Devices device) const {
    switch (device) {
    case Devices::other: return other_;
    case Devices::main: return main_;
    case Devices::mouse: return mouse_;
    }
    // Reached only for a value outside the enum, for which setDeviceRows changes nothing.
    return main_;
}

void Keymap::setDeviceRows(Devices device, std::shared_ptr<DeviceRows> rows) {
    switch (device) {
    case Devices::other: setOther(std::move(rows)); return;
    case Devices::main: setMain(std::move(rows)); return;
    case Devices::mouse: setMouse(std::move(rows)); return;
    }
}

Binding<std::shared_ptr<DeviceRows>> Keymap::deviceRowsBinding(Devices device) {
    auto self = std::static_pointer_cast<Keymap>(shared_from_this());
    return {
        [self, device] { return self->deviceRows(device); },
        [self, device](std::shared_ptr<DeviceRows> rows) { self->setDeviceRows(device, std::move(rows)); },
    };
}

template <class Contribution>
Keymap::Keys Keymap::walk(Contribution&& contribution) const {
    Keys out;
    // A device in use must have non-null rows here. The callback returns its list by value, so the
    // pointers can be moved out without touching the device.
    for (Devices device : kAllDevices)
        if (validSections_->contains(device))
            std::ranges::move(contribution(*deviceRows(device)), std::back_inserter(out));
    return out;
}

Keymap::Keys Keymap::enabledOrderedRows() const {
    return walk([](const DeviceRows& device) { return device.enabledOrderedRows(); });
}

bool Keymap::drawsKey(const std::shared_ptr<KeyboardKey>& key) const {
    if (!key) return false;
    // Compares pointers, not ids: another object with the same id does not count as drawn.
    const Keys drawn = enabledOrderedRows();
    return std::ranges::find(drawn, key) != drawn.end();
}

Keymap::Keys Keymap::enabledKeysWithoutSpacers() const {
    return walk([](const DeviceRows& device) { return device.enabledKeysWithoutSpacers(); });
}

std::shared_ptr<KeyboardKey> Keymap::keyAfter(const std::optional<Uuid>& id) const {
    if (!id) return nullptr;
    const Keys keys = enabledKeysWithoutSpacers();
    const auto found = std::ranges::find_if(keys, [&](const auto& key) { return key->hasID(*id); });
    // With keys A, B, C the id of B gives C and the id of C gives none. The end test comes first
    // because std::next of end() is undefined.
    if (found == keys.end() || std::next(found) == keys.end()) return nullptr;
    return *std::next(found);
}

std::shared_ptr<KeyboardSectionDetail> Keymap::sectionDetail(const std::optional<Uuid>& keyID) const {
    if (!keyID) return nullptr;
    // The first device with a match wins, and validSections_ is not asked.
    for (Devices device : kAllDevices) {
        const DeviceRows& rows = *deviceRows(device);
        const Keys keys = rows.enabledOrderedRows();
        if (std::ranges::any_of(keys, [&](const auto& key) { return key->hasID(*keyID); })) return rows.sectionDetail();
    }
    return nullptr;
}

std::optional<Binding<std::shared_ptr<DeviceRows>>> Keymap::deviceRowsBinding(const std::optional<Uuid>& keyID) {
    const auto detail = sectionDetail(keyID);
    if (!detail) return std::nullopt;
    // The section stored in the detail must name the member that holds these rows, or the binding
    // would address another device.
    return deviceRowsBinding(detail->section());
}

Json Keymap::toJson(JsonForm form) const {
    Json out = Json::object();
    writeStored(out, *this, form);
    return out;
}

std::shared_ptr<Keymap> Keymap::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "Keymap");
    // The object pointers are null until readStored has set the required members.
    auto keymap = std::make_shared<Keymap>(DecodeTag{});
    readStored(*keymap, value, path);
    return keymap;
}

} // namespace kq
