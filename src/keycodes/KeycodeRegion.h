/*
 * Declares the keyboard regions and their conversions to and from text and JSON.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "coding/Coding.h"

namespace kq {

// The keyboard standard that keytops and exported key names follow.
enum class KeycodeRegion : std::uint8_t { JIS, ANSI, ISO };

// Parsing from text walks this array, so a new enumerator must be added here too, or its raw value
// will not be recognised.
inline constexpr std::array<KeycodeRegion, 3> kAllKeycodeRegions{KeycodeRegion::JIS, KeycodeRegion::ANSI,
                                                                 KeycodeRegion::ISO};

std::string_view rawValue(KeycodeRegion region);
std::optional<KeycodeRegion> keycodeRegionFromRawValue(std::string_view text);
Json toJson(KeycodeRegion region);
KeycodeRegion keycodeRegionFromJson(const Json& value, const CodingPath& path = {});

} // namespace kq
