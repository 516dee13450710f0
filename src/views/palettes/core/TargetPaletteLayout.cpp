/*
 * Computes where the section headers and key cells of a target palette go, and shrinks the keys
 * when the space is too narrow. layoutTargetPalette() walks the sections with a running y and
 * breaks rows through lineLengths(); fitTargetPalette() runs it once to measure and, if the key
 * size has to change, once more to wrap. Cells are bare positions in palette order, so a caller
 * pairs them with the keys by counting.
 */
#include "views/palettes/core/TargetPaletteLayout.h"

#include <algorithm>
#include <cmath>

#include "model/document/KeyShape.h"
#include "views/palettes/core/PaletteGeometry.h"

namespace kq {

namespace {

// `count` items of `itemWidth`, `spacing` apart, in as few lines of at most `room` as fit, as even
// as they can be (longer lines first); at least one item a line.
std::vector<std::size_t> lineLengths(std::size_t count, double itemWidth, double spacing, double room) {
    // n items take n widths and n - 1 spacings, hence the spacing added to the room. With width
    // 120, spacing 20 and room 400 this is 420 / 140 = 3. The small addend keeps an exact fit from
    // being rounded down to 2.
    const double fit = std::floor((std::max(0.0, room) + spacing) / (itemWidth + spacing) + 1e-9);
    // The comparison is made in double first, because converting a huge or infinite value to
    // size_t is undefined.
    const std::size_t perLine = std::max<std::size_t>(1, fit >= double(count) ? count : std::size_t(fit));
    // Rounds the number of lines up: 7 items at 3 a line give (7 + 2) / 3 = 3 lines, shared out as
    // 3, 2 and 2.
    return evenLineLengths(count, (count + perLine - 1) / perLine);
}

} // namespace

TargetPaletteGeometry layoutTargetPalette(const TargetPalette& palette, double keySize, double wrapWidth) {
    using G = TargetPaletteGeometry;
    const Size cell = cellSize(KeyShape::square, KeyMetrics{1.0, keySize}.clamped());
    const double room = wrapWidth - 2 * G::kMargin;
    G out;
    out.keySize = keySize;
    double y = G::kMargin;
    double width = 0.0;
    for (const auto& section : palette) {
        out.headers.push_back({section.title, {G::kMargin, y, 0.0, G::kHeaderHeight}});
        y += G::kHeaderHeight;
        if (section.arrangement == TargetSectionArrangement::speedGroups) {
            // Rows of groups: up on top, then left, down, right.
            std::size_t group = 0;
            // A group is three cells wide, the width of its lower line.
            const auto lines = lineLengths(section.rows.size(), 3 * cell.width, G::kGroupSpacing, room);
            for (std::size_t l = 0; l < lines.size(); ++l) {
                double x = G::kMargin;
                for (std::size_t g = 0; g < lines[l]; ++g, ++group) {
                    const auto& cells = section.rows[group];
                    for (std::size_t i = 0; i < cells.size(); ++i) {
                        // With cells 40 wide, the first goes to x + 40 and the next three to x, x
                        // + 40 and x + 80 one line below.
                        if (i == 0) out.cells.push_back({x + cell.width, y});
                        else out.cells.push_back({x + double(i - 1) * cell.width, y + cell.height});
                    }
                    x += 3 * cell.width + G::kGroupSpacing;
                }
                // x has already moved past the spacing after the last group, which must not count
                // as width.
                width = std::max(width, x - G::kGroupSpacing);
                // The last line adds the section gap itself, which is why the loop continues past
                // the one added for ordinary sections.
                y += 2 * cell.height + (l + 1 < lines.size() ? G::kRowGap : G::kSectionGap);
            }
            continue;
        }
        for (std::size_t r = 0; r < section.rows.size(); ++r) {
            const auto& row = section.rows[r];
            const auto lines = lineLengths(row.size(), cell.width, 0.0, room);
            for (std::size_t l = 0; l < lines.size(); ++l) {
                for (std::size_t i = 0; i < lines[l]; ++i)
                    out.cells.push_back({G::kMargin + double(i) * cell.width, y});
                width = std::max(width, G::kMargin + double(lines[l]) * cell.width);
                // The last line of a section gets no row gap, since the section gap follows it.
                const bool last = r + 1 == section.rows.size() && l + 1 == lines.size();
                y += cell.height + (last ? 0.0 : G::kRowGap);
            }
        }
        y += G::kSectionGap;
    }
    // Headers get their width only now, because the widest line is known once all sections are
    // placed. The lower bound keeps an empty palette from giving a negative width.
    for (auto& header : out.headers) header.rect.width = std::max(0.0, width - G::kMargin);
    // Replaces the section gap left after the last section with the bottom margin.
    out.size = {width + G::kMargin, y - G::kSectionGap + G::kMargin};
    return out;
}

TargetPaletteGeometry fitTargetPalette(const TargetPalette& palette, double width) {
    using G = TargetPaletteGeometry;
    const TargetPaletteGeometry natural = layoutTargetPalette(palette, kPaletteKeySize);
    // The margins do not shrink with the keys, so they are taken off both widths before these are
    // compared.
    const double keySize = fittingKeySize(natural.size.width - 2 * G::kMargin, width - 2 * G::kMargin);
    return keySize == kPaletteKeySize ? natural : layoutTargetPalette(palette, keySize, width);
}

} // namespace kq
