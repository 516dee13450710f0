/*
 * Turns a builder's output into cells that can be placed, hit and painted. A build moves the cells
 * to cells_ and keeps the layout tree and key geometry in built_, so a new width needs only
 * layOutKeys and the cells with their items stay. Cells are ordered by key-table index and
 * layout_.keys by placement; placedIndex_ leads from the first to the second.
 */
#include "views/palettes/DrawnKeyboardSurface.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace kq {

// Assistive technology sees every key as a named button through the palette surfaces' own
// accessibility, which asks cellAt() and so follows the keytop outlines too.
DrawnKeyboardSurface::DrawnKeyboardSurface(QWidget* parent) : PaletteSurface(parent) {}

void DrawnKeyboardSurface::setBuilder(Builder builder) {
    builder_ = std::move(builder);
    buildNow();
}

void DrawnKeyboardSurface::setFitWidth(double width) {
    if (width == fitWidth_) return;
    fitWidth_ = width;
    layOutKeys();
}

void DrawnKeyboardSurface::buildCells() {
    built_ = builder_ ? builder_() : Built{};
    cells_ = std::move(built_.cells);
    // A moved-from vector may hold anything valid, so clearing it makes it surely empty.
    built_.cells.clear();
    layOutKeys();
}

void DrawnKeyboardSurface::layOutKeys() {
    const QSize before = sizeHint();
    layout_ = builder_ ? layOutToFit(built_.root, built_.keys, built_.keySize, fitWidth_) : DrawnLayout{};
    // The number of placed keys marks a cell without a place: with 60 placed keys such a cell
    // keeps 60, and cellGeometry returns an empty geometry for it. A key placed twice keeps its
    // first place.
    placedIndex_.assign(cells_.size(), layout_.keys.size());
    for (std::size_t i = 0; i < layout_.keys.size(); ++i) {
        const std::size_t key = layout_.keys[i].key;
        if (key < placedIndex_.size() && placedIndex_[key] == layout_.keys.size()) placedIndex_[key] = i;
    }
    // The parent layout is told only of a changed size, but keys may move within an equal size, so
    // the repaint is unconditional.
    if (sizeHint() != before) updateGeometry();
    update();
}

PaletteCellGeometry DrawnKeyboardSurface::cellGeometry(std::size_t index) const {
    if (index >= placedIndex_.size() || placedIndex_[index] >= layout_.keys.size()) return {};
    const PlacedKey& placed = layout_.keys[placedIndex_[index]];
    const PaletteCell& c = cells_[index];
    return paletteCellGeometry(c.keyShape, c.unitSize, layout_.keySize, placed.cell.origin());
}

std::optional<std::size_t> DrawnKeyboardSurface::cellAt(const QPointF& point) const {
    const auto key = layout_.hit({point.x(), point.y()});
    // The hit is a key-table index and so a cell index as well; a key without a cell counts as a
    // miss.
    if (key && *key < cells_.size()) return key;
    return std::nullopt;
}

QRectF DrawnKeyboardSurface::keytopRect(std::size_t index) const {
    const Rect keytop = cellGeometry(index).keytop;
    return {keytop.x, keytop.y, keytop.width, keytop.height};
}

QSize DrawnKeyboardSurface::sizeHint() const {
    // Whole pixels within the width to fit: a fitted keyboard never asks for a pixel more.
    const double width = std::min(std::ceil(layout_.size.width - 1e-6), std::floor(fitWidth_));
    return {int(width), int(std::ceil(layout_.size.height))};
}

void DrawnKeyboardSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintCells(painter, event->rect());
}

} // namespace kq
