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

// A list that draws its own focus mark around the rows, also while it has no rows: its
// delegates paint rows as cards, so the style's mark on the current row alone is not enough, and
// the platform style marks no focus on a list's frame.
template <class List>
class FocusMarked : public List {
public:
    using List::List;

protected:
    void focusInEvent(QFocusEvent* event) override {
        List::focusInEvent(event);
        this->viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        List::focusOutEvent(event);
        this->viewport()->update();
    }
    void paintEvent(QPaintEvent* event) override {
        List::paintEvent(event);
        if (this->hasFocus()) paintListFocusMark(*this);
    }
};

using FocusMarkedListView = FocusMarked<QListView>;
using FocusMarkedListWidget = FocusMarked<QListWidget>;

} // namespace kq
