#pragma once

// The entries of a manipulator's "parameters" object: the Karabiner-Elements timing values that a
// target's settings call for.

#include <optional>
#include <string>
#include <string_view>

namespace kq {

class ToDetail;

inline constexpr std::string_view kSimultaneousThresholdKey = "\"basic.simultaneous_threshold_milliseconds\": ";
inline constexpr std::string_view kAloneTimeoutKey = "\"basic.to_if_alone_timeout_milliseconds\": ";
inline constexpr std::string_view kHeldDownThresholdKey = "\"basic.to_if_held_down_threshold_milliseconds\": ";
inline constexpr std::string_view kDelayedActionDelayKey = "\"basic.to_delayed_action_delay_milliseconds\": ";

// A stored timing value as whole milliseconds, truncated toward zero. Throws invalidTimingValue
// (naming `target` and `field`, the name of the setting) for a value that is not finite or lies
// outside 0 … 2147483647.
std::string wholeMilliseconds(double value, const ToDetail& target, std::string_view field);

// The entries joined by ", "; none when the settings call for none. `comboThreshold` is given
// only for the multi-tap steps of combos and comes first. Throws invalidTimingValue for a value
// that would be written and has no valid whole number of milliseconds.
std::optional<std::string> parametersJSON(const ToDetail& toDetail, std::optional<double> comboThreshold);

} // namespace kq
