/*
 * Turns the target palette tables into widgets: a self-painted surface of titled sections inside a
 * scroll area, or a searchable grid for the tab that holds all keys. A surface makes its cells on
 * a build, then computes cell and title rectangles for its current width; painting and hit-testing
 * read those stored rectangles. Cells and rectangles are matched by position alone, so the cell
 * loop and the layout must walk the table in the same order.
 */
#include "views/palettes/TargetPalettes.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <memory>

#include "views/palettes/CustomizeKeyView_to.h"
#include "views/palettes/PaletteFactories.h"
#include "views/palettes/SearchablePaletteGrid.h"
#include "views/palettes/core/TargetPaletteLayout.h"

namespace kq {

namespace {

PaletteCellGeometry placed(const PaletteCell& cell, double keySize, Point origin) {
    return paletteCellGeometry(cell.keyShape, cell.unitSize, keySize, origin);
}

// Rounded up, so a layout 300.2 points wide asks for 301 pixels and its last column is not cut
// off.
QSize sizeOf(const TargetPaletteGeometry& layout) {
    return {int(std::ceil(layout.size.width)), int(std::ceil(layout.size.height))};
}

const TargetPalette* sectionTable(ToTab tab) {
    switch (tab) {
    case ToTab::layerAndModifierKeys: return &layerAndModifierPalette();
    case ToTab::controls: return &targetControlPalette();
    case ToTab::symbols: return &symbolsPalette();
    case ToTab::mouse: return &targetMousePalette();
    case ToTab::qwertyKeyboard:
    case ToTab::all: return nullptr;
    }
    return nullptr;
}

} // namespace

// Only a reference to the table is kept, so the table must outlive the surface.
TargetPaletteSurface::TargetPaletteSurface(const TargetPalette& palette, QWidget* parent)
    : WidthFittedPaletteSurface(parent), palette_(palette) {
    // As high as its rows are at the width it is given.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Depends on the table alone, not on cells or width, so sizeHint() stays the same however the
    // surface is resized.
    natural_ = sizeOf(layoutTargetPalette(palette_, kPaletteKeySize));
    buildNow();
}

void TargetPaletteSurface::buildCells() {
    cells_.clear();
    // Section, row, entry: this order gives each cell the index that layOutCells() looks up in the
    // layout.
    for (const auto& section : palette_)
        for (const auto& row : section.rows)
            for (const auto& entry : row) cells_.push_back(CustomizeKeyView_to::make(entry));
    laidOutWidth_ = -1;
    layOutCells();
}

void TargetPaletteSurface::layOutCells() {
    // Until the surface is shown it has no width of its own yet: every row on one line.
    const int width = isVisible() ? this->width() : -1;
    const TargetPaletteGeometry layout =
        width < 0 ? layoutTargetPalette(palette_, kPaletteKeySize) : fitTargetPalette(palette_, width);
    laidOutWidth_ = width;
    geometries_.clear();
    // Stops at the shorter list, so neither index can run past its end.
    for (std::size_t i = 0; i < cells_.size() && i < layout.cells.size(); ++i)
        geometries_.push_back(placed(cells_[i], layout.keySize, layout.cells[i]));
    headers_.clear();
    for (const auto& header : layout.headers)
        headers_.emplace_back(header.rect.x, header.rect.y, header.rect.width, header.rect.height);
    const QSize content = sizeOf(layout);
    // The parent layout is told only when the content size really changed; a pass that ends at the
    // same size just repaints.
    if (content != content_) {
        content_ = content;
        updateGeometry();
    }
    update();
}

// Runs the fitting afresh and stores nothing, so a width that is merely being tried leaves the
// rectangles on show untouched.
int TargetPaletteSurface::heightForWidth(int width) const {
    return int(std::ceil(fitTargetPalette(palette_, width).size.height));
}

QSize TargetPaletteSurface::minimumSizeHint() const {
    // A key one and a half units wide at the least key size, one a line; the height is the
    // scroll area's business.
    return {int(std::ceil(kLeastPaletteKeySize * 1.5 + 2 * TargetPaletteGeometry::kMargin)), 0};
}

QRectF TargetPaletteSurface::headerRect(std::size_t section) const {
    return section < headers_.size() ? headers_[section] : QRectF();
}

std::optional<std::size_t> TargetPaletteSurface::cellAt(const QPointF& point) const {
    return cellHolding(geometries_, point);
}

void TargetPaletteSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The smaller count keeps the title lookup below inside palette_ and the rectangles inside
    // headers_.
    paintSectionTitles(painter, event->rect(), headers_, std::min(headers_.size(), palette_.size()),
                       [this](std::size_t s) { return QString::fromStdString(palette_[s].title); });
    paintCells(painter, event->rect());
}

SearchablePaletteGrid* makeAllKeysViewTo(const ViewContext& context, QWidget* parent) {
    auto* grid = new SearchablePaletteGrid(
        [](const QString& searchText) {
            // Each search gets its own key list, shared with the cell maker: it outlives this
            // call, and copies of the maker read the same list.
            auto keys = std::make_shared<std::vector<ToKeycode>>(filteredTargetKeys(searchText.toStdString()));
            return SearchablePaletteGrid::Content{
                keys->size(), [keys](std::size_t i) { return CustomizeKeyView_to::make(catalogueEntry((*keys)[i])); }};
        },
        parent);
    CustomizeKeyView_to::attach(*grid->grid(), context);
    grid->setObjectName(PaletteFactories::paletteName(ToTab::all));
    grid->setAccessibleName(PaletteFactories::paletteName(ToTab::all));
    return grid;
}

QWidget* makeTargetPalette(ToTab tab, const ViewContext& context, QWidget* parent) {
    if (tab == ToTab::all) return makeAllKeysViewTo(context, parent);
    const TargetPalette* table = sectionTable(tab);
    // Reached for the drawn keyboard, which has no section table; the caller must expect null.
    if (!table) return nullptr;
    auto* surface = new TargetPaletteSurface(*table);
    surface->setObjectName(QStringLiteral("surface"));
    CustomizeKeyView_to::attach(*surface, context);
    QScrollArea* area = makePaletteScrollArea(surface, parent);
    area->setObjectName(PaletteFactories::paletteName(tab));
    area->setAccessibleName(PaletteFactories::paletteName(tab));
    return area;
}

} // namespace kq
