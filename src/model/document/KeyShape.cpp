/*
 * Works out how much room a key shape takes and the outline of its keytop. Sizes start from the
 * cell, converted from design units to points by design(); keytopSize and labelSize each take
 * their own margins off that cell. The outlines are drawn from (0, 0) at the top left of a rect
 * meant to be of keytop size, and KeytopOutlineShape picks the one for a shape. Key sizes are
 * clamped before use on both sides, so an outline's corners and margins match the sizes.
 */
#include "model/document/KeyShape.h"

#include "model/EnumCoding.h"

namespace kq {

namespace {

using namespace key_design;

// x design units in points for the key size b.
constexpr double design(double x, double b) { return x * b / kUnit; }

struct Extent {
    double widthUnits; // in key units
    double heightRows; // in rows
};

// unitSize counts for square keys only; the other shapes have fixed widths. Up and down arrows
// take half a row each, so a stacked pair fills one cell.
Extent extentOf(KeyShape shape, double unitSize) {
    switch (shape) {
    case KeyShape::square: return {unitSize, 1.0};
    case KeyShape::enter_JIS: return {1.5, 2.0};
    case KeyShape::enter_UK:
    case KeyShape::enter_Tenkey: return {1.0, 2.0};
    case KeyShape::arrow_Up:
    case KeyShape::arrow_Down:
    case KeyShape::arrow_LR: return {1.0, 0.5};
    }
    return {unitSize, 1.0};
}

} // namespace

Size cellSize(KeyShape shape, const KeyMetrics& metrics) {
    const KeyMetrics m = metrics.clamped();
    const Extent e = extentOf(shape, m.unitSize);
    // For key size b, an enter_JIS cell is 1.5 * b wide and two rows high, whatever the metrics'
    // unitSize.
    return {e.widthUnits * m.baseSizeX, e.heightRows * design(kCellHeight, m.baseSizeX)};
}

Size keytopSize(KeyShape shape, const KeyMetrics& metrics) {
    const KeyMetrics m = metrics.clamped();
    const double b = m.baseSizeX;
    const Size cell = cellSize(shape, m);
    const double margin = design(kKeytopMargin, b);
    // The stacked up and down arrows keep only a narrow gap between each other.
    const double heightLoss = (shape == KeyShape::arrow_Up || shape == KeyShape::arrow_Down)
                                  ? margin + design(kArrowInnerMargin, b)
                                  : 2 * margin;
    return {cell.width - 2 * margin, cell.height - heightLoss};
}

Size labelSize(KeyShape shape, const KeyMetrics& metrics) {
    const KeyMetrics m = metrics.clamped();
    const Size cell = cellSize(shape, m);
    const double margin = design(kLabelMargin, m.baseSizeX);
    const double heightLoss = (shape == KeyShape::arrow_Up || shape == KeyShape::arrow_Down) ? margin : 2 * margin;
    // The label's margins come off the cell, not off the keytop, so kLabelMargin already includes
    // the distance from cell edge to keytop.
    return {cell.width - 2 * margin, cell.height - heightLoss};
}

namespace {

// The two-row enter keys: an upper bar over a narrower lower part whose left edge is at `left`.
KeyOutline enterOutline(double b, Size rect, double leftDivisor) {
    const double c = design(kCornerRadius, b);
    const double m = design(kKeytopMargin, b);
    const double q = design(kInnerCornerRadius, b);
    const double w = rect.width;
    const double h = rect.height;
    // w + 2 * m is the cell width again. JIS divides 1.5 units by 6 and UK divides 1 unit by 4:
    // both give a quarter of a key unit, so the lower part is set in equally on either key.
    const double left = (w + 2 * m) / leftDivisor;
    // With a rect from keytopSize, h is two row heights less 2 * m, so this comes to one row
    // height less 2 * m: the bar ends level with the bottom of a one-row keytop beside it.
    const double barBottom = h / 2 - m;
    // The arcs go clockwise with y pointing down: the bar's top corners, the lower part's bottom
    // corners, the inner corner, then the bar's bottom left corner. The inner arc runs from 0 to
    // -90, against the others, because that corner is hollow. Each arc ends level with or directly
    // above or below the next one's start; keep this order and alignment or the edges between them
    // slant or cross.
    KeyOutline out{KeyOutline::Kind::path, rect, 0.0, {}};
    out.elements = {
        PathElement::arc({c, c}, c, 180, 270),
        PathElement::arc({w - c, c}, c, 270, 360),
        PathElement::arc({w - c, h - c}, c, 0, 90),
        PathElement::arc({left + c, h - c}, c, 90, 180),
        PathElement::arc({left - q, barBottom + q}, q, 0, -90),
        PathElement::arc({c, barBottom - c}, c, 90, 180),
    };
    return out;
}

} // namespace

KeyOutline KeytopShape_JIS::path(Size rect) const {
    return enterOutline(KeyMetrics::clampedKeySize(keyMetrics.baseSizeX), rect, 6.0);
}

KeyOutline KeytopShape_UK::path(Size rect) const {
    return enterOutline(KeyMetrics::clampedKeySize(keyMetrics.baseSizeX), rect, 4.0);
}

KeyOutline KeytopShape_ArrowUp::path(Size rect) const {
    const double c = design(kCornerRadius, KeyMetrics::clampedKeySize(keyMetrics.baseSizeX));
    const double w = rect.width;
    const double h = rect.height;
    // Rounded above and square below, on the side that faces the down arrow; KeytopShape_ArrowDown
    // is the reverse.
    KeyOutline out{KeyOutline::Kind::path, rect, 0.0, {}};
    out.elements = {
        PathElement::arc({c, c}, c, 180, 270),
        PathElement::arc({w - c, c}, c, 270, 360),
        PathElement::lineTo({w, h}),
        PathElement::lineTo({0, h}),
    };
    return out;
}

KeyOutline KeytopShape_ArrowDown::path(Size rect) const {
    const double c = design(kCornerRadius, KeyMetrics::clampedKeySize(keyMetrics.baseSizeX));
    const double w = rect.width;
    const double h = rect.height;
    KeyOutline out{KeyOutline::Kind::path, rect, 0.0, {}};
    // This outline begins at a square corner, so it needs an explicit starting point where the
    // others begin with an arc.
    out.elements = {
        PathElement::moveTo({0, 0}),
        PathElement::lineTo({w, 0}),
        PathElement::arc({w - c, h - c}, c, 0, 90),
        PathElement::arc({c, h - c}, c, 90, 180),
    };
    return out;
}

KeyOutline KeytopOutlineShape::path(Size rect) const {
    switch (keyShape) {
    case KeyShape::enter_JIS: return KeytopShape_JIS{keyMetrics}.path(rect);
    case KeyShape::enter_UK: return KeytopShape_UK{keyMetrics}.path(rect);
    case KeyShape::arrow_Up: return KeytopShape_ArrowUp{keyMetrics}.path(rect);
    case KeyShape::arrow_Down: return KeytopShape_ArrowDown{keyMetrics}.path(rect);
    // The ten-key enter is two rows high but has no step, so it shares the plain rounded rectangle
    // with square keys and the left and right arrows; only the rect differs.
    case KeyShape::square:
    case KeyShape::enter_Tenkey:
    case KeyShape::arrow_LR: break;
    }
    return {KeyOutline::Kind::roundedRect,
            rect,
            design(kCornerRadius, KeyMetrics::clampedKeySize(keyMetrics.baseSizeX)),
            {}};
}

Json toJson(KeyShape shape) { return rawValueJson(shape); }

KeyShape keyShapeFromJson(const Json& value, const CodingPath& path) { return rawValueFromJson<KeyShape>(value, path); }

} // namespace kq
