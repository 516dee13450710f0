/*
 * Saves edited items after a delay: a dirty id goes to the scheduler, a single-shot timer waits
 * for the scheduler's next deadline, and each firing saves what is due and arms the timer again. A
 * save that throws marks its id dirty again, so it is retried later.
 */
#include "app/Autosave.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace kq {

Autosave::Autosave(SaveFunction save, QObject* parent, AutosaveScheduler::Duration quiet,
                   AutosaveScheduler::Duration maxDelay)
    : QObject(parent), scheduler_(quiet, maxDelay), save_(std::move(save)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Autosave::saveDue);
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Autosave::flushAll);
}

void Autosave::markDirty(const Uuid& id) {
    scheduler_.markDirty(id, AutosaveScheduler::Clock::now());
    // The timer is not restarted on every edit; when it fires early it simply waits again.
    if (!timer_.isActive()) arm();
}

void Autosave::forget(const Uuid& id) {
    scheduler_.forget(id);
    if (!scheduler_.anyDirty()) timer_.stop();
}

bool Autosave::flushAll() {
    timer_.stop();
    bool allSaved = true;
    // saveOne stands left of && so that one failed save does not skip the ids after it.
    for (const Uuid& id : scheduler_.flushAll()) allSaved = saveOne(id) && allSaved;
    // Ids whose save just failed are dirty again and need the timer.
    arm();
    return allSaved;
}

void Autosave::followModelChanges(std::function<std::optional<Uuid>()> target) {
    // Dropped first, so an empty target just ends the following.
    subscription_.reset();
    if (!target) return;
    subscription_ = ChangeHub::instance().addListener(
        [this, target = std::move(target)](const Notice&) {
            if (const std::optional<Uuid> id = target()) markDirty(*id);
        });
}

void Autosave::saveDue() {
    for (const Uuid& id : scheduler_.takeDue(AutosaveScheduler::Clock::now())) saveOne(id);
    arm();
}

bool Autosave::saveOne(const Uuid& id) {
    try {
        save_(id);
        return true;
    } catch (const std::exception& error) {
        // Goes to the scheduler directly; both callers arm the timer after their loop.
        scheduler_.markDirty(id, AutosaveScheduler::Clock::now());
        emit saveFailed(QString::fromUtf8(error.what()));
        return false;
    }
}

void Autosave::arm() {
    const auto deadline = scheduler_.nextDeadline();
    if (!deadline) return;
    // Rounded up, so 1.2 ms left waits 2 ms rather than firing before the deadline.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
        *deadline - AutosaveScheduler::Clock::now());
    timer_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
}

} // namespace kq
