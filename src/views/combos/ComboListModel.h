#pragma once

// The rows of the combo list as an item model: one row per shown combo, in the order the list
// shows them. The list hands it each new sequence; the model reports only what changed (rows
// inserted, removed or moved), and an edit of a combo reports only that combo's row.

#include <QAbstractListModel>

#include <memory>

#include "app/support/ModelWatcher.h"
#include "model/actions/ComboCollection.h"

namespace kq {

class Combo;

class ComboListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The number of keys the combo presses together.
    static constexpr int KeyCountRole = Qt::UserRole + 1;

    explicit ComboListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const ComboArray::Combos& combos() const { return combos_; }
    std::shared_ptr<Combo> combo(const QModelIndex& index) const;
    // The row of a combo; -1 when it is not shown.
    int rowOf(const std::shared_ptr<Combo>& combo) const;

    // Brings the rows to `combos` by removals, moves and insertions, never by a reset.
    void setCombos(const ComboArray::Combos& combos);
    // Reports the rows whose combo (its keys, its target or the target's outputs) the batch names.
    void rowsTouched(const ModelWatcher::Batch& batch);
    // Reports one row, or every row (a change of the layer or the selection's colour).
    void rowChanged(int row);
    void allRowsChanged();

private:
    ComboArray::Combos combos_;
};

// The text a screen reader reads for a combo: what it sends and how many keys it presses.
QString comboAccessibleName(const Combo& combo);

} // namespace kq
