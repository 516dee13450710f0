#pragma once

// What a configuration may hold, in one place: the reader refuses (or, for a stored row, shortens)
// what goes past these limits, and the editor never lets a user make it. Files and rows share
// the limits that protect memory (size, nesting); a row written before the editor kept to the
// count and text limits still opens.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kq {

// Files larger than this are refused before they are parsed; so are ZIP entries that claim to
// unpack to more and archives whose entries claim more in total. It is also the budget of a whole
// configuration: no save (a stored row, a configuration file) whose coding is larger is written.
// The largest real configuration file is about 18 MB.
inline constexpr std::uintmax_t maxConfigurationFileSize = 64u * 1024u * 1024u;

// A row stored before the budget was kept may be larger, and opens up to this size (read within
// the memory a file of its size takes); a larger one is refused as damaged, to protect memory.
inline constexpr std::uintmax_t maxStoredRowSize = 8u * maxConfigurationFileSize;

// Deeper nesting than any configuration has (about a dozen levels); refused while parsing.
inline constexpr std::size_t maxConfigurationDepth = 100;

// More keys than any keyboard setup has (the largest real one has a few hundred). Each key holds
// 90 targets, so tens of thousands of keys with their targets set take gigabytes once read: this
// limit protects memory, and a stored row over it is refused too.
inline constexpr std::size_t maxConfigurationKeys = 3000;

// More combos and more macro steps than any configuration uses (all combo lists together; all
// steps of all macros together). The editor adds none past these, and a file over them is refused.
inline constexpr std::size_t maxConfigurationCombos = 10000;
inline constexpr std::size_t maxConfigurationMacroSteps = 10000;

// A stored row may hold more, as rows written before the editor kept to the caps above do; up
// to these, which keep a row that no editor wrote from taking gigabytes once read (a combo takes
// about a kilobyte of memory from as little as sixteen bytes of text).
inline constexpr std::size_t maxStoredCombos = 10 * maxConfigurationCombos;
inline constexpr std::size_t maxStoredMacroSteps = 10 * maxConfigurationMacroSteps;

// The longest name or other text that the window shows (a configuration's, macro's, condition's
// or device's name, a key's legend, a condition's value, a device's identifiers), in characters.
// A text field takes no more, a longer text pasted or dropped into one is shortened, a file
// holding a longer one is refused, and a stored row holding one (from before the limit) opens
// with it shortened.
inline constexpr std::size_t maxShownTextLength = 1000;

// The longest custom JSON text of a key or combo, in characters: far more than a hand-written
// rule needs. JSON is never cut: the box refuses a paste or drop that would take it past this, a
// file holding a longer one is refused, and a stored row holding one (from before the limit)
// opens with it whole.
inline constexpr std::size_t maxUserJSONLength = 1'000'000;

// The number of characters (Unicode code points) of UTF-8 text.
std::size_t characterCount(std::string_view text);

// The first `characters` characters of UTF-8 text (all of it when it is no longer).
std::string_view firstCharacters(std::string_view text, std::size_t characters);

// Shortens `text` to maxShownTextLength characters; whether it was longer.
bool shortenShownText(std::string& text);

// The refusal of an add that would take a configuration past a count limit, e.g. "A configuration
// holds at most 10000 combos."
std::string countLimitText(std::size_t limit, std::string_view what);
// The refusal of a text over `limit` characters, e.g. "The name is too long: 1001 characters, at
// most 1000."
std::string tooLongText(std::string_view what, std::size_t characters, std::size_t limit);
// What a text field says when it shortened what was pasted or dropped into it.
std::string shortenedTextNotice();
// What the custom JSON box says when it refused a paste, drop or keystroke that would take its
// text past maxUserJSONLength; `characters` is how long the text would have been.
std::string userJSONTooLongNotice(std::size_t characters);

// `text` with its middle replaced by "…" when it has more than `characters` characters, so that
// it keeps `characters` in all (its start and its end); as it is otherwise.
std::string elidedInMiddle(std::string_view text, std::size_t characters);

// A size in mebibytes, rounded up to a tenth so that a size over a limit never reads as the
// limit: "85.6 MiB", "64.1 MiB".
std::string sizeInMiB(std::uintmax_t bytes);
// A limit in mebibytes: "64 MiB", or "0.5 MiB" for one that is no whole number of them.
std::string limitInMiB(std::uintmax_t bytes);
// Why a configuration whose coding takes `bytes` (more than `budget`) is not saved, e.g. "The
// configuration would take 85.6 MiB, more than the 64 MiB a configuration may take."
std::string overBudgetText(std::uintmax_t bytes, std::uintmax_t budget = maxConfigurationFileSize);

} // namespace kq
