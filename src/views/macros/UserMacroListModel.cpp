#include "views/macros/UserMacroListModel.h"

#include "model/actions/Macro.h"

namespace kq {

UserMacroListModel::UserMacroListModel(QObject* parent) : ObjectListModel<Macro>(parent) {}

QVariant UserMacroListModel::data(const QModelIndex& index, int role) const {
    const auto row = macro(index);
    if (!row) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole: return QString::fromStdString(row->name());
    default: return {};
    }
}

Qt::ItemFlags UserMacroListModel::flags(const QModelIndex& index) const {
    // Between rows is a drop place while rows may move; a row itself never takes a drop.
    if (!index.isValid()) return move_ ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = ObjectListModel<Macro>::flags(index);
    if (flags != Qt::NoItemFlags && move_) flags |= Qt::ItemIsDragEnabled;
    return flags;
}

bool UserMacroListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                  const QModelIndex& destinationParent, int destinationChild) {
    if (!move_ || sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
        sourceRow + count > rowCount() || destinationChild < 0 || destinationChild > rowCount())
        return false;
    std::set<std::size_t> offsets;
    for (int row = sourceRow; row < sourceRow + count; ++row) offsets.insert(std::size_t(row));
    // The list writes the stored order and hands the new rows back, which reports the move.
    move_(offsets, std::size_t(destinationChild));
    return true;
}

void UserMacroListModel::setReorder(std::function<void(const std::set<std::size_t>&, std::size_t)> move) {
    move_ = std::move(move);
}

} // namespace kq
