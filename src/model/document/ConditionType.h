#pragma once

// The kind of restriction of a condition slot. The raw value is both the stored form and the
// label of the condition editor.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "coding/Coding.h"

namespace kq {

enum class ConditionType : std::uint8_t {
    appllication, // the bundle identifier of the frontmost application
    input_source, // the language of the current input source, such as "ja"
    finger_count, // the number of fingers on the trackpad, as text
};

inline constexpr std::array<ConditionType, 3> kAllConditionTypes{
    ConditionType::appllication, ConditionType::input_source, ConditionType::finger_count};

inline constexpr std::array<std::string_view, 3> kConditionTypeRawValues{"Application", "InputSource", "FingerCount"};

constexpr std::string_view rawValue(ConditionType type) {
    return kConditionTypeRawValues[static_cast<std::size_t>(type)];
}

// Exact, case-sensitive.
constexpr std::optional<ConditionType> conditionTypeFromRawValue(std::string_view text) {
    for (std::size_t i = 0; i < kConditionTypeRawValues.size(); ++i)
        if (kConditionTypeRawValues[i] == text) return static_cast<ConditionType>(i);
    return std::nullopt;
}

Json toJson(ConditionType type);
ConditionType conditionTypeFromJson(const Json& value, const CodingPath& path = {});

} // namespace kq
