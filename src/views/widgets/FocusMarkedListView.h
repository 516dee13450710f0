#pragma once

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <functional>

#include "platform/AccessibleFocus.h"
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

// The mark of a list's current row while it is not the selected one (the keys move from there):
// a thin ring around the row.
inline void paintCurrentRowMark(QWidget& viewport, const QRect& row) {
    if (row.isEmpty()) return;
    QPainter painter(&viewport);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accentColor(), 1.5, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(row).adjusted(2.5, 1.5, -2.5, -1.5), 5, 5);
}

// A list that draws its own focus mark around the rows, also while it has no rows: its
// delegates paint rows as cards, so the style's mark on the current row alone is not enough, and
// the platform style marks no focus on a list's frame. A current row that is not selected is
// marked as well, so the arrow keys never start from a row the user cannot see.
//
// The keys of a list of the editor: the arrows, Home/End and Page Up/Down move and select, Space
// and Return select the current row, Delete (or Backspace) asks to delete it and the menu key
// asks for its menu. A list that renames its rows asks for a rename by F2, by Return on the
// selected row and by a double-click on a row.
template <class List>
class FocusMarked : public List {
public:
    using List::List;

    std::function<void(const QModelIndex&)> deleteRequested;
    // The menu of a row, opened at a point on the screen.
    std::function<void(const QModelIndex&, QPoint)> menuRequested;
    // A rename of the row (none unless set).
    std::function<void(const QModelIndex&)> renameRequested;

protected:
    void focusInEvent(QFocusEvent* event) override {
        // A row the list picks as it takes the keyboard is heard once, below, not here too.
        focusingIn_ = true;
        List::focusInEvent(event);
        focusingIn_ = false;
        this->viewport()->update();
        // Screen readers hear the row the keys go on from, after the list.
        announceCurrentRowSoon(this);
    }
    // Qt's list announces a new current row as focused even while the list lacks the keyboard (a
    // row added or brought back by a button elsewhere): only a list that has it does.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        if (this->hasFocus() && !focusingIn_) List::currentChanged(current, previous);
        else QAbstractItemView::currentChanged(current, previous);
    }
    void focusOutEvent(QFocusEvent* event) override {
        List::focusOutEvent(event);
        this->viewport()->update();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const QModelIndex current = this->currentIndex();
        if (event->modifiers() == Qt::NoModifier && current.isValid()) {
            switch (event->key()) {
            case Qt::Key_Delete:
            case Qt::Key_Backspace:
                if (!deleteRequested) break;
                deleteRequested(current);
                event->accept();
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (this->selectionModel()->isSelected(current)) {
                    if (!renameRequested || event->isAutoRepeat()) break;
                    renameRequested(current);
                    event->accept();
                    return;
                }
                this->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
                event->accept();
                return;
            case Qt::Key_F2:
                if (!renameRequested) break;
                if (!this->selectionModel()->isSelected(current))
                    this->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
                renameRequested(current);
                event->accept();
                return;
            default: break;
            }
        }
        List::keyPressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        List::mouseDoubleClickEvent(event);
        const QModelIndex index = this->indexAt(event->position().toPoint());
        if (!renameRequested || event->button() != Qt::LeftButton || !index.isValid()) return;
        renameRequested(index);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        const QModelIndex current = this->currentIndex();
        if (event->reason() != QContextMenuEvent::Keyboard || !menuRequested || !current.isValid())
            return List::contextMenuEvent(event);
        menuRequested(current, this->viewport()->mapToGlobal(this->visualRect(current).center()));
        event->accept();
    }
    void paintEvent(QPaintEvent* event) override {
        List::paintEvent(event);
        if (!this->hasFocus()) return;
        paintListFocusMark(*this);
        const QModelIndex current = this->currentIndex();
        if (current.isValid() && !this->selectionModel()->isSelected(current))
            paintCurrentRowMark(*this->viewport(), this->visualRect(current));
    }

private:
    bool focusingIn_ = false;
};

using FocusMarkedListView = FocusMarked<QListView>;
using FocusMarkedListWidget = FocusMarked<QListWidget>;

} // namespace kq
