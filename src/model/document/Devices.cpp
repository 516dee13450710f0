/*
 * Codes single devices as keyed cases and builds the list form of a set from them; DeviceSections
 * edits its set by replacing it whole.
 */
#include "model/document/Devices.h"

#include "model/EnumCoding.h"

namespace kq {

Json toJson(Devices device) { return keyedCaseJson(device); }

Devices devicesFromJson(const Json& value, const CodingPath& path) { return keyedCaseFromJson<Devices>(value, path); }

void DeviceSections::insert(Devices device) {
    // Works on a copy so that the change goes through setSections as one write; editing sections_
    // in place would bypass the setter.
    DeviceSet next = sections_;
    next.insert(device);
    setSections(std::move(next));
}

void DeviceSections::remove(Devices device) {
    DeviceSet next = sections_;
    next.erase(device);
    setSections(std::move(next));
}

Json DeviceSections::toJson() const {
    Json out = Json::object();
    writeStored(out, *this, JsonForm::file);
    return out;
}

std::shared_ptr<DeviceSections> DeviceSections::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "DeviceSections");
    auto sections = std::make_shared<DeviceSections>(DeviceSet{});
    readStored(*sections, value, path);
    return sections;
}

Json StoredCoding<DeviceSet>::toJson(const DeviceSet& devices) {
    Json list = Json::array();
    for (Devices device : devices) list.push_back(kq::toJson(device));
    return list;
}

DeviceSet StoredCoding<DeviceSet>::fromJson(const Json& value, const CodingPath& path) {
    json_read::array(value, path);
    DeviceSet devices;
    // The index goes into the path, so a bad entry can be located. A list with "main" twice gives
    // a set of one, which is then written back as a single entry.
    for (std::size_t i = 0; i < value.size(); ++i) devices.insert(devicesFromJson(value[i], path / i));
    return devices;
}

} // namespace kq
