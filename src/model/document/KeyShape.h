#pragma once

// The outline of a key and the key geometry of the whole application: cell, keytop and label
// sizes, and the outline to draw. Lengths are in design units: one key unit is 190 design units
// and B points (KeyMetrics::baseSizeX), so x design units are x·B/190 points.

#include <optional>
#include <string_view>

#include "keycodes/MemberEnum.h"
#include "coding/Coding.h"
#include "model/Geometry.h"
#include "model/actions/KeyMetrics.h"

// clang-format off
#define KQ_KEY_SHAPES(X) \
    X(square) \
    X(enter_JIS) \
    X(enter_UK) \
    X(enter_Tenkey) \
    X(arrow_Up) \
    X(arrow_Down) \
    X(arrow_LR)
// clang-format on

namespace kq {

KQ_DEFINE_MEMBER_ENUM(KeyShape, KQ_KEY_SHAPES)
KQ_DEFINE_MEMBER_TRAITS(KeyShape, "KeyShape", KQ_KEY_SHAPES)

inline constexpr auto kAllKeyShapes = allMembers<KeyShape>();

// The design grid.
namespace key_design {
inline constexpr double kUnit = 190.0;        // one key unit
inline constexpr double kCellHeight = 185.0;  // one row
inline constexpr double kKeytopMargin = 10.5; // per side, inside the cell
inline constexpr double kLabelMargin = 6.5;   // per side, inside the cell
inline constexpr double kCornerRadius = 15.0;
inline constexpr double kInnerCornerRadius = 12.5; // the concave corner of the enter keys
inline constexpr double kArrowInnerMargin = 4.0;   // between the stacked up and down arrows
} // namespace key_design

// Width and height of the key's whole cell, keytop and margins included.
Size cellSize(KeyShape shape, const KeyMetrics& metrics);
// The keytop drawn inside the cell.
Size keytopSize(KeyShape shape, const KeyMetrics& metrics);
// The centred area in which the keytop's label is laid out.
Size labelSize(KeyShape shape, const KeyMetrics& metrics);

constexpr bool isArrow(KeyShape shape) {
    return shape == KeyShape::arrow_Up || shape == KeyShape::arrow_Down || shape == KeyShape::arrow_LR;
}

// The four irregular keytop outlines. Each reads only the metrics' baseSizeX, and only the size of
// the rectangle it is given: the outline always starts at (0, 0).
struct KeytopShape_JIS {
    KeyMetrics keyMetrics;
    KeyOutline path(Size rect) const;
};
struct KeytopShape_UK {
    KeyMetrics keyMetrics;
    KeyOutline path(Size rect) const;
};
struct KeytopShape_ArrowUp {
    KeyMetrics keyMetrics;
    KeyOutline path(Size rect) const;
};
struct KeytopShape_ArrowDown {
    KeyMetrics keyMetrics;
    KeyOutline path(Size rect) const;
};

// The outline of a key shape, to fill or stroke in a keytop frame.
struct KeytopOutlineShape {
    KeyShape keyShape;
    KeyMetrics keyMetrics;
    // The outline in a rectangle of the given size.
    KeyOutline path(Size rect) const;
    // The outline in the keytop frame of keytopSize().
    KeyOutline path() const { return path(keytopSize(keyShape, keyMetrics)); }
};

inline KeytopOutlineShape shape(KeyShape keyShape, const KeyMetrics& metrics) { return {keyShape, metrics}; }

// Stored form: the raw value string. Reading anything else fails.
Json toJson(KeyShape shape);
KeyShape keyShapeFromJson(const Json& value, const CodingPath& path = {});

} // namespace kq
