#pragma once

// Saves dirty configurations on a timer: within a second of the last edit (at most a few seconds
// into continuous editing) and when the application quits. The timing rules live in
// AutosaveScheduler; this object runs the timer and calls the save function.
//
// Following the model, each change notice makes the configuration it belongs to dirty, and only
// that one: an edit of one configuration never costs a save pass over the others.

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

#include "model/ChangeHub.h"
#include "model/Uuid.h"
#include "store/AutosaveScheduler.h"

namespace kq {

class Autosave : public QObject {
    Q_OBJECT
public:
    // Writes one configuration to the store; reports a failure by throwing std::exception.
    using SaveFunction = std::function<void(const Uuid&)>;

    explicit Autosave(SaveFunction save, QObject* parent = nullptr,
                      AutosaveScheduler::Duration quiet = AutosaveScheduler::defaultQuiet,
                      AutosaveScheduler::Duration maxDelay = AutosaveScheduler::defaultMaxDelay);

    void markDirty(const Uuid& id);
    // Drops a pending save, e.g. because the configuration is being deleted.
    void forget(const Uuid& id);
    // Marked dirty and not saved yet.
    bool isDirty(const Uuid& id) const { return scheduler_.isDirty(id); }
    bool hasPendingSaves() const { return scheduler_.anyDirty(); }

    // Saves every dirty configuration now (also run when the application is about to quit).
    // Returns false if a save failed; that configuration stays dirty.
    bool flushAll();

    // Whether a change notice of the model marks the configuration it belongs to dirty (notices
    // that belong to none, or to the placeholder, are ignored).
    void followModelChanges(bool follow);

signals:
    // A save failed; the configuration is tried again after the next quiet period.
    void saveFailed(const QString& message);

private:
    void modelChanged(const Notice& notice);
    void saveDue();
    bool saveAll(const std::vector<Uuid>& ids);
    bool saveOne(const Uuid& id);
    void arm();

    AutosaveScheduler scheduler_;
    SaveFunction save_;
    QTimer timer_;
    ChangeHub::Subscription subscription_;
};

} // namespace kq
