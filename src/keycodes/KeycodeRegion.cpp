/*
 * Converts a keyboard region to its raw text and back, for plain strings and for JSON.
 */
#include "keycodes/KeycodeRegion.h"

namespace kq {

std::string_view rawValue(KeycodeRegion region) {
    switch (region) {
    case KeycodeRegion::JIS: return "JIS";
    case KeycodeRegion::ANSI: return "ANSI";
    case KeycodeRegion::ISO: return "ISO";
    }
    return "ANSI";
}

// Searches by comparing against rawValue, so both directions share one spelling. The match is
// exact: "ISO" is found, "iso" gives no value.
std::optional<KeycodeRegion> keycodeRegionFromRawValue(std::string_view text) {
    for (auto region : kAllKeycodeRegions)
        if (rawValue(region) == text) return region;
    return std::nullopt;
}

Json toJson(KeycodeRegion region) { return std::string(rawValue(region)); }

KeycodeRegion keycodeRegionFromJson(const Json& value, const CodingPath& path) {
    const std::string text = json_read::string(value, path);
    if (auto region = keycodeRegionFromRawValue(text)) return *region;
    // Unknown text raises a decoding error instead of falling back to ANSI.
    throwDecoding(DecodingError::Kind::dataCorrupted, path,
                  "Cannot initialize KeycodeRegion from invalid String value " + text, "KeycodeRegion");
}

} // namespace kq
