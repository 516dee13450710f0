#pragma once

// The identifiers by which Karabiner-Elements recognises a device, and the section detail that
// says which device of a layout this is.

#include <memory>
#include <optional>
#include <string>

#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"
#include "model/document/Devices.h"

namespace kq {

// What an identifier's text stands for. Karabiner-Elements takes a whole number from 0 to
// 18446744073709551615; people also copy them in hexadecimal as system tools print them, after
// "0x" or without it.
struct IdentifierReading {
    enum class Kind {
        number,           // `decimal` holds it, without leading zeros
        empty,            // nothing but blanks, or the identifier's key name earlier versions stored
        hexWithoutPrefix, // hexadecimal digits with a letter among them ("05ac"), missing the 0x
        wrong,            // anything else: a sign, a fraction, a blank inside, a number too large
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
    friend struct StoredMembers<DeviceDetail>;
    struct DecodeTag {
        explicit DecodeTag() = default;
    };

public:
    // The decoder's start: every field at its member default, then read.
    explicit DeviceDetail(DecodeTag) {}
};

// What a device's identifiers store: all eight members, always written and required on reading.
// A new one's values follow the device, so none is reset.
namespace persist::device {
template <class T>
constexpr auto text(std::string_view key, std::string T::*member, void (T::*set)(std::string)) {
    return persist::value(key, member, set, persist::Required{}, persist::Always{}).limited(StoredText::shown);
}
template <class T>
constexpr auto flag(std::string_view key, bool T::*member, void (T::*set)(bool)) {
    return persist::value(key, member, set, persist::Required{}, persist::Always{});
}
} // namespace persist::device

template <>
struct StoredMembers<DeviceDetail> {
    using T = DeviceDetail;
    static constexpr auto list = std::tuple{
        persist::device::text("device_name", &T::device_name_, &T::setDevice_name),
        persist::device::flag("is_builtin_keyboard", &T::is_builtin_keyboard_, &T::setIs_builtin_keyboard),
        persist::device::text("product_id", &T::product_id_, &T::setProduct_id),
        persist::device::flag("is_product_id_Enabled", &T::is_product_id_Enabled_, &T::setIs_product_id_Enabled),
        persist::device::text("vendor_id", &T::vendor_id_, &T::setVendor_id),
        persist::device::flag("is_vendor_id_Enabled", &T::is_vendor_id_Enabled_, &T::setIs_vendor_id_Enabled),
        persist::device::text("location_id", &T::location_id_, &T::setLocation_id),
        persist::device::flag("is_location_id_Enabled", &T::is_location_id_Enabled_, &T::setIs_location_id_Enabled),
    };
};

class KeyboardSectionDetail : public ModelObject {
public:
    KeyboardSectionDetail(Devices section, bool isBuiltin, std::optional<std::string> productID,
                          std::optional<std::string> vendorID);
    KeyboardSectionDetail(Devices section, std::shared_ptr<DeviceDetail> deviceDetail)
        : section_(section), deviceDetail_(std::move(deviceDetail)) {}

    // {"section": {"main": {}}, "deviceDetail": {...}}; both required.
    Json toJson() const;
    static std::shared_ptr<KeyboardSectionDetail> fromJson(const Json& value, const CodingPath& path = {});

    KQ_PROPERTY(Devices, section, setSection);
    KQ_PROPERTY(std::shared_ptr<DeviceDetail>, deviceDetail, setDeviceDetail);
};

} // namespace kq
