// Where palette cells go: one cell at the palette key size, the drag image's size, the sectioned
// list and the adaptive grid.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "views/palettes/core/PaletteGeometry.h"

using namespace kq;

namespace {

constexpr double kGeometryTol = 1e-3;

TEST(PaletteGeometry, SquareCellAt65) {
    const PaletteCellGeometry g = paletteCellGeometry(KeyShape::square, 1.0);
    EXPECT_NEAR(g.cell.width, 65.0, kGeometryTol);
    EXPECT_NEAR(g.cell.height, 63.289, kGeometryTol);
    EXPECT_NEAR(g.keytop.width, 57.816, kGeometryTol);
    EXPECT_NEAR(g.keytop.height, 56.105, kGeometryTol);
    EXPECT_NEAR(g.label.width, 60.553, kGeometryTol);
    EXPECT_NEAR(g.label.height, 58.842, kGeometryTol);
    EXPECT_NEAR(g.cornerRadius, 5.132, kGeometryTol);
    EXPECT_NEAR(g.glyphSize, 17.105, kGeometryTol);
    // Keytop centred in the label frame, label frame centred in the cell.
    EXPECT_NEAR(g.label.center().x, g.cell.center().x, kGeometryTol);
    EXPECT_NEAR(g.label.center().y, g.cell.center().y, kGeometryTol);
    EXPECT_NEAR(g.keytop.center().y, g.label.center().y, kGeometryTol);
}

TEST(PaletteGeometry, ArrowsSitAtTheirEdge) {
    const PaletteCellGeometry up = paletteCellGeometry(KeyShape::arrow_Up, 1.0);
    const PaletteCellGeometry down = paletteCellGeometry(KeyShape::arrow_Down, 1.0);
    EXPECT_NEAR(up.label.bottom(), up.cell.bottom(), kGeometryTol);
    EXPECT_NEAR(down.label.top(), down.cell.top(), kGeometryTol);
}

TEST(PaletteGeometry, DragPreviewFollowsTheStoredKeySizeWithinTheSliderRange) {
    struct Case {
        double stored;
        double drawnAt;
    } cases[] = {
        {65.0, 65.0},
        {40.0, 40.0},
        {30.0, 30.0},
        {80.0, 65.0},
        {10.0, 30.0},
        {-5.0, 30.0},
        {1e12, 65.0},
        {std::numeric_limits<double>::quiet_NaN(), 65.0},
        {std::numeric_limits<double>::infinity(), 65.0},
    };
    for (const Case& c : cases) {
        const DragPreviewGeometry g = dragPreviewGeometry(KeyShape::square, 1.0, c.stored);
        EXPECT_EQ(g.keySize, c.drawnAt) << c.stored;
        EXPECT_NEAR(g.keytop.width, c.drawnAt * 169.0 / 190.0, kGeometryTol) << c.stored;
        EXPECT_NEAR(g.keytop.height, c.drawnAt * 164.0 / 190.0, kGeometryTol) << c.stored;
        EXPECT_NEAR(g.glyphSize, c.drawnAt * 50.0 / 190.0, kGeometryTol) << c.stored;
    }
}

TEST(PaletteGeometry, SectionListRowsTouchAndSectionsStack) {
    const Size cell{65.0, 65.0 * 185.0 / 190.0};
    const SectionListMetrics m;
    const SectionListLayout layout = layoutSectionList({{{cell, cell, cell}}, {{cell, cell}, {cell}}}, m);
    ASSERT_EQ(layout.headers.size(), 2u);
    ASSERT_EQ(layout.cells[1].size(), 2u);
    const auto& row = layout.cells[0][0];
    EXPECT_NEAR(row[1].left(), row[0].right(), kGeometryTol); // no gap between cells
    EXPECT_NEAR(row[2].left(), row[1].right(), kGeometryTol);
    EXPECT_NEAR(row[0].top(), layout.headers[0].bottom(), kGeometryTol);
    EXPECT_NEAR(layout.headers[1].top(), row[0].bottom() + m.sectionGap, kGeometryTol);
    EXPECT_NEAR(layout.cells[1][1][0].top(), layout.cells[1][0][0].bottom() + m.rowGap, kGeometryTol);
    EXPECT_NEAR(layout.content.width, 3 * 65.0 + 2 * m.inset, kGeometryTol);
    EXPECT_NEAR(layout.content.height, layout.cells[1][1][0].bottom() + m.inset, kGeometryTol);

    // A shorter cell is centred on its row.
    const SectionListLayout mixed = layoutSectionList({{{cell, Size{65.0, 20.0}}}}, m);
    EXPECT_NEAR(mixed.cells[0][0][1].center().y, mixed.cells[0][0][0].center().y, kGeometryTol);
}

// A row wider than the list wraps into as few lines as fit, with even counts; rows that fit and
// the grouping into rows (each row starts a line of its own) stay as they were.
TEST(PaletteGeometry, SectionListWrapsRowsWiderThanTheList) {
    const Size cell{45.0, 45.0 * 185.0 / 190.0};
    struct Case {
        std::size_t cells;
        double wrapWidth;
        std::vector<std::size_t> lines; // cells per line
    } cases[] = {
        {14, 14 * 45.0 + 24, {14}},                                   // just fits
        {14, 14 * 45.0 + 23, {7, 7}},                                 // one point short: two even lines, not 13 + 1
        {13, 12 * 45.0 + 24, {7, 6}}, {10, 4 * 45.0 + 24, {4, 3, 3}}, // three lines; four a line would leave 4, 4, 2
        {3, 10.0, {1, 1, 1}},                                         // narrower than one cell: one a line
    };
    const SectionListMetrics base;
    for (const Case& c : cases) {
        SectionListMetrics m;
        m.wrapWidth = c.wrapWidth;
        const std::vector<Size> row(c.cells, cell);
        const SectionListLayout layout = layoutSectionList({{row, {cell}}}, m);
        const auto& frames = layout.cells[0][0];
        ASSERT_EQ(frames.size(), c.cells);
        std::vector<std::size_t> lines;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (i == 0 || frames[i].top() > frames[i - 1].top() + kGeometryTol) {
                lines.push_back(0);
                EXPECT_NEAR(frames[i].left(), base.inset, kGeometryTol) << c.wrapWidth;
                if (i > 0) {
                    EXPECT_NEAR(frames[i].top(), frames[i - 1].bottom() + base.rowGap, kGeometryTol);
                }
            } else {
                EXPECT_NEAR(frames[i].left(), frames[i - 1].right(), kGeometryTol);
            }
            ++lines.back();
        }
        EXPECT_EQ(lines, c.lines) << c.cells << " in " << c.wrapWidth;
        // The next row starts a line of its own.
        EXPECT_NEAR(layout.cells[0][1][0].top(), frames.back().bottom() + base.rowGap, kGeometryTol);
        if (c.lines.size() > 0 && c.wrapWidth >= 45.0 + 24) {
            EXPECT_LE(layout.content.width, c.wrapWidth + kGeometryTol);
        }
    }
}

TEST(PaletteGeometry, FittingKeySizeNarrowsKeysDownToTheLeast) {
    EXPECT_EQ(kLeastPaletteKeySize, 40.0);
    struct Case {
        double naturalWidth, available, keySize;
    } cases[] = {
        {910.0, 1000.0, 65.0},                       // fits: natural size
        {910.0, 910.0, 65.0},  {910.0, 700.0, 50.0}, // narrowed in proportion
        {910.0, 500.0, 40.0},                        // not below the least
        {0.0, 500.0, 65.0},    {910.0, -5.0, 40.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(fittingKeySize(c.naturalWidth, c.available), c.keySize, kGeometryTol)
            << c.naturalWidth << " in " << c.available;
    EXPECT_NEAR(fittingKeySize(900.0, 450.0, 45.0, 20.0), 22.5, kGeometryTol);
}

TEST(PaletteGeometry, AdaptiveGrid) {
    const Size cell{65.0, 63.289};
    struct Case {
        double width;
        int columns;
    } cases[] = {{650.0, 10}, {649.0, 9}, {64.0, 1}, {0.0, 1}, {-3.0, 1}, {std::numeric_limits<double>::quiet_NaN(), 1},
                 {1000.0, 15}};
    for (const Case& c : cases) EXPECT_EQ(AdaptiveGrid(c.width, cell).columns(), c.columns) << c.width;

    const AdaptiveGrid grid(700.0, cell, 65.0, 8.0); // 10 columns of 70
    EXPECT_NEAR(grid.columnWidth(), 70.0, kGeometryTol);
    EXPECT_EQ(grid.rowCount(333), 34u);
    EXPECT_NEAR(grid.height(333), 34 * 63.289 + 33 * 8.0, kGeometryTol);
    const Rect eleventh = grid.cellFrame(10); // second row, first column, centred in its slot
    EXPECT_NEAR(eleventh.x, 2.5, kGeometryTol);
    EXPECT_NEAR(eleventh.y, 63.289 + 8.0, kGeometryTol);
    EXPECT_EQ(grid.indexAt(eleventh.center(), 333), std::optional<std::size_t>(10));
    EXPECT_EQ(grid.indexAt({1.0, eleventh.center().y}, 333), std::nullopt);   // the gap beside a cell
    EXPECT_EQ(grid.indexAt({35.0, 63.289 + 4.0}, 333), std::nullopt);         // between rows
    EXPECT_EQ(grid.indexAt(grid.cellFrame(332).center(), 332), std::nullopt); // past the last cell
    EXPECT_EQ(grid.visibleRange(0.0, 100.0, 333), (std::pair<std::size_t, std::size_t>{0, 20}));
    EXPECT_EQ(grid.visibleRange(2000.0, 5000.0, 333).second, 333u);
}

// Columns with a spacing and a largest width: the user macro grid's 62.95…100 points, 8 apart.
TEST(PaletteGeometry, AdaptiveGridBoundedColumns) {
    const Size cell{65.0, 63.289};
    const AdaptiveColumns macros{.minWidth = 62.95, .maxWidth = 100.0, .spacing = 8.0, .rowSpacing = 5.0};
    struct Case {
        double width;
        int columns;
        double columnWidth;
        double firstSlotX; // where the first column starts
    } cases[] = {
        {420.0, 6, (420.0 - 40.0) / 6, 0.0}, // (420 + 8) / 70.95 → six shared columns fill the width
        {133.0, 1, 100.0, 16.5},             // just under two columns: one at its largest, centred
        {180.0, 2, 86.0, 0.0},               // two columns under their largest
        {1000.0, 14, 64.0, 0.0},             // (1000 + 8) / 70.95 → 14
        {30.0, 1, 62.95, 0.0},               // narrower than one column: never a negative start
    };
    for (const Case& c : cases) {
        const AdaptiveGrid grid(c.width, cell, macros);
        EXPECT_EQ(grid.columns(), c.columns) << c.width;
        EXPECT_NEAR(grid.columnWidth(), c.columnWidth, 1e-6) << c.width;
        EXPECT_NEAR(grid.cellFrame(0).x, c.firstSlotX + (c.columnWidth - cell.width) / 2, 1e-6) << c.width;
        if (c.columns > 1) {
            EXPECT_NEAR(grid.cellFrame(1).x - grid.cellFrame(0).x, c.columnWidth + 8.0, 1e-6) << c.width;
            EXPECT_EQ(grid.indexAt(grid.cellFrame(1).center(), 40), std::optional<std::size_t>(1)) << c.width;
        }
        const Rect below = grid.cellFrame(std::size_t(c.columns));
        EXPECT_NEAR(below.y, 63.289 + 5.0, 1e-6) << c.width;
        EXPECT_EQ(grid.indexAt(below.center(), 40), std::optional<std::size_t>(c.columns)) << c.width;
    }
    // The centred grid's margin takes no cell.
    EXPECT_EQ(AdaptiveGrid(133.0, cell, macros).indexAt({10.0, 30.0}, 40), std::nullopt);
}

} // namespace
