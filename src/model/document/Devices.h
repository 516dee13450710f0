#pragma once

// The three devices of a layout and the set of devices that a keymap uses.

#include <memory>
#include <set>

#include "keycodes/MemberEnum.h"
#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"

// clang-format off
#define KQ_DEVICES(X) X(other) X(main) X(mouse)
// clang-format on

namespace kq {

// Declaration order is the order of every walk over the devices.
KQ_DEFINE_MEMBER_ENUM(Devices, KQ_DEVICES)
KQ_DEFINE_MEMBER_TRAITS(Devices, "Devices", KQ_DEVICES)

inline constexpr auto kAllDevices = allMembers<Devices>();

// {"main": {}}
Json toJson(Devices device);
// Exactly one of "other", "main", "mouse" (other keys are ignored), whose value is an object.
Devices devicesFromJson(const Json& value, const CodingPath& path = {});

using DeviceSet = std::set<Devices>;

class DeviceSections : public ModelObject {
public:
    explicit DeviceSections(DeviceSet sections) : sections_(std::move(sections)) {}

    // One observed write of the whole set, even when the device was already in (or not in) it.
    void insert(Devices device);
    void remove(Devices device);
    bool contains(Devices device) const { return sections_.contains(device); }

    // As StoredMembers below says; reading collapses repeated entries.
    Json toJson() const;
    static std::shared_ptr<DeviceSections> fromJson(const Json& value, const CodingPath& path = {});

    KQ_PROPERTY(DeviceSet, sections, setSections);
    friend struct StoredMembers<DeviceSections>;
};

// A set of devices is coded as a list of their keyed cases, [{"main": {}}, ...], in device order.
template <>
struct StoredCoding<DeviceSet> {
    static Json toJson(const DeviceSet& devices);
    static DeviceSet fromJson(const Json& value, const CodingPath& path);
};

template <>
struct StoredMembers<DeviceSections> {
    using T = DeviceSections;
    static constexpr auto list = std::tuple{
        persist::value("sections", &T::sections_, &T::setSections, persist::Required{}, persist::Always{}),
    };
};

} // namespace kq
