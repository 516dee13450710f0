#pragma once

// Saves dirty configurations on a timer: within a second of the last edit (at most a few seconds
// into continuous editing) and when the application quits. The timing rules live in
// AutosaveScheduler; this object runs the timer and calls the save function.
//
// Following the model, each change notice makes the configuration it belongs to dirty, and only
// that one: an edit of one configuration never costs a save pass over the others.
//
// Saving through a library, only the coding of what changed runs on the window's thread; the
// store's own thread writes, and tells how it went. A change of what the user looks at (the
// selection, editor tab, palettes, layer, condition slot) writes a small record of its own, not
// the configuration. Quitting waits for every write.
//
// Even the coding of what changed holds the window for a few milliseconds on a large
// configuration, so a save that falls due while the user's input is being answered (a click and
// the frames that show its result) waits until the input has paused for `inputPause`, but never
// past the scheduler's longest delay. Input that has reached the window but waits behind the
// save's timer counts too: the save starts in a later turn, behind it, and looks again.
//
// A save already being written shares the machine with the window: through a library, the store's
// thread steps aside while the window answers input, from the input until a turn of the posted
// events behind it brings no frame (or a few turns that all did: an animation does not hold the
// write back for its length). The longest delay is a promise that the edit is written by then:
// a save starts a sixth of it earlier (`writeShare`: 500 ms of the 3 s) and steps aside no
// further than that start, so the write has that long to commit, however busy the window or the
// disk keeps it before.

#include <QObject>
#include <QTimer>

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "model/ChangeHub.h"
#include "model/Uuid.h"
#include "store/AutosaveScheduler.h"
#include "store/ConfigurationLibrary.h"

namespace kq {

class Autosave : public QObject {
    Q_OBJECT
public:
    // Writes one configuration to the store; reports a failure by throwing std::exception, and a
    // configuration too large to be saved by throwing ConfigurationTooLarge.
    using SaveFunction = std::function<void(const Uuid&)>;

    static constexpr std::chrono::milliseconds defaultInputPause{400};
    // The share of the longest delay a save is given to be written in, after it stepped aside.
    static constexpr AutosaveScheduler::Duration writeShare(AutosaveScheduler::Duration maxDelay) {
        return maxDelay / 6;
    }

    explicit Autosave(SaveFunction save, QObject* parent = nullptr,
                      AutosaveScheduler::Duration quiet = AutosaveScheduler::defaultQuiet,
                      AutosaveScheduler::Duration maxDelay = AutosaveScheduler::defaultMaxDelay,
                      std::chrono::milliseconds inputPause = defaultInputPause);
    // Saves through `library`, which writes on the store's thread.
    explicit Autosave(ConfigurationLibrary& library, QObject* parent = nullptr,
                      AutosaveScheduler::Duration quiet = AutosaveScheduler::defaultQuiet,
                      AutosaveScheduler::Duration maxDelay = AutosaveScheduler::defaultMaxDelay,
                      std::chrono::milliseconds inputPause = defaultInputPause);
    ~Autosave() override;

    void markDirty(const Uuid& id);
    // What the user looks at changed: only that is written (through a library; without one, the
    // configuration is saved).
    void markViewDirty(const Uuid& id);
    // Drops a pending save, e.g. because the configuration is being deleted.
    void forget(const Uuid& id);
    // Marked dirty and not saved yet (a configuration too large to be saved, or being written, included).
    bool isDirty(const Uuid& id) const {
        return scheduler_.isDirty(id) || tooLarge_.contains(id) || writing_.contains(id);
    }
    bool hasPendingSaves() const { return scheduler_.anyDirty() || !tooLarge_.empty() || !writing_.empty(); }
    // A change of what the user looks at is waiting to be written.
    bool isViewDirty(const Uuid& id) const { return views_.isDirty(id); }
    // The configurations with edits not saved yet, ordered by identifier.
    std::vector<Uuid> pendingSaves() const;
    // Whether the last save of a configuration was refused as too large; it is tried again at its
    // next edit (and when the application quits), not on the timer: the same edits stay too large.
    bool isTooLarge(const Uuid& id) const { return tooLarge_.contains(id); }

    // Why the last save of a configuration failed; nothing once it saved (or was forgotten).
    std::optional<QString> saveProblem(const Uuid& id) const;
    bool anySaveProblem() const { return !problems_.empty(); }

    // Saves every dirty configuration now and waits for the writes (also run when the application
    // is about to quit). Returns false if a save failed; that configuration stays dirty.
    bool flushAll();

    // Whether a change notice of the model marks the configuration it belongs to dirty (notices
    // that belong to none, or to the placeholder, are ignored).
    void followModelChanges(bool follow);

signals:
    // A save failed; the configuration is tried again after the next quiet period.
    void saveFailed(const QString& message);
    // saveProblem(id) changed: a save failed (for another reason than the last try), or one
    // failed before and now worked or was forgotten. Not sent again for each retry that fails
    // the same way.
    void saveProblemChanged(const kq::Uuid& id);
    // A save worked after one had failed.
    void saveRecovered(const kq::Uuid& id);
    // A save was refused because the configuration is too large, when the one before was not:
    // the configuration has just grown past the size budget. `message` says how large it is.
    void saveRefused(const kq::Uuid& id, const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void modelChanged(const Notice& notice);
    void saveDue();
    // Starts the saves that are due, unless the input has not paused yet.
    void startDueSaves();
    // While the input has not paused (within the longest delay): the timer runs until it has, and true.
    bool waitForPause(AutosaveScheduler::TimePoint now);
    bool saveAll(const std::vector<Uuid>& ids);
    // `latest`: when the save could wait no longer, from which its write steps aside no more (none:
    // at once, as on quitting).
    bool saveOne(const Uuid& id, std::optional<AutosaveScheduler::TimePoint> latest = std::nullopt);
    void saveView(const Uuid& id);
    void arm();
    // The user's input arrived: the store's thread steps aside until the window has answered it.
    void inputArrived();
    void postAnswerProbe();
    void answerProbed();
    void setProblem(const Uuid& id, std::optional<QString> problem);
    void saved(const Uuid& id);
    void failed(const Uuid& id, const QString& message);
    // Called on the store's thread when a write ends.
    void written(const ConfigurationLibrary::SaveOutcome& outcome, bool view);
    // Takes in the writes that ended; false when one of a configuration failed.
    bool collect();

    struct Written {
        ConfigurationLibrary::SaveOutcome outcome;
        bool view;
    };

    ConfigurationLibrary* library_ = nullptr;
    AutosaveScheduler scheduler_;
    AutosaveScheduler views_;
    // Saves handed to the store's thread and not done, per configuration.
    std::map<Uuid, int> writing_;
    std::mutex writtenMutex_;
    std::vector<Written> written_;
    std::chrono::milliseconds inputPause_;
    std::optional<AutosaveScheduler::TimePoint> lastInput_;
    // The start of the due saves is posted, behind the input waiting to be handled.
    bool startPosted_ = false;
    // While the window answers input: the frames it made so far, those made when the probe that
    // looks for a turn without one was posted, and the turns it looked.
    bool answering_ = false;
    bool probePosted_ = false;
    std::uint64_t frames_ = 0;
    std::uint64_t framesAtProbe_ = 0;
    int answerTurns_ = 0;
    std::map<Uuid, QString> problems_;
    // Refused as too large: unsaved, waiting for an edit.
    std::set<Uuid> tooLarge_;
    SaveFunction save_;
    QTimer timer_;
    ChangeHub::Subscription subscription_;
};

} // namespace kq
