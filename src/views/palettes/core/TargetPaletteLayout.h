#pragma once

// Where the titles and cells of a target palette go, in points from the palette's top-left
// corner: each section's title, then its rows of touching cells, or for speed groups three
// inverted Ts side by side (the up cell centred over the down cell, left and right touching it).

#include <cstddef>
#include <string>
#include <vector>

#include "model/Geometry.h"
#include "views/keycap/core/KeycapGeometry.h"
#include "views/palettes/core/TargetPaletteTables.h"

namespace kq {

struct TargetPaletteGeometry {
    static constexpr double kMargin = 12.0;
    static constexpr double kHeaderHeight = 24.0;
    static constexpr double kRowGap = 4.0;       // between the rows of a section
    static constexpr double kSectionGap = 10.0;  // below a section's last row
    static constexpr double kGroupSpacing = 8.0; // between the speed groups of a row

    struct Header {
        std::string title;
        Rect rect;
    };
    std::vector<Header> headers;
    // The cell frames' top-left corners, in the order of the palette's entries.
    std::vector<Point> cells;
    Size size;
};

// Every cell is one unit wide and square, drawn at `keySize` points per unit.
TargetPaletteGeometry layoutTargetPalette(const TargetPalette& palette, double keySize);

} // namespace kq
