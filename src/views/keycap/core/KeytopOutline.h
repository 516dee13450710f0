#pragma once

// Keytop outlines as plain path data, for drawing and for hit-testing. All seven shapes: the two
// enter keys with their notch, the up and down arrows rounded on one side only, and rounded
// rectangles for the rest. An outline lies in a rectangle whose top-left corner is (0, 0); only
// that rectangle's size counts, never its origin.

#include <vector>

#include "model/Geometry.h"
#include "model/actions/KeyMetrics.h"
#include "model/document/KeyShape.h"
#include "views/keycap/core/KeycapGeometry.h"

namespace kq {

// The outline of `shape` at `metrics` in a rectangle of rect's size (its origin is ignored).
KeyOutline keytopOutline(KeyShape shape, const KeyMetrics& metrics, Rect rect);
// The outline in the shape's own keytop frame (keytopSize at metrics).
KeyOutline keytopOutline(KeyShape shape, const KeyMetrics& metrics);

// The path elements of an outline; a rounded rectangle becomes its four corner arcs, starting at
// the top-left corner and running clockwise (its radius limited to half the shorter side). Filling
// closes the path back to its first point.
std::vector<PathElement> outlineElements(const KeyOutline& outline);

// The outline as polygons (one per subpath), arcs flattened to chords that stray at most
// `tolerance` points from the true curve.
std::vector<std::vector<Point>> flattenOutline(const KeyOutline& outline, double tolerance = 0.05);

// Whether a point in the outline's coordinates lies inside it (non-zero rule). A point in the
// notch of an enter key, or outside the rounded corner of any key, is outside.
bool outlineContains(const KeyOutline& outline, Point point);

// A keytop placed at `keytop` (a rectangle in the caller's coordinates) that answers whether a
// point of those coordinates falls on it. Flattened once, so a surface of many keys can hit-test on
// every pointer move.
class KeytopHitShape {
public:
    KeytopHitShape() = default;
    KeytopHitShape(KeyShape shape, const KeyMetrics& metrics, Rect keytop);

    const Rect& frame() const { return frame_; }
    bool contains(Point point) const;

private:
    Rect frame_;
    std::vector<std::vector<Point>> polygons_;
};

} // namespace kq
