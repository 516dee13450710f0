#pragma once

#include <QFocusEvent>
#include <QListView>
#include <QPaintEvent>
#include <QPainter>

#include "views/widgets/SystemColors.h"

namespace kq {

// A list view that draws its own focus mark around the rows, also while it has no rows: its
// delegates paint rows as cards, so the style's mark on the current row alone is not enough.
class FocusMarkedListView : public QListView {
public:
    using QListView::QListView;

protected:
    void focusInEvent(QFocusEvent* event) override {
        QListView::focusInEvent(event);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QListView::focusOutEvent(event);
        viewport()->update();
    }
    void paintEvent(QPaintEvent* event) override {
        QListView::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(accentColor(), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
};

} // namespace kq
