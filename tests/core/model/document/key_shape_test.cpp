/*
 * Checks the sizes and outlines that a key shape gets from its metrics, the unit size and the key
 * size. A parameterised table fixes the cell, keytop and label sizes at key size 65, and further
 * tests cover the raw values and the elements of each outline. The last test feeds out-of-range
 * metrics and compares the result with that of the clamped ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/document/KeyShape.h"

using namespace kq;

namespace {

constexpr double B = 65.0;
// The table's sizes are rounded to six decimals, so an exact comparison would fail.
constexpr double kTolerance = 1e-4;

struct GeometryCase {
    KeyShape shape;
    double unitSize;
    Size cell, keytop, label;
};

// GoogleTest finds this through the argument's type and uses it to name a failing case; otherwise
// it would print the raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << rawValue(c.shape) << " u=" << c.unitSize; }

void expectNear(Size actual, Size expected, const char* what) {
    EXPECT_NEAR(actual.width, expected.width, kTolerance) << what;
    EXPECT_NEAR(actual.height, expected.height, kTolerance) << what;
}

class KeyShapeGeometry : public testing::TestWithParam<GeometryCase> {};

} // namespace

// Counted in steps of 65/190, a square cell is 185 high, its keytop 21 less each way (about 7.184)
// and its label 8 more than the keytop (about 2.737). At 2.25 units only the widths grow: 2.25·65
// = 146.25 for the cell, 139.066 for the keytop. The JIS enter key stays 1.5·65 = 97.5 wide
// although its unit size is 3.0.
TEST_P(KeyShapeGeometry, SizesAtKeySize65) {
    const auto& c = GetParam();
    const KeyMetrics metrics{c.unitSize, B};
    expectNear(cellSize(c.shape, metrics), c.cell, "cell");
    expectNear(keytopSize(c.shape, metrics), c.keytop, "keytop");
    expectNear(labelSize(c.shape, metrics), c.label, "label");
}

// d(x) = x·65/190. Only square follows the unit size.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyShapeGeometry,
    testing::Values(
        GeometryCase{KeyShape::square, 1.0, {65, 63.289474}, {57.815789, 56.105263}, {60.552632, 58.842105}},
        GeometryCase{KeyShape::square, 2.25, {146.25, 63.289474}, {139.065789, 56.105263}, {141.802632, 58.842105}},
        GeometryCase{KeyShape::enter_JIS, 3.0, {97.5, 126.578947}, {90.315789, 119.394737}, {93.052632, 122.131579}},
        GeometryCase{KeyShape::enter_UK, 0.5, {65, 126.578947}, {57.815789, 119.394737}, {60.552632, 122.131579}},
        GeometryCase{KeyShape::enter_Tenkey, 1.0, {65, 126.578947}, {57.815789, 119.394737}, {60.552632, 122.131579}},
        GeometryCase{KeyShape::arrow_Up, 2.0, {65, 31.644737}, {57.815789, 26.684211}, {60.552632, 29.421053}},
        GeometryCase{KeyShape::arrow_Down, 1.0, {65, 31.644737}, {57.815789, 26.684211}, {60.552632, 29.421053}},
        GeometryCase{KeyShape::arrow_LR, 1.0, {65, 31.644737}, {57.815789, 24.460526}, {60.552632, 27.197368}}));

TEST(KeyShape, ArrowsAndRawValues) {
    // Raw values have to match in case, so `Square` and `Enter_JIS` fail, as does a number.
    for (KeyShape shape : kAllKeyShapes) {
        const bool arrow = shape == KeyShape::arrow_Up || shape == KeyShape::arrow_Down || shape == KeyShape::arrow_LR;
        EXPECT_EQ(isArrow(shape), arrow) << rawValue(shape);
        EXPECT_EQ(keyShapeFromJson(toJson(shape)), shape);
    }
    EXPECT_EQ(toJson(KeyShape::enter_JIS), Json("enter_JIS"));
    EXPECT_THROW(keyShapeFromJson(Json("Square")), DecodingError);
    EXPECT_THROW(keyShapeFromJson(Json("Enter_JIS")), DecodingError);
    EXPECT_THROW(keyShapeFromJson(Json(3)), DecodingError);
}

TEST(KeyShape, OutlinesFollowTheirShape) {
    const KeyMetrics metrics{1.0, B};
    // The expected corner radius, about 5.132.
    const double c = 15 * B / 190;

    // Rounded rectangles for the plain shapes, whatever the unit size.
    for (KeyShape plain : {KeyShape::square, KeyShape::enter_Tenkey, KeyShape::arrow_LR}) {
        const KeyOutline outline = shape(plain, {7.0, B}).path();
        EXPECT_EQ(outline.kind, KeyOutline::Kind::roundedRect);
        EXPECT_NEAR(outline.cornerRadius, c, kTolerance);
    }

    // Both enter keys start their lower part a quarter unit in from the left edge.
    for (KeyShape enter : {KeyShape::enter_JIS, KeyShape::enter_UK}) {
        const KeyOutline outline = shape(enter, metrics).path();
        ASSERT_EQ(outline.kind, KeyOutline::Kind::path);
        // The indexes below are positions in drawing order, so the count is asserted first. An
        // element added to the outline would shift them.
        ASSERT_EQ(outline.elements.size(), 6u);
        const PathElement& lowerLeft = outline.elements[3];
        EXPECT_NEAR(lowerLeft.center.x - lowerLeft.radius, B / 4, kTolerance) << rawValue(enter);
        // The underside of the upper bar is at the height of a square keytop.
        const PathElement& barCorner = outline.elements[5];
        EXPECT_NEAR(barCorner.center.y + barCorner.radius, 164 * B / 190, kTolerance);
    }

    // The up arrow is square at the bottom, the down arrow at the top.
    const Size arrow = keytopSize(KeyShape::arrow_Up, metrics);
    // y grows downwards. A square corner shows as a plain line that ends exactly in the corner of
    // the keytop, with no arc.
    const KeyOutline up = shape(KeyShape::arrow_Up, metrics).path();
    EXPECT_EQ(up.elements[2], PathElement::lineTo({arrow.width, arrow.height}));
    EXPECT_EQ(up.elements[3], PathElement::lineTo({0, arrow.height}));
    const KeyOutline down = shape(KeyShape::arrow_Down, metrics).path();
    EXPECT_EQ(down.elements[0], PathElement::moveTo({0, 0}));
    EXPECT_EQ(down.elements[1], PathElement::lineTo({arrow.width, 0}));

    // The unit size never changes these outlines.
    for (KeyShape own : {KeyShape::enter_JIS, KeyShape::enter_UK, KeyShape::arrow_Up, KeyShape::arrow_Down})
        EXPECT_EQ(shape(own, {1.0, B}).path({50, 100}), shape(own, {4.0, B}).path({50, 100}));
}

TEST(KeyShape, HostileSizesAreClampedWhereUsed) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        KeyMetrics metrics;
        // The metrics after clamping: key size 16 to 256, unit size 0.25 to 20, with NaN falling
        // back to 65 and 1. So 1e9 units give a cell 20·65 = 1300 wide, and the in-range 0.5
        // stays.
        KeyMetrics used;
    } cases[] = {
        {{1.0, 1e12}, {1.0, 256}}, {{1.0, inf}, {1.0, 256}}, {{1.0, -inf}, {1.0, 16}},
        {{1.0, 0.0}, {1.0, 16}},   {{1.0, nan}, {1.0, 65}},  {{1e9, 65}, {20, 65}},
        {{-3, 65}, {0.25, 65}},    {{nan, 65}, {1.0, 65}},   {{0.5, 65}, {0.5, 65}},
    };
    for (const auto& c : cases) {
        // The square shows both clamps, since its width follows the unit size; the enter key then
        // shows the key size clamp in an outline.
        const Size cell = cellSize(KeyShape::square, c.metrics);
        EXPECT_TRUE(std::isfinite(cell.width) && std::isfinite(cell.height));
        EXPECT_EQ(cell, cellSize(KeyShape::square, c.used));
        EXPECT_EQ(shape(KeyShape::enter_JIS, c.metrics).path(), shape(KeyShape::enter_JIS, c.used).path());
    }
}
