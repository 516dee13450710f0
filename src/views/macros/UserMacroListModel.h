#pragma once

// The rows of the user macro list as an item model: one row per shown macro, its name as the
// row's text. Rows can be moved (a drag within the list) when the list allows it; the move is
// handed to the list, which writes the stored order.

#include <functional>
#include <set>

#include "views/widgets/ObjectListModel.h"

namespace kq {

class Macro;

class UserMacroListModel : public ObjectListModel<Macro> {
    Q_OBJECT
public:
    explicit UserMacroListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

    // Whether rows may be dragged, and what a move does (offsets moved, destination offset).
    void setReorder(std::function<void(const std::set<std::size_t>&, std::size_t)> move);
    bool reorders() const { return static_cast<bool>(move_); }

    std::shared_ptr<Macro> macro(const QModelIndex& index) const { return object(index); }

private:
    std::function<void(const std::set<std::size_t>&, std::size_t)> move_;
};

} // namespace kq
