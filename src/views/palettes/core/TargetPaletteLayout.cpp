#include "views/palettes/core/TargetPaletteLayout.h"

#include <algorithm>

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

} // namespace kq
