#pragma once

// Where the parts of a keycap sit: the keytop frame inside a key cell, the selection glow, the
// caution badge, the recording marker and the legend slots. Every length is a fraction of the key
// size B (points per key unit) over a key pitch of 190 units, computed in points; B and the unit
// width are clamped for drawing (KeyMetrics::clamped), never written back.
//
// Rectangles of a keycap are given in its keytop frame: (0, 0) is the keytop's top-left corner.

#include <array>
#include <cstdint>
#include <optional>

#include "model/Geometry.h"
#include "model/actions/KeyMetrics.h"
#include "model/document/KeyShape.h"

namespace kq {

// An axis-aligned rectangle in points; (x, y) is its top-left corner, y grows downward.
struct Rect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    constexpr double left() const { return x; }
    constexpr double top() const { return y; }
    constexpr double right() const { return x + width; }
    constexpr double bottom() const { return y + height; }
    constexpr Point origin() const { return {x, y}; }
    constexpr Size size() const { return {width, height}; }
    constexpr Point center() const { return {x + width / 2, y + height / 2}; }
    constexpr bool isEmpty() const { return !(width > 0.0) || !(height > 0.0); }
    // Half-open on the right and bottom edges, like a pixel grid.
    constexpr bool contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    constexpr Rect translated(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
    // Shrunk by `d` on every edge (grown for a negative d).
    constexpr Rect inset(double d) const { return {x + d, y + d, width - 2 * d, height - 2 * d}; }

    static constexpr Rect at(Point origin, Size size) { return {origin.x, origin.y, size.width, size.height}; }
    // A rectangle of `size` centred on `center`.
    static constexpr Rect centered(Point center, Size size) {
        return {center.x - size.width / 2, center.y - size.height / 2, size.width, size.height};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Where something is placed inside a frame, as a stack or overlay aligns its content.
enum class Alignment : std::uint8_t {
    center,
    topLeading,
    top,
    topTrailing,
    leading,
    trailing,
    bottomLeading,
    bottom,
    bottomTrailing,
};

// A rectangle of `size` placed in `frame` at `alignment`; it may overhang a frame smaller than it
// (centred overhang for the centred axes).
Rect align(Size size, Rect frame, Alignment alignment);

// The lengths of a keycap at one key size. B is clamped on construction.
class KeycapScale {
public:
    explicit KeycapScale(double keySize) : b_(KeyMetrics::clampedKeySize(keySize)) {}
    explicit KeycapScale(const KeyMetrics& metrics) : KeycapScale(metrics.baseSizeX) {}

    // The key size the lengths are drawn at (B after the clamp).
    double keySize() const { return b_; }
    // x design units (a 190th of B each) in points.
    double design(double units) const { return units * b_ / key_design::kUnit; }

    // m, half of the 21-unit gap between two neighbouring keytops: 10.5·B/190.
    double margin() const { return design(key_design::kKeytopMargin); }
    // The outer corner radius of a keytop: 15·B/190.
    double cornerRadius() const { return design(key_design::kCornerRadius); }

    // Legend font sizes: main 50·B/190, hold 120·B/190, small 25·B/190 (half the main size).
    double mainLegendSize() const { return design(50.0); }
    double holdLegendSize() const { return design(120.0); }
    double smallLegendSize() const { return design(25.0); }
    // The inset of a layer-overview slot in the keytop frame: m/2 = 5.25·B/190.
    double overviewPadding() const { return margin() / 2; }

    // The blur radius of the selection glow: m while selected, 0 otherwise (no glow at all).
    double glowRadius(bool isSelected) const { return isSelected ? margin() : 0.0; }

    // The caution triangle's font size, 3·m, and its inset from the keytop's top and right
    // edges, 2·m.
    double cautionSymbolSize() const { return 3 * margin(); }
    double cautionInset() const { return 2 * margin(); }

    // The recording marker's diameter, 2·m, and its inset from the keytop's left edge, m.
    double markerDiameter() const { return 2 * margin(); }
    double markerInset() const { return margin(); }

private:
    double b_;
};

// The three nested frames of a key cell: the cell (the key's pitch), the label frame centred in it
// (an up arrow's sits at the cell's bottom, a down arrow's at its top) and the keytop centred in
// the label frame. All in the coordinates of the cell's origin.
struct KeyCellLayout {
    Rect cell;
    Rect label;
    Rect keytop;
};
KeyCellLayout keyCellLayout(KeyShape shape, const KeyMetrics& metrics, Point origin = {});

// The keytop frame of a shape centred in `container` (a keycap framed to its keytop size).
Rect keytopFrame(KeyShape shape, const KeyMetrics& metrics, Rect container);

// The square box of the caution triangle in the keytop frame: 3·m wide and high, its top-right
// corner 2·m in from the keytop's top-right corner. None while `caution` is off: the badge takes
// no space then.
std::optional<Rect> cautionBadgeRect(bool caution, KeyShape shape, const KeyMetrics& metrics);

// The recording marker's dot in the keytop frame: diameter 2·m, its left edge m from the keytop's
// left edge, centred vertically. The same rectangle whether the marker shows or not: it keeps its
// place while hidden.
Rect recordingMarkerRect(KeyShape shape, const KeyMetrics& metrics);

// A legend of `size` placed at `alignment` in the keytop frame inset by `padding` on every edge.
Rect legendRect(Size size, KeyShape shape, const KeyMetrics& metrics, Alignment alignment, double padding = 0.0);

// What a key cell shows, for the places of its legends.
struct KeyCellLegendNeeds {
    std::array<bool, 9> overview{}; // by layer (layer1 to layer8); layer0 is not used
    bool corner = false;            // the key's own name, small, bottom trailing
    bool middle = false;            // the main legend (the tap, or the key's own name)
    bool hold = false;              // the hold legend
    bool marker = false;            // the recording marker shows
    bool caution = false;           // the caution badge shows
};

// Where each legend of a key cell is kept, in its keytop frame; no two places meet, and none
// meets the marker or the badge while they show. The overview's labels take a band along the top
// (layers 1, 5, 2) and one along the bottom (3, 8, 4, and the key's own name, which shares the
// trailing place with layer 4), and the leading and trailing sides of the middle (6, 7); labels of
// one band share it by thirds, by halves or whole, as many as show. The main legend takes the
// middle that is left, the same distance in from opposite edges so it stays centred; with a hold
// legend it takes the upper part and the hold legend the rest below it. On a keytop too low for
// that (a half-height arrow) the middle keeps clear of each band alone, and the key's own corner
// name gives way to it if need be. A legend too large for
// its place is fitted into it (smaller, or cut short), never drawn beyond it. Places of legends
// that do not show are empty.
struct KeyCellLegendPlaces {
    Rect middle;
    Rect hold;
    std::array<Rect, 9> overview{}; // by layer
    Rect corner;                    // also layer 4's when both show
};
KeyCellLegendPlaces keyCellLegendPlaces(KeyShape shape, const KeyMetrics& metrics, const KeyCellLegendNeeds& needs);

} // namespace kq
