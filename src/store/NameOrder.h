#pragma once

// The order in which configuration names are listed when no localised collation is at hand:
// letters without regard to ASCII case, runs of digits by their numeric value ("Layout 9" before
// "Layout 10"), other characters by code point. Names equal that way fall back to their exact
// bytes, so the order is total.

#include <string_view>

namespace kq {

// <0, 0 or >0 like strcmp.
int compareNamesNaturally(std::string_view a, std::string_view b);

inline bool namesNaturallyLess(std::string_view a, std::string_view b) { return compareNamesNaturally(a, b) < 0; }

} // namespace kq
