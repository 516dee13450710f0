#pragma once

// The built-in macro page: three kana charts (seion, dakuon, youon) that read from right to left
// like a printed kana table, then a row of bracket pairs centred over a row of operators. Every
// slot is one macro cell at the fixed key size 45, or a blank of the same footprint, so the
// charts tile without gaps. A chart column holds the five vowel rows a, i, u, e, o top to bottom.
// On a page narrower than a chart or a row, it goes on in further parts below (as few as fit, as
// even as they can be): a chart's right part first, as it reads from right to left.

#include <array>
#include <string>
#include <vector>

#include "views/keycap/core/KeycapGeometry.h"

namespace kq {

class StoredMacroTable;

inline constexpr double kStoredMacroKeySize = 45.0;

// A slot's key; empty for a blank.
using KanaColumn = std::array<std::string, 5>;

struct StoredMacroChart {
    std::vector<KanaColumn> columns; // left to right
};

const StoredMacroChart& seionChart();
const StoredMacroChart& dakuonChart();
const StoredMacroChart& youonChart();
// Keys of storedBracketMacros and storedOperatorMacros, left to right.
const std::vector<std::string>& bracketRow();
const std::vector<std::string>& operatorRow();

// Where each slot of the page goes, in points (y downward), below a header line per section.
struct StoredMacroSlot {
    std::string key;                         // empty for a blank
    const StoredMacroTable* table = nullptr; // where the key is looked up; null for a blank
    Rect frame;                              // the cell's outer frame (45 × 43.8158)
};
struct StoredMacroPageLayout {
    std::vector<StoredMacroSlot> places; // the three charts column by column, then brackets, then operators
    Rect japaneseHeader;
    Rect symbolsHeader;
    Size content;
};
StoredMacroPageLayout layoutStoredMacroPage(double width);
// The width the page needs to show every chart and row on one line, and the least it can be.
double storedMacroPageWidth();
double storedMacroPageLeastWidth();

// The size of one slot: 45 wide, 45·185/190 high.
Size storedMacroSlotSize();

} // namespace kq
