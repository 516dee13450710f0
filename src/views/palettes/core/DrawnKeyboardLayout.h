#pragma once

// The layout model of the drawn keyboards: keys, fixed gaps, rows and columns with an alignment,
// the overlay that sets a row beside a two-row Enter key, and padding. Laying a tree out gives
// every key's cell rectangle in points, exactly as the stacks of the drawing place them (spacing
// 0 everywhere, cells sized by KeyShape's cell geometry at the keyboard's key size B), plus the
// keytop outline each key is hit-tested on.

#include <cstddef>
#include <optional>
#include <vector>

#include "model/Geometry.h"
#include "model/actions/KeyMetrics.h"
#include "model/document/KeyShape.h"
#include "views/keycap/core/KeycapGeometry.h"
#include "views/keycap/core/KeytopOutline.h"

namespace kq {

// Cross-axis alignment of a stack's children: top/centre/bottom for a row, leading/centre for a
// column.
enum class StackAlignment { start, center, end };

// One node of a drawn keyboard. Build with the static helpers.
struct DrawnNode {
    enum class Kind { key, gap, row, column, overlay, padding };

    Kind kind = Kind::gap;
    std::size_t key = 0; // key: index into the keyboard's key table
    Size gapSize;        // gap: a fixed empty frame
    StackAlignment alignment = StackAlignment::start;
    double padding = 0.0;            // padding: on all four edges of its one child
    std::vector<DrawnNode> children; // later children of an overlay lie in front

    static DrawnNode keyAt(std::size_t index);
    static DrawnNode gap(double width, double height);
    // Children side by side; `alignment` places them vertically (start = top).
    static DrawnNode row(std::vector<DrawnNode> children, StackAlignment alignment = StackAlignment::start);
    // Children one under the other; `alignment` places them horizontally (start = leading).
    static DrawnNode column(std::vector<DrawnNode> children, StackAlignment alignment = StackAlignment::start);
    // Children over one another, leading horizontally and centred vertically.
    static DrawnNode overlay(std::vector<DrawnNode> children);
    static DrawnNode padded(double padding, DrawnNode child);
};

// What the layout needs to know of a key: its outline and width.
struct DrawnKeyGeometry {
    KeyShape shape = KeyShape::square;
    double unitSize = 1.0;
};

// One key placed by the layout, in drawing order.
struct PlacedKey {
    std::size_t key = 0; // index into the key table
    Rect cell;           // the key's whole cell
    Rect keytop;         // its keytop frame, centred in the cell as the cell draws it
};

struct DrawnLayout {
    double keySize = 0.0;        // B, points per key unit
    Size size;                   // the whole tree
    std::vector<PlacedKey> keys; // in drawing order: a later key lies in front of an earlier one

    // The placed key whose keytop outline holds `point`, the frontmost one when outlines overlap
    // (so in the strip where a row reaches under a two-row Enter key, the lower row wins). Points
    // in the gaps between keytops hit nothing.
    std::optional<std::size_t> hit(Point point) const;

    // The placement of a key-table index (its first placement); nothing when it is not laid out.
    const PlacedKey* placement(std::size_t key) const;

    // Keytop outlines for hit-testing, one per placed key, same order.
    std::vector<KeytopHitShape> hitShapes;
};

// Lays `root` out with its top-left corner at (0, 0).
DrawnLayout layOut(const DrawnNode& root, const std::vector<DrawnKeyGeometry>& keys, double keySize);

// `layout` drawn `factor` times as large: every key, gap and padding, and the key size.
DrawnLayout scaled(const DrawnLayout& layout, const std::vector<DrawnKeyGeometry>& keys, double factor);

// Below this share of its key size a keyboard whose root is a row of blocks (a full-size keyboard:
// main part, navigation cluster, keypad) wraps its later blocks under the first instead.
inline constexpr double kLeastUnwrappedKeyboardScale = 0.75;

// `root` laid out to fit `width`: as it is where it fits; else, where it would have to shrink
// below kLeastUnwrappedKeyboardScale and its root is a row of blocks, with the blocks wrapped into
// lines (leading, top-aligned) when that lets the keys be larger; then scaled down to the width.
DrawnLayout layOutToFit(const DrawnNode& root, const std::vector<DrawnKeyGeometry>& keys, double keySize, double width);

} // namespace kq
