#pragma once

// The drawn layout of a configuration: one DeviceRows per device, the set of devices in use and
// the keyboard region. Walks over the devices go other, main, mouse, only those in use.

#include <memory>
#include <optional>

#include "keycodes/KeycodeRegion.h"
#include "model/Binding.h"
#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"
#include "model/Uuid.h"
#include "model/document/DeviceRows.h"
#include "model/document/Devices.h"

namespace kq {

class Keymap : public ModelObject {
public:
    using Keys = Rows::Keys;

    Keymap(std::shared_ptr<DeviceRows> other, std::shared_ptr<DeviceRows> main, std::shared_ptr<DeviceRows> mouse,
           KeycodeRegion keycodeRegion, std::shared_ptr<DeviceSections> validSections);

    const std::shared_ptr<DeviceRows>& deviceRows(Devices device) const;
    void setDeviceRows(Devices device, std::shared_ptr<DeviceRows> rows);
    Binding<std::shared_ptr<DeviceRows>> deviceRowsBinding(Devices device);

    // The keys of the devices in use, device after device.
    Keys enabledOrderedRows() const;
    Keys enabledKeysWithoutSpacers() const;
    // Whether the keyboard draws the key: one of a switched-on block of a device in use, a spacer
    // included.
    bool drawsKey(const std::shared_ptr<KeyboardKey>& key) const;

    // The key after the identified one among enabledKeysWithoutSpacers(); none for no id, an id
    // not in that list, and the last key (the walk does not wrap).
    std::shared_ptr<KeyboardKey> keyAfter(const std::optional<Uuid>& id) const;
    // The section detail of the device whose switched-on blocks hold the key, in use or not.
    std::shared_ptr<KeyboardSectionDetail> sectionDetail(const std::optional<Uuid>& keyID) const;
    // The accessor of the device that holds the key, chosen by that device's recorded section.
    std::optional<Binding<std::shared_ptr<DeviceRows>>> deviceRowsBinding(const std::optional<Uuid>& keyID);

    // Every described member: always written, all required.
    Json toJson(JsonForm form = JsonForm::file) const;
    static std::shared_ptr<Keymap> fromJson(const Json& value, const CodingPath& path = {});

    KQ_PROPERTY(std::shared_ptr<DeviceRows>, other, setOther);
    KQ_PROPERTY(std::shared_ptr<DeviceRows>, main, setMain);
    KQ_PROPERTY(std::shared_ptr<DeviceRows>, mouse, setMouse);
    KQ_PROPERTY(std::shared_ptr<DeviceSections>, validSections, setValidSections);
    KQ_PROPERTY(KeycodeRegion, keycodeRegion, setKeycodeRegion) = KeycodeRegion::ANSI;

private:
    template <class Contribution>
    Keys walk(Contribution&& contribution) const;

    friend struct StoredMembers<Keymap>;
    struct DecodeTag {
        explicit DecodeTag() = default;
    };

public:
    explicit Keymap(DecodeTag) {}
};

// The keyboard standard is coded by its raw value.
template <>
struct StoredCoding<KeycodeRegion> {
    static Json toJson(KeycodeRegion region) { return kq::toJson(region); }
    static KeycodeRegion fromJson(const Json& value, const CodingPath& path) {
        return keycodeRegionFromJson(value, path);
    }
};

// What a layout stores: every member always written and required on reading.
template <>
struct StoredMembers<Keymap> {
    using T = Keymap;
    static constexpr auto list = std::tuple{
        persist::requiredObject("other", &T::other_, &T::setOther),
        persist::requiredObject("main", &T::main_, &T::setMain),
        persist::requiredObject("mouse", &T::mouse_, &T::setMouse),
        persist::requiredObject("validSections", &T::validSections_, &T::setValidSections),
        persist::value("keycodeRegion", &T::keycodeRegion_, &T::setKeycodeRegion, persist::Required{},
                       persist::Always{}),
    };
};

} // namespace kq
