/*
 * Reads identifiers given as text, and builds and codes a device's stored details. readIdentifier
 * works alone: it sorts a text into a kind and, for a number, gives it in plain decimal.
 * KeyboardSectionDetail wraps a DeviceDetail with its section; its coding calls the detail's own
 * and adds the member name to the path on reading.
 */
#include "model/document/DeviceDetail.h"

#include <charconv>
#include <cstdint>

namespace kq {

IdentifierReading readIdentifier(std::string_view text, std::string_view keyName) {
    using Kind = IdentifierReading::Kind;
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    // Compared after trimming, so " vendor_id " reads as empty too.
    if (!keyName.empty() && text == keyName) return {};
    const bool prefixed = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // "0x05AC" leaves "05AC", read below in base 16 as 1452. A bare "0x" leaves no digits, so both
    // flags start false and it ends as wrong.
    const std::string_view digits = prefixed ? text.substr(2) : text;
    auto isDecimal = [](char c) { return c >= '0' && c <= '9'; };
    auto isHex = [&](char c) { return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    bool decimal = !digits.empty();
    bool hex = !digits.empty();
    for (char c : digits) {
        decimal = decimal && isDecimal(c);
        hex = hex && isHex(c);
    }
    // Without a prefix, digits alone are taken as decimal: "1452" is 1452. "05ac" is reported as
    // hexWithoutPrefix, not converted, and "-1" is wrong.
    if (!prefixed && !decimal) return {hex ? Kind::hexWithoutPrefix : Kind::wrong, {}};
    if (!hex) return {Kind::wrong, {}};
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, prefixed ? 16 : 10);
    // Overflow shows only here: 18446744073709551616 passes the digit checks but does not fit 64
    // bits.
    if (error != std::errc() || end != digits.data() + digits.size()) return {Kind::wrong, {}};
    return {Kind::number, std::to_string(value)};
}

namespace {
std::string_view defaultName(Devices section) {
    switch (section) {
    case Devices::other: return "otherDevice";
    case Devices::main: return "mainKeyboard";
    case Devices::mouse: return "mouse";
    }
    return "mainKeyboard";
}
} // namespace

// An identifier given as an empty string still counts as given: its text is empty and its switch
// is on.
DeviceDetail::DeviceDetail(Devices section, bool isBuiltin, std::optional<std::string> productID,
                           std::optional<std::string> vendorID)
    : device_name_(defaultName(section)), is_builtin_keyboard_(isBuiltin),
      product_id_(productID.value_or(std::string())), is_product_id_Enabled_(productID.has_value()),
      vendor_id_(vendorID.value_or(std::string())), is_vendor_id_Enabled_(vendorID.has_value()), location_id_(),
      is_location_id_Enabled_(false) {}

Json DeviceDetail::toJson() const {
    Json out = Json::object();
    writeStored(out, *this, JsonForm::file);
    return out;
}

std::shared_ptr<DeviceDetail> DeviceDetail::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "DeviceDetail");
    auto out = std::make_shared<DeviceDetail>(DecodeTag{});
    readStored(*out, value, path);
    return out;
}

KeyboardSectionDetail::KeyboardSectionDetail(Devices section, bool isBuiltin, std::optional<std::string> productID,
                                             std::optional<std::string> vendorID)
    : section_(section),
      deviceDetail_(std::make_shared<DeviceDetail>(section, isBuiltin, std::move(productID), std::move(vendorID))) {}

Json KeyboardSectionDetail::toJson() const {
    Json out = Json::object();
    // Qualified because the member toJson hides the free function of that name.
    out["section"] = kq::toJson(section_);
    out["deviceDetail"] = deviceDetail_->toJson();
    return out;
}

// The section and the stored device name are read separately; the name is not derived again from
// the section.
std::shared_ptr<KeyboardSectionDetail> KeyboardSectionDetail::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "KeyboardSectionDetail");
    const Devices section = devicesFromJson(json_read::member(value, "section", path), path / "section");
    auto detail = DeviceDetail::fromJson(json_read::member(value, "deviceDetail", path), path / "deviceDetail");
    return std::make_shared<KeyboardSectionDetail>(section, std::move(detail));
}

} // namespace kq
