#pragma once

// The sidebar list: the configurations, then the collapsible "Sample" row with the sample groups.
// The selected configuration's row is its name field: typing renames it at once. Each
// configuration row offers "delete" in its context menu and takes macros dropped on it.

#include <QTreeView>

#include <optional>

#include "model/Uuid.h"

class QMenu;

namespace kq {

class ConfigurationListModel;

class ConfigurationListView : public QTreeView {
    Q_OBJECT
public:
    explicit ConfigurationListView(ConfigurationListModel& model, QWidget* parent = nullptr);

    ConfigurationListModel& listModel() const { return model_; }

    // Selects a configuration's row, or clears the selection for nothing, without telling
    // anyone (the caller already knows).
    void showSelection(const std::optional<Uuid>& id);
    // The row that shows the name field; invalid when none does.
    QModelIndex nameFieldRow() const { return nameRow_; }
    QWidget* nameField() const;

    // The context menu of a configuration's row (a new menu the caller owns).
    QMenu* contextMenuFor(const QModelIndex& index, QWidget* parent);

    QSize sizeHint() const override { return {200, 400}; }

signals:
    // The user chose a row: a configuration, a sample group, or nothing.
    void configurationChosen(const kq::Uuid& id);
    void sampleGroupChosen(int group);
    void nothingChosen();
    void deleteRequested(const kq::Uuid& id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void placeNameField(const QModelIndex& index);
    void showContextMenu(const QPoint& pos);

    ConfigurationListModel& model_;
    QPersistentModelIndex nameRow_;
    bool quiet_ = false;
    int removing_ = 0;
};

} // namespace kq
