#include "views/combos/ComboListModel.h"

#include <algorithm>

#include "model/actions/Combo.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "views/combos/core/ComboFacePlan.h"

namespace kq {

QString comboAccessibleName(const Combo& combo) {
    const auto& target = combo.toDetail();
    const QString sends = target && target->isCustomized_tap() && target->outputAndDisplay_tap()
                              ? QString::fromStdString(target->outputAndDisplay_tap()->display())
                              : QString::fromUtf8(kComboDropHere);
    return QStringLiteral("Combo %1, %2 keys").arg(sends).arg(combo.simultaneouses().size());
}

ComboListModel::ComboListModel(QObject* parent) : QAbstractListModel(parent) {}

int ComboListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(combos_.size());
}

std::shared_ptr<Combo> ComboListModel::combo(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.row() >= rowCount()) return nullptr;
    return combos_[static_cast<std::size_t>(index.row())];
}

int ComboListModel::rowOf(const std::shared_ptr<Combo>& combo) const {
    const auto found = std::ranges::find(combos_, combo);
    return found == combos_.end() ? -1 : static_cast<int>(found - combos_.begin());
}

QVariant ComboListModel::data(const QModelIndex& index, int role) const {
    const auto row = combo(index);
    if (!row) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return comboAccessibleName(*row);
    case KeyCountRole: return static_cast<qulonglong>(row->simultaneouses().size());
    default: return {};
    }
}

Qt::ItemFlags ComboListModel::flags(const QModelIndex& index) const {
    if (!combo(index)) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ComboListModel::setCombos(const ComboArray::Combos& combos) {
    if (combos == combos_) return;
    // Rows that are gone, from the bottom up.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (std::ranges::find(combos, combos_[std::size_t(row)]) != combos.end()) continue;
        beginRemoveRows({}, row, row);
        combos_.erase(combos_.begin() + row);
        endRemoveRows();
    }
    // Then place each wanted combo, top down: moved up from below, or inserted.
    for (std::size_t at = 0; at < combos.size(); ++at) {
        if (at < combos_.size() && combos_[at] == combos[at]) continue;
        const auto found = std::find(combos_.begin() + std::ptrdiff_t(at), combos_.end(), combos[at]);
        const int row = static_cast<int>(at);
        if (found != combos_.end()) {
            const int from = static_cast<int>(found - combos_.begin());
            beginMoveRows({}, from, from, {}, row);
            auto moving = *found;
            combos_.erase(found);
            combos_.insert(combos_.begin() + row, std::move(moving));
            endMoveRows();
        } else {
            beginInsertRows({}, row, row);
            combos_.insert(combos_.begin() + row, combos[at]);
            endInsertRows();
        }
    }
}

void ComboListModel::rowsTouched(const ModelWatcher::Batch& batch) {
    for (std::size_t row = 0; row < combos_.size(); ++row) {
        const Combo& combo = *combos_[row];
        bool touched = ModelWatcher::touches(batch, &combo);
        if (const auto& target = combo.toDetail(); !touched && target) {
            touched = ModelWatcher::touches(batch, target.get()) ||
                      (target->outputAndDisplay_tap() && ModelWatcher::touches(batch, target->outputAndDisplay_tap().get())) ||
                      (target->outputAndDisplay_hold() && ModelWatcher::touches(batch, target->outputAndDisplay_hold().get())) ||
                      (target->withModifier_tap() && ModelWatcher::touches(batch, target->withModifier_tap().get()));
        }
        if (touched) rowChanged(static_cast<int>(row));
    }
}

void ComboListModel::rowChanged(int row) {
    if (row < 0 || row >= rowCount()) return;
    emit dataChanged(index(row), index(row));
}

void ComboListModel::allRowsChanged() {
    if (combos_.empty()) return;
    emit dataChanged(index(0), index(rowCount() - 1));
}

} // namespace kq
