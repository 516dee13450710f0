/*
 * Shows the built-in macro page as one surface whose layout depends on the width it is given.
 * buildCells lays the page out for the current width and turns each slot with a key into a cell,
 * its geometry and its key text; hit tests, key lookups and painting then read those results. A
 * resize to another width rebuilds them. The size methods work from the page's measures instead,
 * so they don't depend on what was built last.
 */
#include "views/macros/StoredMacroView_JP_hiragana.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

#include "model/actions/StoredMacros.h"
#include "views/macros/MacroKeyView.h"
#include "views/palettes/core/PaletteGeometry.h"
#include "viewstate/ViewContext.h"

namespace kq {

namespace {
QRectF toQt(const Rect& r) { return {r.x, r.y, r.width, r.height}; }
} // namespace

StoredMacroPageSurface::StoredMacroPageSurface(const ViewContext& context, QWidget* parent) : PaletteSurface(parent) {
    setObjectName(QStringLiteral("StoredMacroPage"));
    // As high as the page is at the width it is given.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    MacroKeyView::attach(*this, context);
    buildNow();
}

void StoredMacroPageSurface::buildCells() {
    // Kept so that resizeEvent can tell a new width from a mere change of height, which moves
    // nothing.
    laidOutWidth_ = width();
    layout_ = layoutStoredMacroPage(width());
    // The three lists are filled in step: one index means the same cell in all of them. Blanks are
    // skipped, so it is not an index into layout_.places.
    cells_.clear();
    geometries_.clear();
    keys_.clear();
    for (const StoredMacroSlot& slot : layout_.places) {
        if (slot.key.empty()) continue; // a blank: nothing drawn, nothing hit
        cells_.push_back(MacroKeyView::make(slot.table->find(slot.key)));
        geometries_.push_back(paletteCellGeometry(KeyShape::square, 1.0, kStoredMacroKeySize, slot.frame.origin()));
        keys_.push_back(QString::fromStdString(slot.key));
    }
    updateGeometry();
    update();
}

std::optional<std::size_t> StoredMacroPageSurface::cellAt(const QPointF& point) const {
    // A point on a blank or between cells lies in no rectangle and gives no index.
    for (std::size_t i = 0; i < geometries_.size(); ++i)
        if (toQt(geometries_[i].cell).contains(point)) return i;
    return std::nullopt;
}

std::optional<std::size_t> StoredMacroPageSurface::cellOf(const QString& key) const {
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return i;
    return std::nullopt;
}

QSize StoredMacroPageSurface::sizeHint() const {
    // Rounded up, since a width cut to whole pixels could be too narrow for the charts: 300.2
    // would give 301. The height is then asked for that same rounded width.
    const int width = int(std::ceil(storedMacroPageWidth()));
    return {width, heightForWidth(width)};
}

QSize StoredMacroPageSurface::minimumSizeHint() const {
    // One slot a line; the height is the scroll area's business.
    return {int(std::ceil(storedMacroPageLeastWidth())), 0};
}

int StoredMacroPageSurface::heightForWidth(int width) const {
    // Lays out afresh for the width asked about and leaves layout_ alone, as Qt may ask about
    // widths the page never gets.
    return int(std::ceil(layoutStoredMacroPage(width).content.height));
}

void StoredMacroPageSurface::resizeEvent(QResizeEvent* event) {
    PaletteSurface::resizeEvent(event);
    // The charts are centred in the page: a new width moves them.
    if (width() != laidOutWidth_) rebuild();
}

void StoredMacroPageSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(toQt(layout_.japaneseHeader), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Japanese"));
    painter.drawText(toQt(layout_.symbolsHeader), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Symbols"));
    paintCells(painter, event->rect());
}

QWidget* makeStoredMacroPage(const ViewContext& context, QWidget* parent) {
    auto* surface = new StoredMacroPageSurface(context);
    QScrollArea* area = makePaletteScrollArea(surface, parent);
    area->setObjectName(QStringLiteral("StoredMacroView_JP_hiragana"));
    return area;
}

} // namespace kq
