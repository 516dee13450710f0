#include "model/document/KeyShape.h"
#include "views/macros/core/StoredMacroPage.h"

#include <algorithm>
#include <cmath>

#include "model/actions/StoredMacros.h"

namespace kq {

namespace {

// A column of three keys on the a, u and o rows.
KanaColumn threeKeyColumn(std::string top, std::string middle, std::string bottom) {
    return {std::move(top), "", std::move(middle), "", std::move(bottom)};
}

constexpr double kInset = 12.0;
constexpr double kHeaderHeight = 24.0;
constexpr double kRowGap = 8.0;
constexpr double kSectionGap = 12.0;

} // namespace

Size storedMacroSlotSize() {
    return {kStoredMacroKeySize, kStoredMacroKeySize * key_design::kCellHeight / key_design::kUnit};
}

const StoredMacroChart& seionChart() {
    static const StoredMacroChart chart{{
        {"ん", "", "っ", "", ""},
        {"わ", "", "", "", "を"},
        {"ら", "り", "る", "れ", "ろ"},
        threeKeyColumn("や", "ゆ", "よ"),
        {"ま", "み", "む", "め", "も"},
        {"は", "ひ", "ふ", "へ", "ほ"},
        {"な", "に", "ぬ", "ね", "の"},
        {"た", "ち", "つ", "て", "と"},
        {"さ", "し", "す", "せ", "そ"},
        {"か", "き", "く", "け", "こ"},
        {"あ", "い", "う", "え", "お"},
    }};
    return chart;
}

const StoredMacroChart& dakuonChart() {
    static const StoredMacroChart chart{{
        {"ぱ", "ぴ", "ぷ", "ぺ", "ぽ"},
        {"ば", "び", "ぶ", "べ", "ぼ"},
        {"だ", "ぢ", "づ", "で", "ど"},
        {"ざ", "じ", "ず", "ぜ", "ぞ"},
        {"が", "ぎ", "ぐ", "げ", "ご"},
        {"ゔぁ", "ゔぃ", "ゔ", "ゔぇ", "ゔぉ"},
    }};
    return chart;
}

const StoredMacroChart& youonChart() {
    static const StoredMacroChart chart{{
        threeKeyColumn("りゃ", "りゅ", "りょ"),
        threeKeyColumn("ゃ", "ゅ", "ょ"),
        threeKeyColumn("みゃ", "みゅ", "みょ"),
        {"ふぁ", "ふぃ", "", "ふぇ", "ふぉ"},
        threeKeyColumn("ぴゃ", "ぴゅ", "ぴょ"),
        threeKeyColumn("びゃ", "びゅ", "びょ"),
        threeKeyColumn("ひゃ", "ひゅ", "ひょ"),
        threeKeyColumn("にゃ", "にゅ", "にょ"),
        {"どぅ", "でぃ", "でゅ", "でぇ", ""},
        {"とぅ", "てぃ", "てゅ", "てぇ", "てょ"},
        threeKeyColumn("ぢゃ", "ぢゅ", "ぢょ"),
        threeKeyColumn("ちゃ", "ちゅ", "ちょ"),
        threeKeyColumn("じゃ", "じゅ", "じょ"),
        threeKeyColumn("しゃ", "しゅ", "しょ"),
        threeKeyColumn("ぎゃ", "ぎゅ", "ぎょ"),
        threeKeyColumn("きゃ", "きゅ", "きょ"),
        {"", "うぃ", "", "うぇ", "うぉ"},
        {"ぁ", "ぃ", "ぅ", "ぇ", "ぉ"},
    }};
    return chart;
}

const std::vector<std::string>& bracketRow() {
    static const std::vector<std::string> row{"[]", "{}", "()", "''", "\"\""};
    return row;
}

const std::vector<std::string>& operatorRow() {
    static const std::vector<std::string> row{
        "+=", "-=", "*=", "/=", "%=", "==", "!=", ">=", "<=", "&&", "||", "->", "<-"};
    return row;
}

namespace {

// Counts of `count` slots in as few lines of at most `room` points as fit, as even as they can be,
// longer lines first; at least one slot a line.
std::vector<std::size_t> slotLines(std::size_t count, double slotWidth, double room) {
    const std::size_t fit = std::max<std::size_t>(1, std::size_t(std::floor(std::max(0.0, room) / slotWidth + 1e-9)));
    const std::size_t lines = std::max<std::size_t>(1, (count + fit - 1) / fit);
    std::vector<std::size_t> lengths(lines, count / lines);
    for (std::size_t i = 0; i < count % lines; ++i) ++lengths[i];
    return lengths;
}

} // namespace

double storedMacroPageWidth() {
    std::size_t slots = std::max(bracketRow().size(), operatorRow().size());
    for (const StoredMacroChart* chart : {&seionChart(), &dakuonChart(), &youonChart()})
        slots = std::max(slots, chart->columns.size());
    return storedMacroSlotSize().width * static_cast<double>(slots) + 2 * kInset;
}

double storedMacroPageLeastWidth() { return storedMacroSlotSize().width + 2 * kInset; }

StoredMacroPageLayout layoutStoredMacroPage(double width) {
    const Size slot = storedMacroSlotSize();
    const double room = width - 2 * kInset;
    StoredMacroPageLayout layout;
    double widest = 0.0;
    auto track = [&](double w) { widest = std::max(widest, w); };
    // Each block is centred in the page when the page is wider than the block.
    auto left = [&](double blockWidth) { return std::max(kInset, (width - blockWidth) / 2.0); };

    double y = kInset;
    layout.japaneseHeader = Rect{kInset, y, std::max(0.0, width - 2 * kInset), kHeaderHeight};
    y += kHeaderHeight;
    for (const StoredMacroChart* chart : {&seionChart(), &dakuonChart(), &youonChart()}) {
        // A chart wider than the page goes on below, as a printed table would: it reads from right
        // to left, so its right part comes first and the parts below carry on to the left.
        const std::size_t columns = chart->columns.size();
        std::size_t end = columns; // the part's columns are [end - length, end)
        for (std::size_t length : slotLines(columns, slot.width, room)) {
            const std::size_t first = end - length;
            const double partWidth = slot.width * static_cast<double>(length);
            track(partWidth);
            const double x0 = left(partWidth);
            for (std::size_t c = first; c < end; ++c)
                for (std::size_t r = 0; r < 5; ++r) {
                    const std::string& key = chart->columns[c][r];
                    layout.places.push_back({key, key.empty() ? nullptr : &storedKanaMacros(),
                                             Rect{x0 + slot.width * static_cast<double>(c - first),
                                                  y + slot.height * static_cast<double>(r), slot.width, slot.height}});
                }
            y += slot.height * 5 + kRowGap;
            end = first;
        }
    }
    y += kSectionGap - kRowGap;
    layout.symbolsHeader = Rect{kInset, y, std::max(0.0, width - 2 * kInset), kHeaderHeight};
    y += kHeaderHeight;
    // The symbol block: the bracket row centred over the wider operator row; a row wider than the
    // page goes on in further lines, each centred in the block.
    std::vector<std::pair<const std::vector<std::string>*, const StoredMacroTable*>> rows{
        {&bracketRow(), &storedBracketMacros()}, {&operatorRow(), &storedOperatorMacros()}};
    std::vector<std::vector<std::size_t>> lines;
    double blockWidth = 0.0;
    for (const auto& [keys, table] : rows) {
        lines.push_back(slotLines(keys->size(), slot.width, room));
        blockWidth = std::max(blockWidth, slot.width * static_cast<double>(lines.back().front()));
    }
    track(blockWidth);
    const double blockLeft = left(blockWidth);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& [keys, table] = rows[r];
        std::size_t first = 0;
        for (std::size_t length : lines[r]) {
            const double rowWidth = slot.width * static_cast<double>(length);
            const double x0 = blockLeft + (blockWidth - rowWidth) / 2.0;
            for (std::size_t i = first; i < first + length; ++i)
                layout.places.push_back(
                    {(*keys)[i], table,
                     Rect{x0 + slot.width * static_cast<double>(i - first), y, slot.width, slot.height}});
            y += slot.height;
            first += length;
        }
    }
    y += kInset;
    layout.content = Size{std::max(width, widest + 2 * kInset), y};
    return layout;
}

} // namespace kq
