#pragma once

// When to save which configuration. Edits mark a configuration dirty; it becomes due once no
// further edit has come for `quiet` (1 s), so a burst of keystrokes is saved once, shortly after
// it ends. Continuous editing cannot postpone a save forever: a configuration is also due once
// its oldest unsaved edit is `maxDelay` (3 s) old. Quitting saves everything still dirty.
//
// The scheduler only keeps the times; it holds no timer and saves nothing itself, so it is driven
// with explicit clock readings (the Qt side runs a timer and calls the store).

#include <chrono>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/Uuid.h"

namespace kq {

class AutosaveScheduler {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using Duration = Clock::duration;

    static constexpr Duration defaultQuiet = std::chrono::seconds(1);
    static constexpr Duration defaultMaxDelay = std::chrono::seconds(3);

    explicit AutosaveScheduler(Duration quiet = defaultQuiet, Duration maxDelay = defaultMaxDelay);

    // Notes an edit of configuration `id` made at `now`.
    void markDirty(const Uuid& id, TimePoint now);

    // Drops a pending save, e.g. because the configuration was deleted.
    void forget(const Uuid& id);

    bool isDirty(const Uuid& id) const { return pending_.contains(id); }
    bool anyDirty() const { return !pending_.empty(); }
    // Every dirty configuration, ordered by identifier; they stay dirty.
    std::vector<Uuid> dirty() const;

    // The earliest moment at which some configuration becomes due; nothing when none is dirty.
    std::optional<TimePoint> nextDeadline() const;
    // The earliest moment at which some configuration's oldest unsaved edit is `maxDelay` old:
    // its save may wait no longer. Nothing when none is dirty.
    std::optional<TimePoint> longestDelayDeadline() const;

    // When the save of a dirty configuration may wait no longer: its oldest unsaved edit
    // `maxDelay` old. Nothing for one that is not dirty.
    std::optional<TimePoint> latestSave(const Uuid& id) const;

    // The configurations due at `now`, ordered by identifier; they stay dirty.
    std::vector<Uuid> due(TimePoint now) const;

    // Like due(), but the returned configurations are no longer dirty: the caller saves them now
    // (and marks one dirty again if its save fails).
    std::vector<Uuid> takeDue(TimePoint now);

    // Every dirty configuration, ordered by identifier, none left dirty; for quitting.
    std::vector<Uuid> flushAll();

private:
    struct Pending {
        TimePoint firstChange;
        TimePoint lastChange;
    };
    TimePoint deadline(const Pending& pending) const;

    Duration quiet_;
    Duration maxDelay_;
    std::unordered_map<Uuid, Pending> pending_;
};

} // namespace kq
