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

// What an identifier's text stands for. Karabiner-Elements takes a whole number from 0 to
// 18446744073709551615; people also copy them in hexadecimal as system tools print them, after
// "0x" or without it.
struct IdentifierReading {
    enum class Kind {
        number,          // `decimal` holds it, without leading zeros
        empty,           // nothing but blanks, or the identifier's key name earlier versions stored
        hexWithoutPrefix, // hexadecimal digits with a letter among them ("05ac"), missing the 0x
        wrong,           // anything else: a sign, a fraction, a blank inside, a number too large
    };
    Kind kind = Kind::empty;
    std::string decimal;
};
// `keyName` is the identifier's key name ("vendor_id"), which earlier versions stored for none.
// Blanks around the text are ignored.
IdentifierReading readIdentifier(std::string_view text, std::string_view keyName = {});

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
