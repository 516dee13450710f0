/*
 * Builds the arrow cluster once, in its constructor: four key cells, owned by this widget as their
 * parent, set in a row whose middle item is a column of two. Nothing here runs later; the nested
 * layouts keep the cells in place.
 */
#include "views/canvas/ArrowsView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "views/canvas/KeyboardKeyView.h"

namespace kq {

ArrowsView::ArrowsView(const ViewContext& context, std::shared_ptr<KeyboardKey> left,
                       std::shared_ptr<KeyboardKey> right, std::shared_ptr<KeyboardKey> up,
                       std::shared_ptr<KeyboardKey> down, QWidget* parent)
    : QWidget(parent) {
    left_ = new KeyboardKeyView(context, std::move(left), true, {}, this);
    right_ = new KeyboardKeyView(context, std::move(right), true, {}, this);
    up_ = new KeyboardKeyView(context, std::move(up), true, {}, this);
    down_ = new KeyboardKeyView(context, std::move(down), true, {}, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The widget takes the size its cells ask for and cannot be stretched, so no gap opens between
    // them when the parent has more room.
    row->setSizeConstraint(QLayout::SetFixedSize);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(up_, 0, Qt::AlignHCenter);
    column->addWidget(down_, 0, Qt::AlignHCenter);
    row->addWidget(left_, 0, Qt::AlignBottom);
    row->addLayout(column);
    row->addWidget(right_, 0, Qt::AlignBottom);
}

} // namespace kq
