#pragma once

// Where palette cells go, in points (y downward). A palette cell is a keycap drawn at a fixed key
// size of 65 points per key unit, whatever key size the configuration uses; only the image shown
// under the pointer while a cell is dragged follows the configuration's key size.
//
// Three layouts: one cell (its frame, label frame, keytop, corner and glyph size), a sectioned
// list (titled sections of rows whose cells touch), and the adaptive grid of the all-keys
// palettes (as many columns of at least 65 points as fit, cells centred in their columns).

#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "model/Geometry.h"
#include "model/document/KeyShape.h"
#include "views/keycap/core/KeycapGeometry.h"

namespace kq {

inline constexpr double kPaletteKeySize = 65.0;
// A hovered cell is drawn this much larger about its centre, over 0.2 s; its place stays.
inline constexpr double kPaletteHoverScale = 1.1;
inline constexpr int kPaletteHoverMs = 200;
// The drag image's key size: the configuration's, within the range its size slider offers.
inline constexpr double kMinPreviewKeySize = 30.0;
inline constexpr double kMaxPreviewKeySize = 65.0;

struct PaletteCellGeometry {
    Rect cell;                 // the button's frame: B·unitSize wide, 185·B/190 high for a square key
    Rect label;                // the keycap's frame, centred (an up arrow's at the bottom, a down arrow's at the top)
    Rect keytop;               // the grey keytop, centred in the label frame
    double cornerRadius = 0.0; // 15·B/190
    double glyphSize = 0.0;    // 50·B/190
};
PaletteCellGeometry paletteCellGeometry(KeyShape shape, double unitSize, double keySize = kPaletteKeySize,
                                        Point origin = {});

// The key size a drag image is drawn at for a stored key size: clamped to 30…65; a stored value
// that is not a number gives 65.
double dragPreviewKeySize(double storedKeySize);
// The drag image: the keytop alone, at dragPreviewKeySize(storedKeySize).
struct DragPreviewGeometry {
    double keySize = kPaletteKeySize;
    Size keytop;
    double cornerRadius = 0.0;
    double glyphSize = 0.0;
};
DragPreviewGeometry dragPreviewGeometry(KeyShape shape, double unitSize, double storedKeySize);

// The least key size a palette of 65-point keys narrows its keys to before it wraps its rows: the
// size the drawn target keyboard draws its keys at, the smallest of any palette.
inline constexpr double kLeastPaletteKeySize = 40.0;

// The key size at which content `naturalWidth` wide at key size `natural` fits `available`:
// never larger than `natural`, never smaller than `least`.
double fittingKeySize(double naturalWidth, double available, double natural = kPaletteKeySize,
                      double least = kLeastPaletteKeySize);

// `count` items in `lines` lines (at least one), as even as they can be, longer lines first.
std::vector<std::size_t> evenLineLengths(std::size_t count, std::size_t lines);

// A list of titled sections. Each section is a header line, then its rows one below the other;
// a row is its cells side by side with no gap, vertically centred on the row's tallest cell. A row
// wider than `wrapWidth` allows (inset on both sides) goes on in further lines, with as few lines
// as it needs and the same number of cells in each (the last may have fewer).
struct SectionListMetrics {
    double inset = 12.0; // around the whole list, and before every row and header
    double headerHeight = 24.0;
    double rowGap = 2.0;      // between two rows (or lines) of a section
    double sectionGap = 12.0; // between the last row of a section and the next header
    double wrapWidth = std::numeric_limits<double>::infinity();
};
struct SectionListLayout {
    std::vector<Rect> headers;                         // one per section
    std::vector<std::vector<std::vector<Rect>>> cells; // [section][row][cell]: cell frames
    Size content;                                      // the size the whole list needs
};
// `cellSizes[section][row][cell]` are the cell frames' sizes.
SectionListLayout layoutSectionList(const std::vector<std::vector<std::vector<Size>>>& cellSizes,
                                    const SectionListMetrics& metrics = {});

// How an adaptive grid sizes its columns: as many of at least `minWidth` as fit, `spacing` apart,
// each at most `maxWidth` wide; `rowSpacing` between rows.
struct AdaptiveColumns {
    double minWidth = kPaletteKeySize;
    double maxWidth = std::numeric_limits<double>::infinity();
    double spacing = 0.0;
    double rowSpacing = 8.0;
};

// The lazy grid of the all-keys palettes: columns that share the width, every cell frame centred
// in its slot. Where the columns reach their largest width, the leftover width is split evenly on
// both sides of the grid.
class AdaptiveGrid {
public:
    AdaptiveGrid(double width, Size cellSize, double minColumnWidth = kPaletteKeySize, double rowSpacing = 8.0);
    AdaptiveGrid(double width, Size cellSize, const AdaptiveColumns& columns);

    int columns() const { return columns_; }
    double columnWidth() const { return columnWidth_; }
    std::size_t rowCount(std::size_t count) const;
    double height(std::size_t count) const;
    // The frame of cell `index` (row-major).
    Rect cellFrame(std::size_t index) const;
    // The cell whose frame holds the point, among `count` cells.
    std::optional<std::size_t> indexAt(Point point, std::size_t count) const;
    // The cells [first, last) whose rows meet the band from `top` to `bottom`.
    std::pair<std::size_t, std::size_t> visibleRange(double top, double bottom, std::size_t count) const;

private:
    Size cell_;
    double rowSpacing_;
    double columnSpacing_ = 0.0;
    double leading_ = 0.0;
    int columns_;
    double columnWidth_;
};

} // namespace kq
