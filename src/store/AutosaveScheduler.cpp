/*
 * Keeps the first and last edit time of each dirty id and computes deadlines from them on request,
 * so none can go stale. An entry lasts from markDirty() until forget(), takeDue() or flushAll()
 * removes it. due() and nextDeadline() share deadline(), so a wake-up at the moment nextDeadline()
 * gives finds something due.
 */
#include "store/AutosaveScheduler.h"

#include <algorithm>

namespace kq {

// A cap shorter than the quiet time is raised to it: 5 s and 3 s become 5 s and 5 s.
AutosaveScheduler::AutosaveScheduler(Duration quiet, Duration maxDelay)
    : quiet_(quiet), maxDelay_(std::max(maxDelay, quiet)) {}

void AutosaveScheduler::markDirty(const Uuid& id, TimePoint now) {
    auto [it, added] = pending_.try_emplace(id, Pending{now, now});
    // firstChange stays put, as the cap counts from it; an earlier reading cannot move lastChange
    // back.
    if (!added) it->second.lastChange = std::max(it->second.lastChange, now);
}

void AutosaveScheduler::forget(const Uuid& id) { pending_.erase(id); }

AutosaveScheduler::TimePoint AutosaveScheduler::deadline(const Pending& pending) const {
    // With 1 s and 3 s, edits at 0 s and 2.5 s give min(3.5, 3) = 3 s.
    return std::min(pending.lastChange + quiet_, pending.firstChange + maxDelay_);
}

std::optional<AutosaveScheduler::TimePoint> AutosaveScheduler::nextDeadline() const {
    std::optional<TimePoint> earliest;
    for (const auto& [id, pending] : pending_) {
        const TimePoint when = deadline(pending);
        if (!earliest || when < *earliest) earliest = when;
    }
    return earliest;
}

std::optional<AutosaveScheduler::TimePoint> AutosaveScheduler::longestDelayDeadline() const {
    std::optional<TimePoint> earliest;
    for (const auto& [id, pending] : pending_) {
        const TimePoint when = pending.firstChange + maxDelay_;
        if (!earliest || when < *earliest) earliest = when;
    }
    return earliest;
}

std::optional<AutosaveScheduler::TimePoint> AutosaveScheduler::latestSave(const Uuid& id) const {
    const auto it = pending_.find(id);
    if (it == pending_.end()) return std::nullopt;
    return it->second.firstChange + maxDelay_;
}

std::vector<Uuid> AutosaveScheduler::due(TimePoint now) const {
    std::vector<Uuid> ids;
    for (const auto& [id, pending] : pending_)
        if (deadline(pending) <= now) ids.push_back(id);
    // The hash map has no defined order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<Uuid> AutosaveScheduler::takeDue(TimePoint now) {
    std::vector<Uuid> ids = due(now);
    // A later edit starts a new entry, with a fresh cap.
    for (const Uuid& id : ids) pending_.erase(id);
    return ids;
}

std::vector<Uuid> AutosaveScheduler::dirty() const {
    std::vector<Uuid> ids;
    ids.reserve(pending_.size());
    for (const auto& [id, pending] : pending_) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<Uuid> AutosaveScheduler::flushAll() {
    std::vector<Uuid> ids;
    ids.reserve(pending_.size());
    for (const auto& [id, pending] : pending_) ids.push_back(id);
    pending_.clear();
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace kq
