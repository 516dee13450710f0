#include "views/palettes/TargetPalettes.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

#include "model/actions/CustomizeKey.h"
#include "views/palettes/CustomizeKeyView_to.h"
#include "views/palettes/core/TargetKeyCell.h"
#include "views/palettes/core/TargetPaletteLayout.h"

namespace kq {

namespace {

QSize ceilSize(const Size& size) { return {int(std::ceil(size.width)), int(std::ceil(size.height))}; }

std::vector<SurfaceHeader> headersOf(const TargetPaletteGeometry& geometry) {
    std::vector<SurfaceHeader> headers;
    for (const auto& header : geometry.headers)
        headers.push_back({QString::fromStdString(header.title),
                           QRectF(header.rect.x, header.rect.y, header.rect.width, header.rect.height)});
    return headers;
}

void configureScroll(QScrollArea& scroll) {
    scroll.setFrameShape(QFrame::NoFrame);
    scroll.setWidgetResizable(false);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll.viewport()->setAutoFillBackground(false);
}

} // namespace

TargetPaletteView::TargetPaletteView(const ViewContext& context, const TargetPalette& palette, QWidget* parent)
    : QScrollArea(parent), surface_(new TargetKeySurface(context)) {
    configureScroll(*this);
    const TargetPaletteGeometry geometry = layoutTargetPalette(palette, kTargetPaletteKeySize);
    std::vector<CustomizeKeyView_to> cells;
    std::size_t next = 0;
    // New items every time the palette is made; each cell and its payload share one.
    for (const auto& section : palette)
        for (const auto& row : section.rows)
            for (const auto& entry : row) {
                auto cell = CustomizeKeyView_to::make(makeTargetKeyItem(entry), kTargetPaletteKeySize);
                cell.origin = QPointF(geometry.cells[next].x, geometry.cells[next].y);
                cells.push_back(std::move(cell));
                ++next;
            }
    const QSize size = ceilSize(geometry.size);
    surface_->setContent(headersOf(geometry), std::move(cells), size);
    surface_->resize(size);
    setWidget(surface_);
}

LayerAndModifierKeys_to::LayerAndModifierKeys_to(const ViewContext& context, QWidget* parent)
    : TargetPaletteView(context, layerAndModifierPalette(), parent) {
    setObjectName(QStringLiteral("LayerAndModifierKeys_to"));
    setAccessibleName(QStringLiteral("Layer and Modifiers"));
}

ControlKeysTab_to::ControlKeysTab_to(const ViewContext& context, QWidget* parent)
    : TargetPaletteView(context, targetControlPalette(), parent) {
    setObjectName(QStringLiteral("ControlKeysTab_to"));
    setAccessibleName(QStringLiteral("Contorols"));
}

MouseKeysTab_to::MouseKeysTab_to(const ViewContext& context, QWidget* parent)
    : TargetPaletteView(context, targetMousePalette(), parent) {
    setObjectName(QStringLiteral("MouseKeysTab_to"));
    setAccessibleName(QStringLiteral("Mouse"));
}

SymbolsTab_to::SymbolsTab_to(const ViewContext& context, QWidget* parent)
    : TargetPaletteView(context, symbolsPalette(), parent) {
    setObjectName(QStringLiteral("SymbolsTab_to"));
    setAccessibleName(QStringLiteral("Symbols"));
}

// --- all keys ----------------------------------------------------------------------------------

AllKeysView_To::AllKeysView_To(const ViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), search_(new QLineEdit), scroll_(new QScrollArea),
      surface_(new TargetKeySurface(context)) {
    setObjectName(QStringLiteral("AllKeysView_To"));
    search_->setPlaceholderText(QStringLiteral("Search in All Keys"));
    search_->setFixedWidth(200);
    search_->setClearButtonEnabled(true);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(TargetPaletteGeometry::kMargin, 6, TargetPaletteGeometry::kMargin, 6);
    searchRow->addWidget(search_);
    searchRow->addStretch(1);

    configureScroll(*scroll_);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setWidget(surface_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(searchRow);
    layout->addWidget(scroll_, 1);

    connect(search_, &QLineEdit::textChanged, this, [this] {
        columns_ = 0; // the keys changed: lay out again whatever the width
        relayout();
    });
    relayout();
}

void AllKeysView_To::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = scroll_->viewport()->width();
    if (int(targetGridColumns(width, kTargetPaletteKeySize)) != columns_ || surface_->width() != width) relayout();
}

void AllKeysView_To::relayout() {
    const double width = std::max(scroll_->viewport()->width(), int(kTargetPaletteKeySize));
    const std::vector<ToKeycode> keys = filteredTargetKeys(search_->text().toStdString());
    const TargetPaletteGeometry geometry = layoutTargetGrid(keys.size(), width, kTargetPaletteKeySize);
    std::vector<CustomizeKeyView_to> cells;
    cells.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto cell = CustomizeKeyView_to::make(makeTargetKeyItem(catalogueEntry(keys[i])), kTargetPaletteKeySize);
        cell.origin = QPointF(geometry.cells[i].x, geometry.cells[i].y);
        cells.push_back(std::move(cell));
    }
    columns_ = int(targetGridColumns(width, kTargetPaletteKeySize));
    const QSize size = ceilSize(geometry.size);
    surface_->setContent({}, std::move(cells), size);
    surface_->resize(size);
}

QWidget* makeTargetPalette(ToTab tab, const ViewContext& context, QWidget* parent) {
    switch (tab) {
    case ToTab::qwertyKeyboard: return nullptr;
    case ToTab::layerAndModifierKeys: return new LayerAndModifierKeys_to(context, parent);
    case ToTab::controls: return new ControlKeysTab_to(context, parent);
    case ToTab::symbols: return new SymbolsTab_to(context, parent);
    case ToTab::mouse: return new MouseKeysTab_to(context, parent);
    case ToTab::all: return new AllKeysView_To(context, parent);
    }
    return nullptr;
}

} // namespace kq
