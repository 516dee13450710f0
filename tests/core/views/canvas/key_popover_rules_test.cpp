// The key popover's width stepper, shape rule and width label.

#include <gtest/gtest.h>

#include <limits>

#include "views/canvas/core/KeyPopoverRules.h"

namespace kq {
namespace {

// Checks the popover's rules by calling them with literal widths and with the key shapes, without
// any document or view. One test takes single steps and asks which shapes may be stepped or
// picked, one the width that follows from a shape, one the text made from a width. They share no
// state, so their order is free.
TEST(KeyPopoverRules, StepperWalksInQuarterUnitsAndStopsAtHalf) {
    EXPECT_DOUBLE_EQ(widthSteppedUp(1.0), 1.25);
    EXPECT_DOUBLE_EQ(widthSteppedUp(widthSteppedUp(1.0)), 1.5);
    EXPECT_DOUBLE_EQ(widthSteppedUp(40.0), 40.25); // no upper bound
    EXPECT_DOUBLE_EQ(widthSteppedDown(0.75), 0.5);
    EXPECT_DOUBLE_EQ(widthSteppedDown(0.5), 0.5);
    // 0.6 is above the half, so a full quarter comes off and the result lands below it; 0.35 then
    // stays put.
    EXPECT_DOUBLE_EQ(widthSteppedDown(0.6), 0.35); // only "wider than 0.5" limits a decrease
    EXPECT_DOUBLE_EQ(widthSteppedDown(0.35), 0.35);
    for (KeyShape shape : kAllKeyShapes) {
        EXPECT_EQ(canStepWidth(shape), shape == KeyShape::square) << rawValue(shape);
        EXPECT_EQ(canPickShape(shape), !isArrow(shape)) << rawValue(shape);
    }
}

TEST(KeyPopoverRules, ShapeDecidesTheWidth) {
    struct Case {
        KeyShape shape;
        double before, after;
    } cases[] = {{KeyShape::square, 1.75, 1.75},
                 {KeyShape::enter_JIS, 1.0, 1.5},
                 {KeyShape::enter_UK, 1.5, 1.0},
                 {KeyShape::enter_Tenkey, 2.0, 1.0},
                 {KeyShape::arrow_Up, 3.0, 1.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(widthForShape(c.shape, c.before), c.after) << rawValue(c.shape);
    EXPECT_EQ(kPickableShapes.size(), 4u);
    for (KeyShape shape : kPickableShapes) EXPECT_FALSE(isArrow(shape));
}

TEST(KeyPopoverRules, WidthLabel) {
    struct Case {
        double width;
        const char* text;
    } cases[] = {{1.0, "1 u"},     {1.25, "1.25 u"},  {0.5, "0.5 u"}, {0.35, "0.35 u"},
                 {6.25, "6.25 u"}, {0.126, "0.13 u"}, {-0.0, "0 u"},  {1e6, "1000000 u"}};
    // 0.126 rounds to two decimals, a negative zero loses its sign and 1e6 gets no exponent.
    for (const Case& c : cases) EXPECT_EQ(unitSizeLabel(c.width), c.text) << c.width;
    EXPECT_EQ(unitSizeLabel(std::numeric_limits<double>::quiet_NaN()), "nan u");
}

} // namespace
} // namespace kq
