/*
 * Notices from the ChangeHub reach collect(), which drops repeats and queues a single flush();
 * flush() empties the batch and emits it.
 */
#include "app/support/ModelWatcher.h"

#include <QMetaObject>

#include <algorithm>

namespace kq {

ModelWatcher::ModelWatcher(QObject* parent) : QObject(parent) {
    subscription_ = ChangeHub::instance().addListener([this](const Notice& notice) { collect(notice); });
}

void ModelWatcher::collect(const Notice& notice) {
    if (seen_.insert(notice).second) pending_.push_back(notice);
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &ModelWatcher::flush, Qt::QueuedConnection);
}

void ModelWatcher::flush() {
    scheduled_ = false;
    if (pending_.empty()) return;
    // Moved out before the emit: a listener that writes to the model during changed() starts a new
    // batch with its own queued flush.
    const std::vector<Notice> batch = std::exchange(pending_, {});
    seen_.clear();
    emit changed(batch);
}

bool ModelWatcher::touches(const std::vector<Notice>& batch, const ModelObject* object, FieldName field) {
    return std::any_of(batch.begin(), batch.end(), [&](const Notice& notice) {
        return notice.object == object && (field.empty() || notice.field == field);
    });
}

} // namespace kq
