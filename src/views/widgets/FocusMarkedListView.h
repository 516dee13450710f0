#pragma once

#include <QFocusEvent>
#include <QListView>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>

#include "views/widgets/SystemColors.h"

namespace kq {

// The focus mark of a list: a ring around its rows' viewport.
inline void paintListFocusMark(QAbstractScrollArea& list) {
    QPainter painter(list.viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accentColor(), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(list.viewport()->rect()).adjusted(1, 1, -1, -1), 5, 5);
}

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
        if (hasFocus()) paintListFocusMark(*this);
    }
};

// The same mark on a list widget: the platform style marks no focus on a list's frame.
class FocusMarkedListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* event) override {
        QListWidget::focusInEvent(event);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QListWidget::focusOutEvent(event);
        viewport()->update();
    }
    void paintEvent(QPaintEvent* event) override {
        QListWidget::paintEvent(event);
        if (hasFocus()) paintListFocusMark(*this);
    }
};

} // namespace kq
