#pragma once

// The identifiers by which Karabiner-Elements recognises a device, and the section detail that
// says which device of a layout this is.

#include <memory>
#include <optional>
#include <string>

#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/document/Devices.h"

namespace kq {

class DeviceDetail : public ModelObject {
public:
    // The name follows the device; an identifier that is given starts switched on, one that is
    // not starts empty and off; the location identifier always starts so. (Files written before
    // hold the identifier's key name, "vendor_id", where none was given: they read as they are.)
    DeviceDetail(Devices section, bool isBuiltin, std::optional<std::string> productID,
                 std::optional<std::string> vendorID);

    // All eight keys, always written and required on reading.
    Json toJson() const;
    static std::shared_ptr<DeviceDetail> fromJson(const Json& value, const CodingPath& path = {});

    KQ_SHOWN_TEXT_PROPERTY(device_name, setDevice_name);
    KQ_PROPERTY(bool, is_builtin_keyboard, setIs_builtin_keyboard) = false;
    // The identifiers are texts as stored; the editor writes whole numbers (or nothing).
    KQ_SHOWN_TEXT_PROPERTY(product_id, setProduct_id);
    KQ_PROPERTY(bool, is_product_id_Enabled, setIs_product_id_Enabled) = false;
    KQ_SHOWN_TEXT_PROPERTY(vendor_id, setVendor_id);
    KQ_PROPERTY(bool, is_vendor_id_Enabled, setIs_vendor_id_Enabled) = false;
    KQ_SHOWN_TEXT_PROPERTY(location_id, setLocation_id);
    KQ_PROPERTY(bool, is_location_id_Enabled, setIs_location_id_Enabled) = false;

private:
    struct DecodeTag {
        explicit DecodeTag() = default;
    };

public:
    // The decoder's start: every field at its member default, then read.
    explicit DeviceDetail(DecodeTag) {}
};

class KeyboardSectionDetail : public ModelObject {
public:
    KeyboardSectionDetail(Devices section, bool isBuiltin, std::optional<std::string> productID,
                          std::optional<std::string> vendorID);
    KeyboardSectionDetail(Devices section, std::shared_ptr<DeviceDetail> deviceDetail)
        : section_(section), deviceDetail_(std::move(deviceDetail)) {}

    // {"section": {"main": {}}, "deviceDetail": {...}}; both required.
    Json toJson() const;
    static std::shared_ptr<KeyboardSectionDetail> fromJson(const Json& value,
                                                           const CodingPath& path = {});

    KQ_PROPERTY(Devices, section, setSection);
    KQ_PROPERTY(std::shared_ptr<DeviceDetail>, deviceDetail, setDeviceDetail);
};

} // namespace kq
