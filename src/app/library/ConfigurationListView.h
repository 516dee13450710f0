#pragma once

// The sidebar list: the configurations, then the collapsible "Sample" row with the sample groups.
// A configuration is renamed in its row: F2, Return on the chosen row, a double-click or the row's
// "Rename" open a name field there (InlineRename), where typing renames it at once (one step of
// undo, "Rename"); Return ends it, Escape ends it with the name it had, and Tab leaves it like any
// other field. Each configuration row offers "Rename" and "delete" in its context menu (also on
// the name field, in place of the field's edit menu) and takes macros dropped on it. From the
// keyboard the list is one Tab stop: the arrows choose a row and keep the focus in the list (whose
// current row is marked when it is not the chosen one), Space and Return choose the current row,
// Delete deletes its configuration and the menu key opens its menu.

#include <QTreeView>

#include <functional>
#include <optional>

#include "model/Uuid.h"

class QMenu;
class QMimeData;

namespace kq {

class ConfigurationListModel;
class InlineRename;

class ConfigurationListView : public QTreeView {
    Q_OBJECT
public:
    explicit ConfigurationListView(ConfigurationListModel& model, QWidget* parent = nullptr);

    ConfigurationListModel& listModel() const { return model_; }

    // Selects a configuration's row, or clears the selection for nothing, without telling
    // anyone (the caller already knows).
    void showSelection(const std::optional<Uuid>& id);
    // Makes a configuration's row the current one (the row the keys go on from, marked while
    // the list has the focus) and scrolls it into sight; the selection stays as it is.
    void showCurrent(const Uuid& id);
    // Chooses the configuration's row and opens its name field.
    void startRename(const QModelIndex& index);
    // The row that shows the name field; invalid when none does.
    QModelIndex nameFieldRow() const;
    QWidget* nameField() const;

    // The context menu of a configuration's row (a new menu the caller owns).
    QMenu* contextMenuFor(const QModelIndex& index, QWidget* parent);

    // Handles a drop on a configuration's row of this list; true when it was taken.
    using DropHandler = std::function<bool(const QMimeData* data, const Uuid& target)>;
    void setDropHandler(DropHandler handler) { dropHandler_ = std::move(handler); }

    QSize sizeHint() const override { return {200, 400}; }
    using QTreeView::edit;

signals:
    // The user chose a row: a configuration, a sample group, or nothing.
    void configurationChosen(const kq::Uuid& id);
    void sampleGroupChosen(int group);
    void nothingChosen();
    void deleteRequested(const kq::Uuid& id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void dropEvent(QDropEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void showContextMenu(const QModelIndex& index, const QPoint& globalPos);

    ConfigurationListModel& model_;
    DropHandler dropHandler_;
    InlineRename* rename_;
    // The configuration whose row stays put while its name is typed.
    std::optional<Uuid> held_;
    // The row the last press landed on: a double-click renames it even when a rename that the
    // press ended moved the rows under the pointer.
    QPersistentModelIndex pressedRow_;
    bool quiet_ = false;
    bool keyMoving_ = false;
    bool focusingIn_ = false;
    int removing_ = 0;
};

} // namespace kq
