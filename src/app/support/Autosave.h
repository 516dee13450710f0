#pragma once

// Saves dirty configurations on a timer: within a second of the last edit (at most a few seconds
// into continuous editing) and when the application quits. The timing rules live in
// AutosaveScheduler; this object runs the timer and calls the save function.
//
// Following the model, a change notice does not say which configuration it belongs to (a notice
// names an object, and objects do not know their document). So any notice makes every open
// configuration due, and the save function writes only those whose coding changed.

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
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
    // Marked dirty and not saved yet (a pending pass over the model's documents aside).
    bool isDirty(const Uuid& id) const { return scheduler_.isDirty(id); }
    // Some save is pending: a dirty configuration, or a pass after model changes.
    bool hasPendingSaves() const { return scheduler_.anyDirty() || modelChanges_.anyDirty(); }

    // Saves every dirty configuration now (also run when the application is about to quit).
    // Returns false if a save failed; that configuration stays dirty.
    bool flushAll();

    // After change notices of the model, once they are due, calls the save function for every
    // configuration that `documents` lists then (those that can have changed). An empty function
    // stops following.
    void followModelChanges(std::function<std::vector<Uuid>()> documents);

signals:
    // A save failed; the configuration is tried again after the next quiet period.
    void saveFailed(const QString& message);

private:
    void modelChanged();
    void saveDue();
    // Saves the ids (each once) and the documents if the model pass is among them.
    bool saveAll(std::vector<Uuid> ids, bool withDocuments);
    bool saveOne(const Uuid& id);
    void arm();

    AutosaveScheduler scheduler_;
    // The same rules for the model as a whole: its one entry is the pass over the documents.
    AutosaveScheduler modelChanges_;
    std::function<std::vector<Uuid>()> documents_;
    SaveFunction save_;
    QTimer timer_;
    ChangeHub::Subscription subscription_;
};

} // namespace kq
