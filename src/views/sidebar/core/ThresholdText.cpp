/*
 * Formats a threshold as label text, keeping values that do not fit a whole number printable.
 */
#include "views/sidebar/core/ThresholdText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kq {

namespace {
constexpr double kLargestWhole = 1e15;

std::string number(double milliseconds) {
    // The range is checked before the cast, because converting a double that int64 cannot hold is
    // undefined behaviour. A value of -0.5 truncates to "0".
    if (std::isfinite(milliseconds) && std::fabs(milliseconds) <= kLargestWhole)
        return std::to_string(static_cast<std::int64_t>(std::trunc(milliseconds)));
    if (std::isnan(milliseconds)) return "nan";
    if (std::isinf(milliseconds)) return milliseconds < 0 ? "-inf" : "inf";
    char text[32];
    std::snprintf(text, sizeof text, "%g", milliseconds);
    return text;
}
} // namespace

std::string thresholdText(double milliseconds, ThresholdUnit unit) {
    return number(milliseconds) + (unit == ThresholdUnit::spaced ? " ms" : "ms");
}

} // namespace kq
