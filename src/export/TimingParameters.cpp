#include "export/TimingParameters.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "export/ExportError.h"
#include "export/JsonText.h"
#include "export/Retain.h"
#include "model/actions/ToDetail.h"

namespace kq {

namespace {

// Karabiner-Elements reads timing parameters as signed 32-bit milliseconds.
constexpr double kLargestMilliseconds = 2147483647.0;

// Appends the entry `key` (with its colon) and the value, after ", " unless it is the first.
void addEntry(std::string& out, std::string_view key, double value, const ToDetail& target, std::string_view field) {
    const std::string milliseconds = wholeMilliseconds(value, target, field);
    appendAll(out, {out.empty() ? std::string_view() : std::string_view(", "), key, milliseconds});
}

} // namespace

std::string wholeMilliseconds(double value, const ToDetail& target, std::string_view field) {
    if (!std::isfinite(value) || value < 0.0 || value > kLargestMilliseconds)
        throw ExportError::invalidTimingValue(retain(target), std::string(field));
    return std::to_string(static_cast<std::int64_t>(value));
}

std::optional<std::string> parametersJSON(const ToDetail& toDetail, std::optional<double> comboThreshold) {
    std::string entries;
    if (comboThreshold) addEntry(entries, kSimultaneousThresholdKey, *comboThreshold, toDetail, "comboThreshold");
    // Each setting where it takes effect (ToDetail.h), as the file form keeps it and the inspector
    // shows it. The duration style times its tap by its held-down threshold: its alone timeout is
    // not used.
    if (const auto heldDown = toDetail.heldDownThresholdInEffect()) {
        addEntry(entries, kAloneTimeoutKey, *heldDown, toDetail, "to_if_held_down_threshold_milliseconds");
        addEntry(entries, kHeldDownThresholdKey, *heldDown, toDetail, "to_if_held_down_threshold_milliseconds");
    }
    if (const auto alone = toDetail.aloneTimeoutInEffect()) {
        addEntry(entries, kAloneTimeoutKey, *alone, toDetail, "to_if_alone_timeout_milliseconds");
        // A hold sent once held down (a macro) begins where a tap ends.
        if (toDetail.isCustomized_hold() && toDetail.isMacro_hold())
            addEntry(entries, kHeldDownThresholdKey, *alone, toDetail, "to_if_alone_timeout_milliseconds");
    }
    if (const auto delay = toDetail.multiTapThresholdInEffect())
        addEntry(entries, kDelayedActionDelayKey, *delay, toDetail, "multiTapThreshold");
    if (entries.empty()) return std::nullopt;
    return entries;
}

} // namespace kq
