#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "model/actions/Macro.h"
#include "model/actions/StoredMacros.h"
#include "views/macros/core/StoredMacroPage.h"

using namespace kq;

TEST(StoredMacroPage, ChartsCoverTheKanaTableButTwoAndEverySymbol) {
    std::map<std::string, int> kana;
    for (const StoredMacroChart* chart : {&seionChart(), &dakuonChart(), &youonChart()})
        for (const KanaColumn& column : chart->columns)
            for (const std::string& key : column)
                if (!key.empty()) ++kana[key];
    EXPECT_EQ(kana.size(), 137u);
    for (const auto& [key, count] : kana) {
        EXPECT_EQ(count, 1) << key;
        EXPECT_TRUE(storedKanaMacros().contains(key)) << key;
    }
    std::set<std::string> missing;
    for (const auto& macro : storedKanaMacros().macros())
        if (!kana.contains(*macro->dictionary_key())) missing.insert(*macro->dictionary_key());
    EXPECT_EQ(missing, (std::set<std::string>{"ゔゅ", "ゔょ"}));

    EXPECT_EQ(bracketRow().size(), storedBracketMacros().size());
    for (const auto& key : bracketRow()) EXPECT_TRUE(storedBracketMacros().contains(key)) << key;
    EXPECT_EQ(operatorRow().size(), storedOperatorMacros().size());
    for (const auto& key : operatorRow()) EXPECT_TRUE(storedOperatorMacros().contains(key)) << key;
}

TEST(StoredMacroPage, LayoutTilesFiveSlotColumnsAndCentresTheBrackets) {
    const StoredMacroPageLayout layout = layoutStoredMacroPage(900);
    std::size_t cells = 0, blanks = 0;
    for (const auto& slot : layout.places) (slot.key.empty() ? blanks : cells)++;
    EXPECT_EQ(cells, 155u);
    EXPECT_EQ(blanks, 38u);
    const Size slot = storedMacroSlotSize();
    EXPECT_DOUBLE_EQ(slot.width, 45.0);
    EXPECT_NEAR(slot.height, 43.81578947368421, 1e-12);

    // The seion chart reads right to left: "あ" on the right edge, "ん" on the left, "ゆ" on the u row.
    auto frameOf = [&](const std::string& key) {
        for (const auto& s : layout.places)
            if (s.key == key) return s.frame;
        return Rect{};
    };
    EXPECT_NEAR(frameOf("あ").x - frameOf("ん").x, 10 * 45.0, 1e-9);
    EXPECT_NEAR(frameOf("ゆ").y - frameOf("や").y, 2 * slot.height, 1e-9);
    EXPECT_NEAR(frameOf("お").bottom() - frameOf("あ").y, 219.07894736842104, 1e-9);
    // Charts don't overlap.
    EXPECT_GE(frameOf("ぱ").y, frameOf("お").bottom());
    EXPECT_GE(frameOf("りゃ").y, frameOf("ぱ").y + 5 * slot.height);

    // The bracket row's 225 points sit centred over the operator row's 585.
    const Rect firstBracket = frameOf("[]"), firstOperator = frameOf("+=");
    EXPECT_NEAR(firstBracket.x - firstOperator.x, (585.0 - 225.0) / 2, 1e-9);
    EXPECT_NEAR(firstOperator.y - firstBracket.y, slot.height, 1e-9);
    EXPECT_GE(layout.content.width, 810.0);
    EXPECT_GE(layout.content.height, frameOf("<-").bottom());
}

// A page narrower than a chart or a row goes on below: the youon chart's right part ("きゃ" …
// "ぁ") first, its left part ("りゃ" …) under it; the operator row in two centred lines. Nothing
// is wider than the page, and every slot is still there.
TEST(StoredMacroPage, NarrowPageWrapsChartsFromTheRight) {
    const Size slot = storedMacroSlotSize();
    struct Case {
        double width;
        std::size_t youonParts, operatorLines;
    } cases[] = {{834.0, 1, 1}, {833.0, 2, 1}, {609.0, 2, 1}, {608.0, 2, 2}, {300.0, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const StoredMacroPageLayout layout = layoutStoredMacroPage(c.width);
        EXPECT_EQ(layout.places.size(), 155u + 38u);
        std::map<std::string, Rect> frames;
        std::set<double> youonTops, operatorTops;
        for (const auto& s : layout.places) {
            EXPECT_GE(s.frame.left(), 12.0 - 1e-9) << s.key;
            EXPECT_LE(s.frame.right(), c.width - 12.0 + 1e-9) << s.key;
            if (!s.key.empty()) frames[s.key] = s.frame;
        }
        for (const auto& column : youonChart().columns)
            if (!column[0].empty()) youonTops.insert(frames[column[0]].top());
        for (const auto& key : operatorRow()) operatorTops.insert(frames[key].top());
        EXPECT_EQ(youonTops.size(), c.youonParts);
        EXPECT_EQ(operatorTops.size(), c.operatorLines);
        EXPECT_LE(layout.content.width, c.width + 1e-9);
        // Within a part the chart still reads right to left and tiles without gaps.
        EXPECT_NEAR(frames["ぉ"].x - frames["うぉ"].x, slot.width, 1e-9);
        if (c.youonParts > 1) {
            EXPECT_LT(frames["ぁ"].y, frames["りゃ"].y); // the right part first
            EXPECT_NEAR(frames["りゃ"].y - frames["ぁ"].y, (5 * slot.height + 8.0) * double(c.youonParts - 1), 1e-9);
        } else {
            EXPECT_NEAR(frames["ぁ"].x - frames["りゃ"].x, 17 * slot.width, 1e-9);
        }
    }
}

TEST(StoredMacroPage, WidthsOfThePage) {
    EXPECT_DOUBLE_EQ(storedMacroPageWidth(), 18 * 45.0 + 24.0); // the youon chart
    EXPECT_DOUBLE_EQ(storedMacroPageLeastWidth(), 45.0 + 24.0);
}
