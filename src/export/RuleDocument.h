#pragma once

// The whole rule file of a configuration: a title and, per switched-on condition slot, its combo
// rule and its keymap rule.

#include <chrono>
#include <string>

namespace kq {

class Configuration;

// "yyyy-MM-dd HH:mm:ss" in the local time zone, without a zone designation.
std::string exportTimestamp(std::chrono::system_clock::time_point time);

// The rule document: slots condition1 … condition9 then condition0, each switched-on slot giving
// its combo rule and then its keymap rule when they exist. The title is the timestamp of `now`,
// "_" and the configuration's name. When targets fail, the whole walk still runs and the first
// failure is thrown carrying all the others (each with its place), after the rules have selected the
// first failing key or combo and marked every failing combo. Throws emptyPreset when no rule results.
std::string keymapAndCombo_allApp(Configuration& configuration, std::chrono::system_clock::time_point now);
// The same at the current time.
std::string keymapAndCombo_allApp(Configuration& configuration);

} // namespace kq
