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
