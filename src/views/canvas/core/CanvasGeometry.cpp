/*
 * Turns the keymap, its devices and their rows into rectangles for a given key size, without
 * touching a widget. The work nests: cells are placed in a block, blocks on a device's plate, and
 * plates or add buttons in the strip across the canvas. Each level starts at its own zero, and its
 * caller shifts or centres the result. Most functions derive their distances from a CanvasScale
 * made from the same key size, so sizes of different levels may be combined only when they share
 * that key size. The functions near the end decide where the strip sits in its row, how it
 * scrolls, and which key size fits the room.
 */
#include "views/canvas/core/CanvasGeometry.h"

#include <algorithm>
#include <cmath>

#include "model/document/DeviceRows.h"
#include "model/document/Keymap.h"

namespace kq {

BlockFlags BlockFlags::of(const DeviceRows& device) {
    return {device.isEnableMain(), device.isEnableSub(), device.isEnableTenkey()};
}

// The blocks keep the order of kAllBlocks, and plateLayout places them from left to right in that
// order.
std::vector<Block> enabledBlocks(BlockFlags flags) {
    std::vector<Block> out;
    for (Block block : kAllBlocks)
        if (flags.isOn(block)) out.push_back(block);
    return out;
}

// Gaps lie between neighbours, so three blocks have two; the test keeps a device with no block on
// at 0 instead of -1.
int blockGapCount(BlockFlags flags) {
    const auto count = static_cast<int>(enabledBlocks(flags).size());
    return count > 1 ? count - 1 : 0;
}

namespace {

CellPlace placeCell(const std::shared_ptr<KeyboardKey>& key, RowIndex row, int position, bool isArrow, double keySize,
                    Point origin) {
    const KeyCellLayout layout = keyCellLayout(key->keyShape(), KeyMetrics{key->unitSize(), keySize}, origin);
    return {key, row, position, isArrow, layout.cell, layout.keytop};
}

// Uses the same shape and metrics as placeCell. The add strips and the arrow cluster advance by
// this extent, so it has to agree with the cells placeCell makes.
Size cellExtent(const std::shared_ptr<KeyboardKey>& key, double keySize) {
    return cellSize(key->keyShape(), KeyMetrics{key->unitSize(), keySize});
}

// The inverted T: left, then up over down, then right, all standing on the cluster's bottom edge.
Rect placeArrowCluster(const Rows& rows, RowIndex row, double keySize, Point origin, std::vector<CellPlace>& cells) {
    const Size left = cellExtent(rows.arrow_left(), keySize);
    const Size up = cellExtent(rows.arrow_up(), keySize);
    const Size down = cellExtent(rows.arrow_down(), keySize);
    const Size right = cellExtent(rows.arrow_right(), keySize);
    // The cluster is as tall as its tallest column. With four cells of 50 by 25, up and down stack
    // to 50, left and right start 25 below the origin, and the cluster is 150 wide.
    const double height = std::max({left.height, up.height + down.height, right.height});
    const double middle = std::max(up.width, down.width);
    const double bottom = origin.y + height;
    double x = origin.x;
    // Arrow cells carry position -1, since they have no index among the row's ordered keys.
    cells.push_back(placeCell(rows.arrow_left(), row, -1, true, keySize, {x, bottom - left.height}));
    x += left.width;
    const double columnTop = bottom - up.height - down.height;
    // The narrower of up and down is centred in the column that the wider one sets.
    cells.push_back(placeCell(rows.arrow_up(), row, -1, true, keySize, {x + (middle - up.width) / 2, columnTop}));
    cells.push_back(
        placeCell(rows.arrow_down(), row, -1, true, keySize, {x + (middle - down.width) / 2, columnTop + up.height}));
    x += middle;
    cells.push_back(placeCell(rows.arrow_right(), row, -1, true, keySize, {x, bottom - right.height}));
    x += right.width;
    return {origin.x, origin.y, x - origin.x, height};
}

} // namespace

RowsLayout rowsLayout(const Rows& rows, double keySize) {
    const CanvasScale scale(keySize);
    const double b = scale.keySize();
    RowsLayout out;
    for (RowIndex row : kAllRowIndexes) {
        const Rows::Keys keys = rows.orderedKeys(row);
        // An empty row still keeps its band, because y comes from the row's index and not from the
        // rows placed so far. Leaving here also skips the arrow cluster of a row without keys.
        if (keys.empty()) continue;
        const double y = static_cast<double>(indexOf(row)) * scale.rowHeight();
        double x = 0.0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            CellPlace place = placeCell(keys[i], row, static_cast<int>(i), false, b, {x, y});
            // The next key starts where this cell ends; the edge is read before the place is moved
            // into the list.
            x = place.cell.right();
            out.cells.push_back(std::move(place));
        }
        if (rows.enableArrowKeys() && rows.rowIndex_arrow() == row)
            out.arrowCluster = placeArrowCluster(rows, row, b, {x, y}, out.cells);
    }
    // Arrow cells are in the list too, so the cluster widens the block. Empty rows below the last
    // cell add no height, while empty rows above a cell do.
    for (const CellPlace& place : out.cells) {
        out.size.width = std::max(out.size.width, place.cell.right());
        out.size.height = std::max(out.size.height, place.cell.bottom());
    }
    return out;
}

// A row of n keys gets n + 1 strips. With two cells 50 wide and a margin of 4, the strips start at
// -2, 48 and 98, so the first begins left of the block's own origin.
std::vector<AddStrip> addStrips(const Rows& rows, double keySize) {
    const CanvasScale scale(keySize);
    const double b = scale.keySize();
    const double m = scale.margin();
    const double h = scale.rowHeight();
    std::vector<AddStrip> out;
    for (RowIndex row : kAllRowIndexes) {
        const Rows::Keys keys = rows.orderedKeys(row);
        const double y = static_cast<double>(indexOf(row)) * h;
        // Each strip straddles the boundary between two cells: half a gap on either side.
        auto stripAt = [&](double boundary) { return Rect{boundary - m / 2, y, m, h}; };
        if (keys.empty()) {
            if (rows.hasNonEmptyRow(row)) out.push_back({AddStrip::Kind::emptyRow, row, 0, stripAt(0.0)});
            continue;
        }
        double x = 0.0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            out.push_back({AddStrip::Kind::beforeKey, row, static_cast<int>(i), stripAt(x)});
            x += cellExtent(keys[i], b).width;
        }
        // The position is one past the last key. The arrow cluster is not counted, so this strip
        // lies between the last key and the cluster.
        out.push_back({AddStrip::Kind::end, row, static_cast<int>(keys.size()), stripAt(x)});
    }
    return out;
}

PlateLayout plateLayout(const DeviceRows& device, double keySize) {
    const CanvasScale scale(keySize);
    const double b = scale.keySize();
    PlateLayout out;
    // The plate's size comes from the device, not from the blocks laid out below; those are only
    // centred on it afterwards.
    out.size = device.layoutSize(KeyMetrics{1.0, b});
    out.cornerRadius = scale.plateCornerRadius();
    const BlockFlags flags = BlockFlags::of(device);
    out.gapCount = blockGapCount(flags);

    double x = 0.0;
    // Two or more blocks make the strip at least one row high even if they hold no keys, which
    // also affects the vertical centring.
    double height = out.gapCount > 0 ? scale.rowHeight() : 0.0;
    for (Block block : enabledBlocks(flags)) {
        const Rows& rows = block == Block::main  ? *device.mainRows()
                           : block == Block::sub ? *device.subRows()
                                                 : *device.tenkeyRows();
        if (!out.blocks.empty()) x += scale.margin();
        RowsLayout layout = rowsLayout(rows, b);
        // Braced values are evaluated left to right, so the frame reads the layout's size before
        // the layout is moved. Cells stay relative to their block; only the frame is shifted
        // later.
        out.blocks.push_back({block, Rect{x, 0.0, layout.size.width, layout.size.height}, std::move(layout)});
        x += out.blocks.back().frame.width;
        height = std::max(height, out.blocks.back().frame.height);
    }
    // The blocks strip is centred on the plate.
    const double dx = (out.size.width - x) / 2;
    const double dy = (out.size.height - height) / 2;
    for (BlockPlace& place : out.blocks) place.frame = place.frame.translated(dx, dy);

    // The buttons are centred on the plate's top corners, so half of each sticks out sideways and
    // upwards; slotGap and stripRoom leave space for that.
    out.minusButton = Rect::centered({0.0, 0.0}, scale.plateButtonSize());
    out.gearButton = Rect::centered({out.size.width, 0.0}, scale.plateButtonSize());
    return out;
}

namespace {

// The shown slots of `contents` that `take` says, side by side in one line.
StripLayout stripLine(const std::array<std::optional<Size>, 3>& contents, double inset, double minGap,
                      const std::function<bool(std::size_t)>& take) {
    StripLayout out;
    double x = 0.0;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        if (!contents[i] || !take(i)) continue;
        const Size content = *contents[i];
        // Neighbours already stand two insets apart, so only the shortfall is added: with an inset
        // of 12 and a minimum gap of 40, 16 more; with an inset of 25, nothing.
        if (!out.places.empty()) x += std::max(0.0, minGap - 2 * inset);
        out.places.push_back({kAllDevices[i], Rect{x + inset, 0.0, content.width, content.height}});
        x += content.width + 2 * inset;
        out.size.height = std::max(out.size.height, content.height + 2 * inset);
    }
    out.size.width = x;
    // Needs a second pass, as the line's height is known only once its tallest content has been
    // seen.
    for (SlotPlace& slot : out.places) slot.frame.y = (out.size.height - slot.frame.height) / 2;
    return out;
}

} // namespace

// Slots marked in `below` move to a second line only when one line is wider than `rowWidth`; a
// width of 0 sets no limit. Three shown slots that are all marked stay on one line, as none would
// remain above them.
StripLayout stripLayout(const std::array<std::optional<Size>, 3>& contents, double inset, double minGap,
                        const std::array<bool, 3>& below, double rowWidth) {
    StripLayout line = stripLine(contents, inset, minGap, [](std::size_t) { return true; });
    const auto shownBelow = [&](std::size_t i) { return contents[i] && below[i]; };
    const bool wrap = rowWidth > 0.0 && line.size.width > rowWidth &&
                      (shownBelow(0) || shownBelow(1) || shownBelow(2)) &&
                      !(shownBelow(0) && shownBelow(1) && shownBelow(2));
    if (!wrap) return line;
    StripLayout out = stripLine(contents, inset, minGap, [&](std::size_t i) { return !below[i]; });
    const StripLayout under = stripLine(contents, inset, minGap, [&](std::size_t i) { return below[i]; });
    // The first button at the left end, the last at the right end, any between them in the middle.
    const double width = std::max(out.size.width, under.size.width);
    // With a width of 300 and two slots of 60 including their insets, the left edges are 0 and
    // 240; a single slot stays at 0.
    for (std::size_t k = 0; k < under.places.size(); ++k) {
        SlotPlace place = under.places[k];
        const double own = place.frame.width + 2 * inset;
        const double left = under.places.size() == 1 || k == 0 ? 0.0
                            : k + 1 == under.places.size()     ? width - own
                                                               : (width - own) / 2;
        place.frame.x = left + inset;
        place.frame.y += out.size.height;
        out.places.push_back(place);
    }
    // A place belongs to the upper line if its y is less than that line's height, since the lower
    // places were moved down by it. This must run before out.size takes the height of both lines.
    for (SlotPlace& place : out.places)
        if (place.frame.y < out.size.height) place.frame.x += (width - out.size.width) / 2;
    out.size = {width, out.size.height + under.size.height};
    // Left to right within each line, as a reader goes.
    std::ranges::stable_sort(out.places, [](const SlotPlace& a, const SlotPlace& b) {
        return a.frame.y != b.frame.y ? a.frame.y < b.frame.y : a.frame.x < b.frame.x;
    });
    return out;
}

// A gear button and the next plate's minus button each reach half a button into the gap, which
// leaves one button's width free between them.
double slotGap(double keySize) { return 2 * CanvasScale(keySize).plateButtonSize().width; }

double stripRoom(double keySize) { return CanvasScale(keySize).plateButtonSize().width / 2 + 1; }

int naturalStripCentre(int rowWidth, int stripWidth, int sideRoom) {
    // Right of the side view where the row holds both. Where it does not, the strip starts right
    // of the side view all the same, its first keys in sight beside it, and the rest scrolls.
    if (stripWidth + sideRoom > rowWidth) return sideRoom + stripWidth / 2;
    const int centre = std::max(rowWidth / 2, sideRoom + stripWidth / 2);
    // An odd strip has its extra pixel right of the centre: 601 splits into 300 and 301.
    return std::min(centre, rowWidth - (stripWidth - stripWidth / 2));
}

// Moves a wanted centre so that a strip narrower than the row stays inside it and a wider one
// leaves no blank at either end. For a row of 1000 and a strip of 600, the left edge is held in 0
// to 400; for a strip of 1200, in -200 to 0. Taking min and max keeps the bounds in the order
// std::clamp requires.
int keptStripCentre(int centre, int rowWidth, int stripWidth) {
    const int half = stripWidth / 2;
    const int spare = rowWidth - stripWidth;
    const int left = std::clamp(centre - half, std::min(0, spare), std::max(0, spare));
    return left + half;
}

StripScroll stripScroll(int stripLeft, int stripWidth, int viewportWidth) {
    if (stripLeft >= 0 && stripLeft + stripWidth <= viewportWidth)
        return {stripLeft, stripLeft + stripWidth, 0}; // in sight as it is
    // Scrolled: from the strip's left edge at the viewport's (or where it is, if right of it) to
    // its right edge at the viewport's (or where it is, if left of it).
    const int high = std::max(stripLeft, 0);
    const int low = std::min(stripLeft, viewportWidth - stripWidth);
    // A strip 800 wide at -100 in a viewport of 500 gives high 0 and low -300: it lies at 0 in
    // content 800 wide, scrolled by 100, and so still appears at -100.
    return {high, viewportWidth + high - low, high - stripLeft};
}

Size keyboardStripSize(const Keymap& keymap, double keySize, double inset) {
    return drawnStripSize(keymap, keySize, inset, false);
}

Size drawnStripSize(const Keymap& keymap, double keySize, double inset, bool addButtons, double rowWidth) {
    std::array<std::optional<Size>, 3> contents;
    std::array<bool, 3> buttons{};
    for (Devices device : kAllDevices) {
        // stripLine turns the index back into a device through kAllDevices, so slotIndex has to
        // follow that order.
        const auto i = static_cast<std::size_t>(slotIndex(device));
        if (keymap.validSections()->contains(device)) {
            contents[i] = plateLayout(*keymap.deviceRows(device), keySize).size;
        } else if (addButtons) {
            contents[i] = CanvasScale(keySize).plusButtonSize();
            buttons[i] = true;
        }
    }
    const double room = stripRoom(keySize);
    // The room at both ends is taken off the row's width here because it is added to the strip's
    // size below.
    const StripLayout strip =
        stripLayout(contents, inset, slotGap(keySize), buttons, rowWidth > 0.0 ? rowWidth - 2 * room : 0.0);
    if (strip.places.empty()) return {};
    return {strip.size.width + 2 * room, strip.size.height + 2 * room};
}

// Relies on `extent` not shrinking as the key size grows. A key size at or below `smallest` comes
// back unchanged, and `smallest` is returned even when it does not fit, so the caller may still
// get a strip larger than the room.
double fittingKeySize(double keySize, double smallest, Size room, const std::function<Size(double)>& extent) {
    const auto fits = [&](double size) {
        const Size strip = extent(size);
        return strip.width <= room.width && strip.height <= room.height;
    };
    if (keySize <= smallest || fits(keySize)) return keySize;
    if (!fits(smallest)) return smallest;
    // The strip grows with the key size: the largest quarter step between the two that fits.
    int low = 0;                                                      // quarters above `smallest`: fits
    int high = static_cast<int>(std::ceil((keySize - smallest) * 4)); // at or above keySize: does not fit
    // `low` fits and `high` does not, throughout. From 40 to 50 the search starts with 0 and 40
    // quarters; ending with low at 27 gives 46.75.
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (fits(smallest + middle / 4.0)) low = middle;
        else high = middle;
    }
    return smallest + low / 4.0;
}

} // namespace kq
