/*
 * Turns key shapes, key sizes and available widths into rectangles, with no drawing and no state
 * kept outside AdaptiveGrid. Single cells and drag previews pass their sizes through
 * KeyMetrics::clamped() and read the scaled values from KeycapScale. The section list is placed in
 * one pass with a running y, after evenLineLengths and lineLengths have decided how a row wraps.
 * AdaptiveGrid settles its columns once in the constructor; its later queries are arithmetic on
 * those numbers, so a new width needs a new grid.
 */
#include "views/palettes/core/PaletteGeometry.h"

#include <algorithm>
#include <cmath>

namespace kq {

PaletteCellGeometry paletteCellGeometry(KeyShape shape, double unitSize, double keySize, Point origin) {
    const KeyMetrics metrics = KeyMetrics{unitSize, keySize}.clamped();
    const KeyCellLayout layout = keyCellLayout(shape, metrics, origin);
    const KeycapScale scale(metrics);
    return {layout.cell, layout.label, layout.keytop, scale.cornerRadius(), scale.mainLegendSize()};
}

double dragPreviewKeySize(double storedKeySize) {
    // Tested first because std::clamp compares with <, which is false for NaN, and would hand the
    // NaN straight back.
    if (std::isnan(storedKeySize)) return kMaxPreviewKeySize;
    return std::clamp(storedKeySize, kMinPreviewKeySize, kMaxPreviewKeySize);
}

DragPreviewGeometry dragPreviewGeometry(KeyShape shape, double unitSize, double storedKeySize) {
    const double b = dragPreviewKeySize(storedKeySize);
    const KeyMetrics metrics = KeyMetrics{unitSize, b}.clamped();
    const KeycapScale scale(metrics);
    return {b, keytopSize(shape, metrics), scale.cornerRadius(), scale.mainLegendSize()};
}

double fittingKeySize(double naturalWidth, double available, double natural, double least) {
    // Both tests are negated so that a NaN width or space also ends here with the natural size. A
    // zero width must not reach the division below.
    if (!(naturalWidth > 0.0) || !(available < naturalWidth)) return natural;
    // Width scales with key size: 975 wide at 65 in a space of 780 gives 65 * 780 / 975 = 52. A
    // space of 390 gives 26, raised to 40 by the default least. The lower bound is min(least,
    // natural) because std::clamp needs its bounds in order.
    return std::clamp(natural * std::max(0.0, available) / naturalWidth, std::min(least, natural), natural);
}

std::vector<std::size_t> evenLineLengths(std::size_t count, std::size_t lines) {
    lines = std::max<std::size_t>(lines, 1);
    std::vector<std::size_t> lengths(lines, count / lines);
    // The remainder goes one by one to the leading lines: 11 items in 3 lines start as 3, 3, 3 and
    // end as 4, 4, 3.
    for (std::size_t i = 0; i < count % lines; ++i) ++lengths[i];
    return lengths;
}

namespace {

// How many cells of `row` go in each line: the fewest lines that fit `room`, their counts as even
// as they can be, longer lines first (at least one cell a line, however wide it is).
std::vector<std::size_t> lineLengths(const std::vector<Size>& row, double room) {
    const std::size_t count = row.size();
    // Tries line counts upwards, so the first that fits is the smallest. Ten cells 65 wide in a
    // room of 400 fail on one line (650) and pass on two (325 each). One cell a line is the
    // fallback after the loop, taken without a width test; an empty row also lands there and gets
    // a single line of length 0.
    for (std::size_t lines = 1; lines < count; ++lines) {
        const std::vector<std::size_t> lengths = evenLineLengths(count, lines);
        bool fits = true;
        std::size_t first = 0;
        for (std::size_t length : lengths) {
            double width = 0.0;
            for (std::size_t i = first; i < first + length; ++i) width += row[i].width;
            // The small tolerance keeps a row that fills the room exactly from wrapping because of
            // rounding in the sum.
            fits = fits && width <= room + 1e-9;
            first += length;
        }
        if (fits) return lengths;
    }
    return evenLineLengths(count, count);
}

} // namespace

SectionListLayout layoutSectionList(const std::vector<std::vector<std::vector<Size>>>& cellSizes,
                                    const SectionListMetrics& metrics) {
    SectionListLayout out;
    const double room = metrics.wrapWidth - 2 * metrics.inset;
    double y = metrics.inset;
    double widest = 0.0;
    for (std::size_t s = 0; s < cellSizes.size(); ++s) {
        if (s > 0) y += metrics.sectionGap;
        // The width stays 0 until the widest line of the whole list is known; the loop at the end
        // fills it in.
        out.headers.push_back({metrics.inset, y, 0.0, metrics.headerHeight});
        y += metrics.headerHeight;
        auto& rows = out.cells.emplace_back();
        for (std::size_t r = 0; r < cellSizes[s].size(); ++r) {
            const std::vector<Size>& sizes = cellSizes[s][r];
            // Cells of wrapped lines all go into this one row, so [section][row][cell] indexes
            // match those of the input, empty rows included.
            auto& row = rows.emplace_back();
            std::size_t first = 0;
            for (std::size_t length : lineLengths(sizes, room)) {
                // The gap precedes each line but the section's first, which sits directly under
                // the header.
                if (r > 0 || first > 0) y += metrics.rowGap;
                const std::size_t end = std::min(sizes.size(), first + length);
                double lineHeight = 0.0;
                for (std::size_t i = first; i < end; ++i) lineHeight = std::max(lineHeight, sizes[i].height);
                double x = metrics.inset;
                for (std::size_t i = first; i < end; ++i) {
                    row.push_back({x, y + (lineHeight - sizes[i].height) / 2, sizes[i].width, sizes[i].height});
                    x += sizes[i].width;
                }
                widest = std::max(widest, x - metrics.inset);
                y += lineHeight;
                first = end;
            }
        }
    }
    for (Rect& header : out.headers) header.width = widest;
    // y already contains the top inset, so one more is added below. With no sections the content
    // is just the insets, 24 by 24 by default.
    out.content = {widest + 2 * metrics.inset, y + metrics.inset};
    return out;
}

AdaptiveGrid::AdaptiveGrid(double width, Size cellSize, double minColumnWidth, double rowSpacing)
    : AdaptiveGrid(width, cellSize, AdaptiveColumns{.minWidth = minColumnWidth, .rowSpacing = rowSpacing}) {}

AdaptiveGrid::AdaptiveGrid(double width, Size cellSize, const AdaptiveColumns& columns)
    : cell_(cellSize), rowSpacing_(columns.rowSpacing) {
    // At least one point, so the division that counts columns cannot be by zero. The maximum is
    // then raised to the minimum if needed, as std::clamp requires.
    const double minimum = std::max(1.0, columns.minWidth);
    const double maximum = std::max(minimum, columns.maxWidth);
    columnSpacing_ = std::isfinite(columns.spacing) ? std::max(0.0, columns.spacing) : 0.0;
    const double usable = std::isfinite(width) ? std::max(0.0, width) : 0.0;
    // n columns need n * minimum + (n - 1) * spacing, which is solved here for n. A width of 400
    // with minimum 65 and spacing 10 gives floor(410 / 75) = 5 columns, each sharing (400 - 40) /
    // 5 = 72. A width too small for one column still gets one, at the minimum width.
    columns_ = std::max(1, static_cast<int>(std::floor((usable + columnSpacing_) / (minimum + columnSpacing_))));
    const double shared = (usable - double(columns_ - 1) * columnSpacing_) / columns_;
    columnWidth_ = std::clamp(shared, minimum, maximum);
    const double used = double(columns_) * columnWidth_ + double(columns_ - 1) * columnSpacing_;
    // Nonzero when maxWidth holds the columns back: in the example above, a maximum of 70 uses 390
    // of 400 and leaves 5 on each side.
    leading_ = std::max(0.0, (usable - used) / 2);
}

std::size_t AdaptiveGrid::rowCount(std::size_t count) const {
    return (count + std::size_t(columns_) - 1) / std::size_t(columns_);
}

double AdaptiveGrid::height(std::size_t count) const {
    const std::size_t rows = rowCount(count);
    // Without this return, rows - 1 would wrap round to a huge unsigned number.
    if (rows == 0) return 0.0;
    return double(rows) * cell_.height + double(rows - 1) * rowSpacing_;
}

Rect AdaptiveGrid::cellFrame(std::size_t index) const {
    const std::size_t row = index / std::size_t(columns_);
    const std::size_t column = index % std::size_t(columns_);
    const double slotX = leading_ + double(column) * (columnWidth_ + columnSpacing_);
    const double y = double(row) * (cell_.height + rowSpacing_);
    return {slotX + (columnWidth_ - cell_.width) / 2, y, cell_.width, cell_.height};
}

std::optional<std::size_t> AdaptiveGrid::indexAt(Point point, std::size_t count) const {
    // Negative offsets are turned away before the casts below, since converting a negative double
    // to an unsigned type is undefined.
    if (point.x < leading_ || point.y < 0) return std::nullopt;
    const auto row = std::size_t(point.y / (cell_.height + rowSpacing_));
    const auto column = std::size_t((point.x - leading_) / (columnWidth_ + columnSpacing_));
    // Right of the last column, the index formula would name a cell in the next row.
    if (column >= std::size_t(columns_)) return std::nullopt;
    const std::size_t index = row * std::size_t(columns_) + column;
    // The divisions find a slot including its gaps; the frame test rejects points in the spacing
    // or beside a cell narrower than its column.
    if (index >= count || !cellFrame(index).contains(point)) return std::nullopt;
    return index;
}

// Works in whole rows, each counted with the gap below it. With a pitch of 68, 6 columns and 28
// cells, a band from 100 to 300 covers rows 1 to 4, so 6 to 30, cut to [6, 28). A bottom above the
// top is treated as equal to the top, so the range is never reversed.
std::pair<std::size_t, std::size_t> AdaptiveGrid::visibleRange(double top, double bottom, std::size_t count) const {
    const double pitch = cell_.height + rowSpacing_;
    const double firstRow = std::max(0.0, std::floor(top / pitch));
    const double lastRow = std::max(0.0, std::floor(std::max(top, bottom) / pitch) + 1);
    const std::size_t first = std::min(count, std::size_t(firstRow) * std::size_t(columns_));
    const std::size_t last = std::min(count, std::size_t(lastRow) * std::size_t(columns_));
    return {first, last};
}

} // namespace kq
