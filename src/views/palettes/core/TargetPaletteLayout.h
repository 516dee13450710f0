#pragma once

// Where the titles and cells of a target palette go, in points from the palette's top-left
// corner: each section's title, then its rows of touching cells, or for speed groups three
// inverted Ts side by side (the up cell centred over the down cell, left and right touching it).

#include <cstddef>
#include <limits>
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
    double keySize = 0.0; // the points per key unit the cells are drawn at
};

// Every cell is one unit wide and square, drawn at `keySize` points per unit. A row (or a row of
// speed groups) wider than `wrapWidth` allows goes on in further lines: as few as fit, with the
// same number of cells (or groups) in each, the last perhaps fewer.
TargetPaletteGeometry layoutTargetPalette(const TargetPalette& palette, double keySize,
                                          double wrapWidth = std::numeric_limits<double>::infinity());

// A palette laid out for `width`: its keys narrowed (65 down to 40 points) until its widest row
// fits, then its rows wrapped where they still do not.
TargetPaletteGeometry fitTargetPalette(const TargetPalette& palette, double width);

} // namespace kq
