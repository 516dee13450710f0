#pragma once

// The rows of the combo list as an item model: one row per shown combo, in the order the list
// shows them. The list hands it each new sequence; the model reports only what changed (rows
// inserted, removed or moved), and an edit of a combo reports only that combo's row.


#include <functional>
#include <memory>

#include "model/actions/ComboCollection.h"
#include "model/document/Keymap.h"
#include "views/widgets/ObjectListModel.h"
#include "viewstate/ModelWatcher.h"

namespace kq {

class Combo;

class ComboListModel : public ObjectListModel<Combo> {
    Q_OBJECT
public:
    // The number of keys the combo presses together.
    static constexpr int KeyCountRole = Qt::UserRole + 1;

    explicit ComboListModel(QObject* parent = nullptr);

    // The keys a combo's entries name (the keymap's enabled keys), for the rows' spoken names.
    void setKeys(std::function<Keymap::Keys()> keys) { keys_ = std::move(keys); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    std::shared_ptr<Combo> combo(const QModelIndex& index) const { return object(index); }
    void setCombos(const ComboArray::Combos& combos) { setObjects(combos); }
    // Reports the rows whose combo (its keys, its target or the target's outputs) the batch names.
    void rowsTouched(const ModelWatcher::Batch& batch);

private:
    std::function<Keymap::Keys()> keys_;
};

// The text a screen reader reads for a combo: how many keys it presses and which, by their spoken
// names among `keys`, and what it sends ("Combo of 2 keys, J and K, sends Escape").
QString comboAccessibleName(const Combo& combo, const Keymap::Keys& keys);

} // namespace kq
