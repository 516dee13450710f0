#include "model/document/Devices.h"

#include "model/EnumCoding.h"

namespace kq {

Json toJson(Devices device) { return keyedCaseJson(device); }

Devices devicesFromJson(const Json& value, const CodingPath& path) { return keyedCaseFromJson<Devices>(value, path); }

void DeviceSections::insert(Devices device) {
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
    Json list = Json::array();
    for (Devices device : sections_) list.push_back(kq::toJson(device));
    Json out = Json::object();
    out["sections"] = std::move(list);
    return out;
}

std::shared_ptr<DeviceSections> DeviceSections::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "DeviceSections");
    const CodingPath at = path / "sections";
    const Json& list = json_read::array(json_read::member(value, "sections", path), at);
    DeviceSet sections;
    for (std::size_t i = 0; i < list.size(); ++i) sections.insert(devicesFromJson(list[i], at / i));
    return std::make_shared<DeviceSections>(std::move(sections));
}

} // namespace kq
