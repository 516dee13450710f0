#pragma once

// The limits the store fuzz target reads rows within: the reader's rules for stored rows at a
// scale that small inputs reach, so that fuzzing goes past every count and length limit quickly
// (at the real limits a row of ten thousand combos takes seconds to open under the sanitizers).

#include <limits>

#include "store/ConfigurationReader.h"

namespace kq::fuzz {

inline constexpr ReadLimits kStoreLoadLimits{.keys = 100,
                                             .combos = 8,
                                             .macroSteps = 8,
                                             .shownTextLength = 40,
                                             .shortenTexts = true,
                                             .size = maxStoredRowSize,
                                             .userJSONLength = std::numeric_limits<std::size_t>::max()};

} // namespace kq::fuzz
