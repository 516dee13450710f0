#pragma once

// The keys of one block of a device: one key cell per key at its place (row k begins k row bands
// down), the arrow cluster after the last key of its row, and the cluster's menu "disable arrow
// Keys". Cells are made by a cell factory and kept while their key stays in the block, so a
// change of key size or of a row only moves them.

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

#include "views/canvas/core/CanvasGeometry.h"
#include "viewstate/ViewContext.h"

class QMenu;

namespace kq {

class Rows;

// Makes the cell of one key: (context, key, isArrowKeys, deleteAction, parent).
using KeyCellFactory =
    std::function<QWidget*(const ViewContext&, std::shared_ptr<KeyboardKey>, bool, std::function<void()>, QWidget*)>;
// The cell the canvas uses.
KeyCellFactory standardKeyCellFactory();

class RowsView : public QWidget {
    Q_OBJECT
public:
    RowsView(const ViewContext& context, std::shared_ptr<Rows> rows, QWidget* parent = nullptr,
             KeyCellFactory cells = standardKeyCellFactory());

    const std::shared_ptr<Rows>& rows() const { return rows_; }
    const RowsLayout& rowsLayout() const { return layout_; }
    // The cell of a key, if it is drawn.
    QWidget* cellOf(const KeyboardKey* key) const;
    int cellCount() const { return static_cast<int>(cells_.size()); }

    // Re-reads the block: moves, makes and drops cells, and resizes.
    void relayout();

    // The delete action of a key's cell: acts on the key's id when it runs.
    void deleteKey(const Uuid& keyID);
    // The arrow cluster's menu (its single item), or nothing off the cluster.
    QMenu* buildContextMenu(QPoint pos, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ViewContext context_;
    std::shared_ptr<Rows> rows_;
    KeyCellFactory factory_;
    RowsLayout layout_;
    double layoutKeySize_ = 0.0; // the key size of the last layout
    std::map<const KeyboardKey*, QWidget*> cells_;
};

} // namespace kq
