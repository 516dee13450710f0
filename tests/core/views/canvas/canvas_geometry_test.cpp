// The drawn keyboard's geometry: plate sizes, gaps, row offsets, the arrow cluster and the add
// strips, at the default key size and at the smallest one the slider offers.

#include <gtest/gtest.h>

#include "../../model/document/LayoutFixtures.h"
#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "views/canvas/core/CanvasGeometry.h"

using namespace kq;
using namespace kq::test;

namespace {

constexpr double kEps = 1e-9;

std::shared_ptr<DeviceRows> deviceWith(std::shared_ptr<Rows> main, std::shared_ptr<Rows> sub,
                                       std::shared_ptr<Rows> tenkey, BlockFlags flags) {
    auto d = std::make_shared<DeviceRows>(Devices::main, std::move(main), std::move(sub), std::move(tenkey),
                                          KeyboardSize::fullSize, false);
    d->setIsEnableMain(flags.main);
    d->setIsEnableSub(flags.sub);
    d->setIsEnableTenkey(flags.tenkey);
    return d;
}

} // namespace

// The scale's lengths at B = 65 and B = 30, with the worked numbers of the plate.
TEST(CanvasScale, LengthsAtBothEndsOfTheSlider) {
    struct Case {
        double b, margin, row, corner, button;
    };
    for (const Case& c : {Case{65.0, 7.184210526, 63.289473684, 15.907894737, 32.5},
                          Case{30.0, 3.315789474, 29.210526316, 7.342105263, 15.0}}) {
        SCOPED_TRACE(c.b);
        const CanvasScale scale(c.b);
        EXPECT_NEAR(scale.margin(), c.margin, 1e-8);
        EXPECT_NEAR(scale.rowHeight(), c.row, 1e-8);
        EXPECT_NEAR(scale.plateCornerRadius(), c.corner, 1e-8);
        EXPECT_EQ(scale.plateButtonSize(), (Size{c.button, c.button}));
        EXPECT_EQ(scale.plusButtonSize(), (Size{c.b, c.b}));
        EXPECT_NEAR(scale.addStripSize().width, c.margin, 1e-8);
    }
    // A stored key size far outside the slider is clamped for drawing.
    EXPECT_EQ(CanvasScale(1e9).keySize(), KeyMetrics::kMaxKeySize);
    EXPECT_EQ(CanvasScale(-5).keySize(), KeyMetrics::kMinKeySize);
}

TEST(CanvasGeometry, GapCountsBetweenEnabledBlocks) {
    struct Case {
        BlockFlags flags;
        int gaps;
    };
    for (const Case& c : {Case{{true, true, true}, 2}, Case{{true, false, true}, 1}, Case{{false, true, true}, 1},
                          Case{{true, true, false}, 1}, Case{{true, false, false}, 0}, Case{{false, false, true}, 0},
                          Case{{false, false, false}, 0}}) {
        EXPECT_EQ(blockGapCount(c.flags), c.gaps) << c.flags.main << c.flags.sub << c.flags.tenkey;
    }
}

// Row k starts k bands down whatever the rows above hold; the arrow cluster follows its row's
// last key, 3 units wide, as an inverted T on the row's bottom edge.
TEST(CanvasGeometry, RowOffsetsAndArrowClusterAtBothKeySizes) {
    auto block = rows({{}, {}, {}, {}, {key(letter('a'), 1.5), key(), key()}}, true, RowIndex::row5);
    for (double b : {65.0, 30.0}) {
        SCOPED_TRACE(b);
        const double h = b * 185 / 190;
        const RowsLayout layout = rowsLayout(*block, b);
        ASSERT_EQ(layout.cells.size(), 7u);
        EXPECT_NEAR(layout.cells[0].cell.y, 4 * h, kEps);
        EXPECT_NEAR(layout.cells[1].cell.x, 1.5 * b, kEps);
        EXPECT_NEAR(layout.cells[2].cell.right(), 3.5 * b, kEps);
        ASSERT_TRUE(layout.arrowCluster);
        EXPECT_NEAR(layout.arrowCluster->x, 3.5 * b, kEps);
        EXPECT_NEAR(layout.arrowCluster->width, 3 * b, kEps);
        EXPECT_NEAR(layout.arrowCluster->height, h, kEps);
        // W = 6.5 units: 422.5 points at B = 65.
        EXPECT_NEAR(layout.size.width, 6.5 * b, kEps);
        EXPECT_NEAR(layout.size.height, 5 * h, kEps);
        // left, up, down, right: up over down in the middle column, left and right at the bottom.
        const auto& left = layout.cells[3];
        const auto& up = layout.cells[4];
        const auto& down = layout.cells[5];
        const auto& right = layout.cells[6];
        EXPECT_TRUE(left.isArrowKey && up.isArrowKey && down.isArrowKey && right.isArrowKey);
        EXPECT_EQ(left.position, -1);
        EXPECT_NEAR(left.cell.y, 4 * h + h / 2, kEps);
        EXPECT_NEAR(up.cell.y, 4 * h, kEps);
        EXPECT_NEAR(up.cell.x, 4.5 * b, kEps);
        EXPECT_NEAR(down.cell.y, 4 * h + h / 2, kEps);
        EXPECT_NEAR(right.cell.x, 5.5 * b, kEps);
        EXPECT_NEAR(right.cell.bottom(), 5 * h, kEps);
    }
}

TEST(CanvasGeometry, EmptyRowsDrawNothing) {
    // All rows empty: nothing, zero size.
    const RowsLayout none = rowsLayout(*emptyRows(), 65);
    EXPECT_TRUE(none.cells.empty());
    EXPECT_EQ(none.size, (Size{0, 0}));
    // The cluster switched on for an empty row is not drawn.
    auto block = rows({{key()}}, true, RowIndex::row3);
    const RowsLayout layout = rowsLayout(*block, 65);
    EXPECT_EQ(layout.cells.size(), 1u);
    EXPECT_FALSE(layout.arrowCluster);
    // Keys only in row 3: two blank bands above.
    const RowsLayout third = rowsLayout(*rows({{}, {}, {key()}}), 65);
    EXPECT_NEAR(third.cells[0].cell.y, 2 * 65 * 185.0 / 190, kEps);
    EXPECT_NEAR(third.size.height, 3 * 65 * 185.0 / 190, kEps);
}

// A hostile width is clamped where it sizes the drawing, and the stored value stays.
TEST(CanvasGeometry, StoredWidthsAreClampedForDrawingOnly) {
    auto wide = key(letter('a'), 1e12);
    auto block = rows({{wide}});
    const RowsLayout layout = rowsLayout(*block, 1e12);
    EXPECT_NEAR(layout.size.width, KeyMetrics::kMaxUnitSize * KeyMetrics::kMaxKeySize, kEps);
    EXPECT_EQ(wide->unitSize(), 1e12);
}

// The plate: 2m + widths + one m per further block by 2m + rows × row height; the blocks strip
// centred on it, one margin between blocks; the corner buttons centred on its top corners.
TEST(CanvasGeometry, PlateLayoutAtBothKeySizes) {
    auto main = rows({{key(), key()}, {key(letter('a'), 2.0)}});
    auto sub = rows({{key()}, {key()}, {key()}});
    auto tenkey = rows({{key(), key(), key()}});
    for (double b : {65.0, 30.0}) {
        SCOPED_TRACE(b);
        const double m = 21 * b / 190;
        const double h = 185 * b / 190;
        const PlateLayout plate = plateLayout(*deviceWith(main, sub, tenkey, {true, true, true}), b);
        EXPECT_NEAR(plate.size.width, 2 * m + 2 * b + b + 3 * b + 2 * m, kEps);
        EXPECT_NEAR(plate.size.height, 2 * m + 3 * h, kEps);
        EXPECT_NEAR(plate.cornerRadius, 46.5 * b / 190, kEps);
        EXPECT_EQ(plate.gapCount, 2);
        ASSERT_EQ(plate.blocks.size(), 3u);
        EXPECT_NEAR(plate.blocks[0].frame.x, m, kEps);
        EXPECT_NEAR(plate.blocks[0].frame.y, m, kEps);
        EXPECT_NEAR(plate.blocks[1].frame.x, m + 2 * b + m, kEps);
        EXPECT_NEAR(plate.blocks[2].frame.x, m + 2 * b + m + b + m, kEps);
        EXPECT_EQ(plate.minusButton, Rect::centered({0, 0}, {b / 2, b / 2}));
        EXPECT_EQ(plate.gearButton, Rect::centered({plate.size.width, 0}, {b / 2, b / 2}));

        // Main and ten-key: one gap, after main.
        const PlateLayout two = plateLayout(*deviceWith(main, sub, tenkey, {true, false, true}), b);
        ASSERT_EQ(two.blocks.size(), 2u);
        EXPECT_EQ(two.blocks[1].block, Block::tenkey);
        EXPECT_NEAR(two.blocks[1].frame.x, m + 2 * b + m, kEps);
        EXPECT_NEAR(two.size.width, 2 * m + 2 * b + m + 3 * b, kEps);
    }
}

TEST(CanvasGeometry, PlateWithoutBlocksIsASmallSquare) {
    auto d = deviceWith(rows({{key()}}), emptyRows(), emptyRows(), {false, false, false});
    for (double b : {65.0, 30.0}) {
        const PlateLayout plate = plateLayout(*d, b);
        EXPECT_NEAR(plate.size.width, 42 * b / 190, kEps);
        EXPECT_NEAR(plate.size.height, 42 * b / 190, kEps);
        EXPECT_TRUE(plate.blocks.empty());
        EXPECT_EQ(plate.gearButton.center(), (Point{plate.size.width, 0}));
    }
}

// The 221-key start template: every key cell lies inside its plate, and the plate scales with B.
TEST(CanvasGeometry, StartTemplateFitsItsPlates) {
    auto configuration =
        makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::ANSI, KeyboardSize::builtinSize, true);
    for (Devices device : kAllDevices) {
        const DeviceRows& rowsOfDevice = *configuration->keymap()->deviceRows(device);
        const PlateLayout big = plateLayout(rowsOfDevice, 65);
        const PlateLayout small = plateLayout(rowsOfDevice, 30);
        EXPECT_NEAR(small.size.width, big.size.width * 30 / 65, 1e-6);
        EXPECT_NEAR(small.size.height, big.size.height * 30 / 65, 1e-6);
        for (const BlockPlace& block : big.blocks)
            for (const CellPlace& cell : block.rows.cells) {
                const Rect onPlate = cell.cell.translated(block.frame.x, block.frame.y);
                EXPECT_GE(onPlate.x, -kEps);
                EXPECT_LE(onPlate.right(), big.size.width + 1e-6);
                EXPECT_LE(onPlate.bottom(), big.size.height + 1e-6);
            }
    }
}

// Empty rows get a strip only while a later row is in use; each strip straddles a cell boundary.
TEST(AddStrips, LayoutForEmptyAndPartlyUsedBlocks) {
    EXPECT_TRUE(addStrips(*emptyRows(), 65).empty());

    auto block = rows({{key(), key(letter('b'), 1.5)}, {}, {key()}});
    const double b = 65;
    const double m = 21 * b / 190;
    const double h = 185 * b / 190;
    const auto strips = addStrips(*block, b);
    struct Expected {
        AddStrip::Kind kind;
        RowIndex row;
        int position;
        double boundary;
    };
    const std::vector<Expected> expected{
        {AddStrip::Kind::beforeKey, RowIndex::row1, 0, 0.0}, {AddStrip::Kind::beforeKey, RowIndex::row1, 1, b},
        {AddStrip::Kind::end, RowIndex::row1, 2, 2.5 * b},   {AddStrip::Kind::emptyRow, RowIndex::row2, 0, 0.0},
        {AddStrip::Kind::beforeKey, RowIndex::row3, 0, 0.0}, {AddStrip::Kind::end, RowIndex::row3, 1, b},
    };
    ASSERT_EQ(strips.size(), expected.size());
    for (std::size_t i = 0; i < strips.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(strips[i].kind, expected[i].kind);
        EXPECT_EQ(strips[i].row, expected[i].row);
        EXPECT_EQ(strips[i].position, expected[i].position);
        EXPECT_NEAR(strips[i].rect.center().x, expected[i].boundary, kEps);
        EXPECT_NEAR(strips[i].rect.width, m, kEps);
        EXPECT_NEAR(strips[i].rect.y, static_cast<double>(indexOf(strips[i].row)) * h, kEps);
    }
    auto withArrows = rows({{key()}}, true, RowIndex::row3);
    const auto arrowStrips = addStrips(*withArrows, b);
    // Row 2 lies above the cluster's row: it gets a strip; row 3 has no key, so none.
    ASSERT_EQ(arrowStrips.size(), 3u);
    EXPECT_EQ(arrowStrips[2].kind, AddStrip::Kind::emptyRow);
    EXPECT_EQ(arrowStrips[2].row, RowIndex::row2);
}

TEST(StripLayout, SlotsInOrderWithInsetAndCentredVertically) {
    const StripLayout strip = stripLayout({Size{100, 50}, std::nullopt, Size{65, 65}}, 8);
    ASSERT_EQ(strip.places.size(), 2u);
    EXPECT_EQ(strip.places[0].device, Devices::other);
    EXPECT_EQ(strip.places[1].device, Devices::mouse);
    EXPECT_EQ(strip.places[0].frame, (Rect{8, 15.5, 100, 50}));
    EXPECT_EQ(strip.places[1].frame, (Rect{124, 8, 65, 65}));
    EXPECT_EQ(strip.size, (Size{197, 81}));
    const StripLayout empty = stripLayout({std::nullopt, std::nullopt, std::nullopt}, 8);
    EXPECT_TRUE(empty.places.empty());
    EXPECT_EQ(empty.size, (Size{0, 0}));
}

// The deviceEdit tab's plus buttons beside the plate while the row holds one line, under it where
// it does not: the first at the line's left end, the last at its right end, the plate taking the
// row's width and the buttons the height below.
TEST(StripLayout, PlusButtonsGoUnderThePlateWhereTheRowIsNarrow) {
    const std::array<std::optional<Size>, 3> contents{Size{38, 38}, Size{560, 230}, Size{38, 38}};
    const std::array<bool, 3> buttons{true, false, true};
    const double inset = kStripSlotInset;
    const StripLayout line = stripLayout(contents, inset, 38, buttons, 1000);
    ASSERT_EQ(line.places.size(), 3u);
    EXPECT_EQ(line.places[0].device, Devices::other);
    EXPECT_DOUBLE_EQ(line.size.height, 230 + 2 * inset);
    EXPECT_GT(line.size.width, 560 + 2 * 38);

    const StripLayout two = stripLayout(contents, inset, 38, buttons, 600);
    ASSERT_EQ(two.places.size(), 3u);
    EXPECT_EQ(two.places[0].device, Devices::main);
    EXPECT_EQ(two.places[1].device, Devices::other);
    EXPECT_EQ(two.places[2].device, Devices::mouse);
    EXPECT_DOUBLE_EQ(two.size.width, 560 + 2 * inset);
    EXPECT_DOUBLE_EQ(two.size.height, 230 + 2 * inset + 38 + 2 * inset);
    EXPECT_EQ(two.places[0].frame, (Rect{inset, inset, 560, 230}));
    EXPECT_EQ(two.places[1].frame, (Rect{inset, 230 + 3 * inset, 38, 38}));
    EXPECT_EQ(two.places[2].frame, (Rect{560 + inset - 38, 230 + 3 * inset, 38, 38}));
    // A plate never goes under: with no plus button the strip stays one line, however narrow.
    const StripLayout plates = stripLayout({Size{300, 200}, Size{300, 200}, std::nullopt}, inset, 38, {}, 400);
    EXPECT_EQ(plates.places[1].frame.y, plates.places[0].frame.y);
}

// Two plates side by side: the gear of the left one and the minus of the right one, centred on
// their facing corners, stand at least half a key apart at every key size (two insets only put
// them 16 points apart, centre to centre).
TEST(StripLayout, FacingCornerButtonsOfNeighboursStandApart) {
    for (double keySize : {KeyMetrics::kMinKeySize, 30.0, 65.0, KeyMetrics::kMaxKeySize}) {
        const CanvasScale scale(keySize);
        const Size plate{400, 200};
        const StripLayout strip = stripLayout({plate, plate, std::nullopt}, kStripSlotInset, slotGap(keySize));
        ASSERT_EQ(strip.places.size(), 2u);
        const Rect left = strip.places[0].frame;
        const Rect right = strip.places[1].frame;
        const Rect gear = Rect::centered({left.right(), left.top()}, scale.plateButtonSize());
        const Rect minus = Rect::centered({right.left(), right.top()}, scale.plateButtonSize());
        EXPECT_GE(minus.left() - gear.right(), keySize / 2 - 1e-9) << "B " << keySize;
        // Outer edges keep their inset only.
        EXPECT_DOUBLE_EQ(left.x, kStripSlotInset);
        EXPECT_DOUBLE_EQ(strip.size.width - right.right(), kStripSlotInset);
    }
}

// The strip in its row: centred where it fits, else from the row's left edge; clear of a view that
// takes the row's left part, its first keys in sight beside it, also where the row is too narrow
// for both (the rest then scrolls).
TEST(StripInRow, CentreAndScroll) {
    EXPECT_EQ(naturalStripCentre(1000, 600), 500);
    EXPECT_EQ(naturalStripCentre(800, 1000), 500);
    // Clear of a side view, also where the row cannot hold both.
    EXPECT_EQ(naturalStripCentre(1000, 600, 150), 500); // centred is clear already
    EXPECT_EQ(naturalStripCentre(1000, 600, 300), 600); // pushed right, just clear of it
    EXPECT_EQ(naturalStripCentre(1000, 601, 300), 600); // odd width: left edge still at 300
    EXPECT_EQ(naturalStripCentre(1000, 600, 400), 700); // just fits: right edge at the row's
    EXPECT_EQ(naturalStripCentre(1000, 600, 450), 750); // row too narrow for both: left edge at 450
    EXPECT_EQ(naturalStripCentre(800, 1000, 150), 650); // wider than the row: left edge at 150
    // Where the tab has no side view, the strip is shown from the row's own left edge.
    EXPECT_EQ(keptStripCentre(naturalStripCentre(1000, 600, 450), 1000, 600), 700);
    EXPECT_EQ(keptStripCentre(naturalStripCentre(800, 1000, 150), 800, 1000), 500);

    struct Case {
        const char* what;
        int left, strip, viewport;
        StripScroll expected;
    };
    const Case cases[] = {
        {"in sight as it is", 200, 600, 1000, {200, 800, 0}},
        {"left part covered: scrolled out", -150, 600, 850, {0, 1000, 150}},
        {"wider than the viewport, scrolled", -100, 1000, 800, {0, 1000, 100}},
        {"wider, from the left edge", 0, 1000, 800, {0, 1000, 0}},
        {"right part beyond the viewport", 300, 600, 800, {300, 900, 0}},
        {"wider and right of the left edge", 40, 1000, 800, {40, 1040, 0}},
    };
    for (const Case& c : cases) {
        const StripScroll place = stripScroll(c.left, c.strip, c.viewport);
        EXPECT_EQ(place, c.expected) << c.what;
        // Where it is shown, and every part of it can be scrolled into sight.
        EXPECT_EQ(place.pad - place.scroll, c.left) << c.what;
        EXPECT_GE(place.width, place.pad + c.strip) << c.what;
        const int maxScroll = std::max(0, place.width - c.viewport);
        EXPECT_GE(place.pad, 0) << c.what;                                // left end, scrolled home
        EXPECT_LE(place.pad - maxScroll + c.strip, c.viewport) << c.what; // right end, scrolled away
    }
}

TEST(StripInRow, KeptCentreWhenTheStripWidens) {
    // A centred strip stays centred; one scrolled from the left edge widens on both sides.
    EXPECT_EQ(keptStripCentre(500, 1000, 760), 500);
    EXPECT_EQ(keptStripCentre(500, 800, 1162), 500);
    // Moved only as far as the row asks: inside a row it fits, without blank in one it does not.
    EXPECT_EQ(keptStripCentre(900, 1000, 600), 700);
    EXPECT_EQ(keptStripCentre(100, 1000, 600), 300);
    EXPECT_EQ(keptStripCentre(900, 800, 1000), 500);
    EXPECT_EQ(keptStripCentre(100, 800, 1000), 300);
}

// The key size for a pane: the configuration's where the strip fits, else the largest quarter
// step down to the smallest legible size that fits, else that smallest size (the pane scrolls).
TEST(FittingKeySize, ShrinksToThePaneDownToTheSmallestLegibleSize) {
    // A strip 15 keys wide and 6 high, plus a fixed frame of 10.
    const auto strip = [](double b) { return Size{15 * b + 10, 6 * b + 10}; };
    struct Case {
        const char* what;
        double keySize;
        Size room;
        double expected;
    };
    const Case cases[] = {
        {"fits: kept", 65, {1000, 400}, 65},
        {"narrower: the widest that fits", 65, {760, 400}, 50},
        {"a quarter step below the exact fit", 65, {761, 400}, 50},
        {"lower: the height decides", 65, {1000, 310}, 50},
        {"too narrow for the smallest: the smallest", 65, {400, 400}, kSmallestLegibleKeySize},
        {"already below the smallest: kept", 30, {200, 100}, 30},
        {"a size off the quarter steps that fits is kept", 61.3, {1000, 400}, 61.3},
    };
    for (const Case& c : cases) {
        const double fitted = fittingKeySize(c.keySize, kSmallestLegibleKeySize, c.room, strip);
        EXPECT_DOUBLE_EQ(fitted, c.expected) << c.what;
        if (fitted > kSmallestLegibleKeySize) {
            EXPECT_LE(strip(fitted).width, c.room.width) << c.what;
            EXPECT_LE(strip(fitted).height, c.room.height) << c.what;
        }
    }
}
