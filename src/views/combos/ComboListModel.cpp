/*
 * Gives the combo list its row data and the sentence a screen reader speaks for each row. The list
 * view supplies the combos and a function that returns the current keys; text is built from both
 * whenever a view asks, so nothing spoken is cached here. After an edit the view sets the new
 * sequence first, then passes the change batch on, so that row numbers match what is shown.
 */
#include "views/combos/ComboListModel.h"

#include <algorithm>

#include "model/actions/Combo.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "views/combos/core/ComboFacePlan.h"

namespace kq {

QString comboAccessibleName(const Combo& combo, const Keymap::Keys& keys) {
    QStringList names;
    for (const CustomUUID& entry : combo.simultaneouses()) {
        // A null key is skipped. An entry without a matching key, or whose key has no detail,
        // still adds a name, so the names spoken always match the count.
        const auto found = std::ranges::find_if(keys, [&](const auto& key) { return key && key->hasID(entry.id); });
        names << (found != keys.end() && (*found)->fromDetail()
                      ? QString::fromStdString((*found)->fromDetail()->spokenName())
                      : QStringLiteral("a key not found"));
    }
    // As a person lists them: "J", "J and K", "J, K and L".
    QString pressed = names.isEmpty() ? QStringLiteral("no keys") : names.takeLast();
    if (!names.isEmpty()) pressed = names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + pressed;
    const qsizetype count = combo.simultaneouses().size();
    if (count > 0)
        pressed = (count == 1 ? QStringLiteral("1 key, ") : QStringLiteral("%1 keys, ").arg(count)) + pressed;
    const auto& target = combo.toDetail();
    // The face's "drop here" is a hint to the eye; by ear the row says it sends nothing yet.
    const QString sends =
        target && target->isCustomized_tap() && target->outputAndDisplay_tap()
            ? QStringLiteral("sends ") + QString::fromStdString(target->outputAndDisplay_tap()->spokenName())
            : QStringLiteral("sends nothing yet");
    // Both texts go into one arg call, so a "%2" within a key's name is not replaced. A combo
    // without keys or target gives "Combo of no keys, sends nothing yet".
    return QStringLiteral("Combo of %1, %2").arg(pressed, sends);
}

ComboListModel::ComboListModel(QObject* parent) : ObjectListModel<Combo>(parent) {}

QVariant ComboListModel::data(const QModelIndex& index, int role) const {
    const auto row = combo(index);
    if (!row) return {};
    switch (role) {
    case Qt::DisplayRole:
    // Until setKeys is called the key list is empty, and every entry reads as "a key not found".
    case Qt::AccessibleTextRole: return comboAccessibleName(*row, keys_ ? keys_() : Keymap::Keys{});
    case KeyCountRole: return static_cast<qulonglong>(row->simultaneouses().size());
    default: return {};
    }
}

void ComboListModel::rowsTouched(const ModelWatcher::Batch& batch) {
    for (std::size_t row = 0; row < objects().size(); ++row) {
        const Combo& combo = *objects()[row];
        bool touched = ModelWatcher::touches(batch, &combo);
        // The target and its outputs are looked up as objects of their own, since a batch may name
        // one of them without naming the combo. A combo without a target is matched by itself
        // alone.
        if (const auto& target = combo.toDetail(); !touched && target) {
            touched = ModelWatcher::touches(batch, target.get()) ||
                      (target->outputAndDisplay_tap() &&
                       ModelWatcher::touches(batch, target->outputAndDisplay_tap().get())) ||
                      (target->outputAndDisplay_hold() &&
                       ModelWatcher::touches(batch, target->outputAndDisplay_hold().get())) ||
                      (target->withModifier_tap() && ModelWatcher::touches(batch, target->withModifier_tap().get()));
        }
        if (touched) rowChanged(static_cast<int>(row));
    }
}

} // namespace kq
