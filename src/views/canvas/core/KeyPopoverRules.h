#pragma once

// The rules of the key popover's layout editor: the width stepper, the shape choices and the width
// a new shape brings, and the width label ("1.25 u").

#include <array>
#include <string>

#include "model/document/KeyShape.h"

namespace kq {

// Steps of the width stepper, in key units.
inline constexpr double kWidthStep = 0.25;
// At or below this width a decrease does nothing.
inline constexpr double kNarrowestSteppedWidth = 0.5;

// The width after one step up (no upper bound) or down (only while wider than 0.5, so 0.6 gives
// 0.35 and 0.5 stays 0.5).
double widthSteppedUp(double width);
double widthSteppedDown(double width);
// The width can be stepped only for a square key; the other shapes set their width themselves.
constexpr bool canStepWidth(KeyShape shape) { return shape == KeyShape::square; }
// Whether the shape picker may change the shape (not for the arrow keys).
constexpr bool canPickShape(KeyShape shape) { return !isArrow(shape); }

// The shapes the picker offers, in declaration order: square, enter_JIS, enter_UK, enter_Tenkey.
inline constexpr std::array<KeyShape, 4> kPickableShapes = {KeyShape::square, KeyShape::enter_JIS, KeyShape::enter_UK,
                                                            KeyShape::enter_Tenkey};

// The width a key takes when its shape is changed to `shape`: unchanged for square, 1.5 for the
// JIS enter key, 1.0 for every other shape.
double widthForShape(KeyShape shape, double currentWidth);

// A width as the popover writes it: 0 to 2 fraction digits, "." as separator, then " u"
// ("1 u", "1.25 u", "0.5 u").
std::string unitSizeLabel(double width);

} // namespace kq
