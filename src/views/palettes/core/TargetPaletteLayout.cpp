#include "views/palettes/core/TargetPaletteLayout.h"

#include <algorithm>
#include <cmath>

#include "model/document/KeyShape.h"

namespace kq {

TargetPaletteGeometry layoutTargetPalette(const TargetPalette& palette, double keySize) {
    using G = TargetPaletteGeometry;
    const Size cell = cellSize(KeyShape::square, KeyMetrics{1.0, keySize}.clamped());
    G out;
    double y = G::kMargin;
    double width = 0.0;
    for (const auto& section : palette) {
        out.headers.push_back({section.title, {G::kMargin, y, 0.0, G::kHeaderHeight}});
        y += G::kHeaderHeight;
        if (section.arrangement == TargetSectionArrangement::speedGroups) {
            // One row of groups: up on top, then left, down, right.
            double x = G::kMargin;
            for (const auto& group : section.rows) {
                for (std::size_t i = 0; i < group.size(); ++i) {
                    if (i == 0)
                        out.cells.push_back({x + cell.width, y});
                    else
                        out.cells.push_back({x + double(i - 1) * cell.width, y + cell.height});
                }
                x += 3 * cell.width + G::kGroupSpacing;
            }
            width = std::max(width, x - G::kGroupSpacing);
            y += 2 * cell.height + G::kSectionGap;
            continue;
        }
        for (std::size_t r = 0; r < section.rows.size(); ++r) {
            const auto& row = section.rows[r];
            for (std::size_t i = 0; i < row.size(); ++i) out.cells.push_back({G::kMargin + double(i) * cell.width, y});
            width = std::max(width, G::kMargin + double(row.size()) * cell.width);
            y += cell.height + (r + 1 < section.rows.size() ? G::kRowGap : 0.0);
        }
        y += G::kSectionGap;
    }
    for (auto& header : out.headers) header.rect.width = std::max(0.0, width - G::kMargin);
    out.size = {width + G::kMargin, y - G::kSectionGap + G::kMargin};
    return out;
}

std::size_t targetGridColumns(double width, double keySize) {
    if (!(width > 0.0) || !(keySize > 0.0)) return 1;
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(width / keySize)));
}

TargetPaletteGeometry layoutTargetGrid(std::size_t count, double width, double keySize) {
    const Size cell = cellSize(KeyShape::square, KeyMetrics{1.0, keySize}.clamped());
    const std::size_t columns = targetGridColumns(width, cell.width);
    const double column = std::max(width, cell.width) / double(columns);
    constexpr double kRowSpacing = 8.0;
    TargetPaletteGeometry out;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = double(i % columns) * column + (column - cell.width) / 2;
        const double y = double(i / columns) * (cell.height + kRowSpacing);
        out.cells.push_back({x, y});
    }
    const std::size_t rows = (count + columns - 1) / columns;
    out.size = {std::max(width, cell.width), rows == 0 ? 0.0 : double(rows) * (cell.height + kRowSpacing) - kRowSpacing};
    return out;
}

} // namespace kq
