#include "views/macros/core/StoredMacroPage.h"

#include <algorithm>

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

Size storedMacroSlotSize() { return {kStoredMacroKeySize, kStoredMacroKeySize * 185.0 / 190.0}; }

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
    static const std::vector<std::string> row{"+=", "-=", "*=", "/=", "%=", "==", "!=",
                                              ">=", "<=", "&&", "||", "->", "<-"};
    return row;
}

StoredMacroPageLayout layoutStoredMacroPage(double width) {
    const Size slot = storedMacroSlotSize();
    StoredMacroPageLayout layout;
    double widest = 0.0;
    auto track = [&](double w) { widest = std::max(widest, w); };
    // Each block is centred in the page when the page is wider than the block.
    auto left = [&](double blockWidth) { return std::max(kInset, (width - blockWidth) / 2.0); };

    double y = kInset;
    layout.japaneseHeader = Rect{kInset, y, std::max(0.0, width - 2 * kInset), kHeaderHeight};
    y += kHeaderHeight;
    for (const StoredMacroChart* chart : {&seionChart(), &dakuonChart(), &youonChart()}) {
        const double chartWidth = slot.width * static_cast<double>(chart->columns.size());
        track(chartWidth);
        const double x0 = left(chartWidth);
        for (std::size_t c = 0; c < chart->columns.size(); ++c)
            for (std::size_t r = 0; r < 5; ++r) {
                const std::string& key = chart->columns[c][r];
                layout.places.push_back({key, key.empty() ? nullptr : &storedKanaMacros(),
                                        Rect{x0 + slot.width * static_cast<double>(c),
                                             y + slot.height * static_cast<double>(r), slot.width, slot.height}});
            }
        y += slot.height * 5 + kRowGap;
    }
    y += kSectionGap - kRowGap;
    layout.symbolsHeader = Rect{kInset, y, std::max(0.0, width - 2 * kInset), kHeaderHeight};
    y += kHeaderHeight;
    // The symbol block: the bracket row centred over the wider operator row.
    const double blockWidth = slot.width * static_cast<double>(std::max(bracketRow().size(), operatorRow().size()));
    track(blockWidth);
    const double blockLeft = left(blockWidth);
    auto addRow = [&](const std::vector<std::string>& keys, const StoredMacroTable& table) {
        const double rowWidth = slot.width * static_cast<double>(keys.size());
        const double x0 = blockLeft + (blockWidth - rowWidth) / 2.0;
        for (std::size_t i = 0; i < keys.size(); ++i)
            layout.places.push_back({keys[i], &table, Rect{x0 + slot.width * static_cast<double>(i), y, slot.width, slot.height}});
        y += slot.height;
    };
    addRow(bracketRow(), storedBracketMacros());
    addRow(operatorRow(), storedOperatorMacros());
    y += kInset;
    layout.content = Size{std::max(width, widest + 2 * kInset), y};
    return layout;
}

} // namespace kq
