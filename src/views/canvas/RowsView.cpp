#include "views/canvas/RowsView.h"
#include "views/canvas/DrawnKeySize.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <cmath>
#include <set>

#include "model/document/Configuration.h"
#include "model/document/Rows.h"
#include "runtime/Animations.h"
#include "views/canvas/CellMotion.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/core/LayoutEditing.h"

namespace kq {

KeyCellFactory standardKeyCellFactory() {
    return [](const ViewContext& context, std::shared_ptr<KeyboardKey> key, bool isArrow,
              std::function<void()> deleteAction, QWidget* parent) -> QWidget* {
        return new KeyboardKeyView(context, std::move(key), isArrow, std::move(deleteAction), parent);
    };
}

namespace {

QRect toPixels(const Rect& r) {
    const int left = static_cast<int>(std::lround(r.x));
    const int top = static_cast<int>(std::lround(r.y));
    const int right = static_cast<int>(std::lround(r.right()));
    const int bottom = static_cast<int>(std::lround(r.bottom()));
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

RowsView::RowsView(const ViewContext& context, std::shared_ptr<Rows> rows, QWidget* parent, KeyCellFactory cells)
    : QWidget(parent), context_(context), rows_(std::move(rows)), factory_(std::move(cells)) {
    relayout();
}

QWidget* RowsView::cellOf(const KeyboardKey* key) const {
    const auto found = cells_.find(key);
    return found == cells_.end() ? nullptr : found->second;
}

void RowsView::relayout() {
    const double keySize = drawnKeySize(this, *context_.viewModel.configuration());
    // Keys that change width or place, and keys added, move there; not when the key size changes.
    const bool animate = Animations::enabled() && isVisible() && keySize == layoutKeySize_ && !cells_.empty();
    const bool keySizeChanged = keySize != layoutKeySize_;
    layoutKeySize_ = keySize;
    std::vector<CellMove> moves;
    layout_ = kq::rowsLayout(*rows_, keySize);
    std::set<const KeyboardKey*> drawn;
    for (const CellPlace& place : layout_.cells) {
        const KeyboardKey* key = place.key.get();
        drawn.insert(key);
        QWidget*& cell = cells_[key];
        const bool made = !cell;
        if (!cell) {
            std::function<void()> deleteAction;
            if (!place.isArrowKey) {
                // The action names the key by id, not by the position the cell had when it was made.
                deleteAction = [this, id = place.key->id()] { deleteKey(id); };
            }
            cell = factory_(context_, place.key, place.isArrowKey, std::move(deleteAction), this);
            cell->show();
        }
        // The cell's own size follows its key on its own notice, which may come after this one; a
        // key size the pane fitted comes with no notice at all.
        if (animate || keySizeChanged)
            if (auto* key = qobject_cast<KeyboardKeyView*>(cell)) key->refresh();
        if (animate) {
            moves.push_back(
                {cell, made ? QRect() : cell->geometry(), QRect(toPixels(place.cell).topLeft(), cell->size())});
        }
        cell->move(toPixels(place.cell).topLeft());
    }
    // Cells of keys that left the block go after the current event: one of them may be running
    // the handler that removed its key.
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (drawn.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->hide();
        it->second->deleteLater();
        it = cells_.erase(it);
    }
    // Each cell rounds its own size up from a place rounded to the nearest pixel: at a fitted key
    // size of half pixels a cell can end a pixel past the layout's edge, so the block holds it.
    QSize size(static_cast<int>(std::ceil(layout_.size.width)), static_cast<int>(std::ceil(layout_.size.height)));
    for (const CellPlace& place : layout_.cells) {
        const QWidget* cell = cells_[place.key.get()];
        const QPoint end = toPixels(place.cell).topLeft() + QPoint(cell->width(), cell->height());
        size = size.expandedTo(QSize(end.x(), end.y()));
    }
    setFixedSize(size);
    updateGeometry();
    if (animate) CellMotion::start(this, moves);
}

QSize RowsView::sizeHint() const {
    return QSize(static_cast<int>(std::ceil(layout_.size.width)), static_cast<int>(std::ceil(layout_.size.height)));
}

void RowsView::deleteKey(const Uuid& keyID) {
    kq::deleteKey(*rows_, keyID, *context_.viewModel.configuration()->selections());
}

QMenu* RowsView::buildContextMenu(QPoint pos, QWidget* parent) {
    if (!layout_.arrowCluster || !toPixels(*layout_.arrowCluster).contains(pos)) return nullptr;
    auto* menu = new QMenu(parent);
    const QString text = QString::fromUtf8(kArrowClusterMenuItem.data(), qsizetype(kArrowClusterMenuItem.size()));
    menu->addAction(text, this, [rows = rows_] { disableArrowKeys(*rows); });
    return menu;
}

void RowsView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildContextMenu(event->pos(), this);
    if (!menu) {
        event->ignore();
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace kq
