#include "app/support/Autosave.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "model/document/Configuration.h"
#include "platform/UserInput.h"
#include "store/ConfigurationLibrary.h"

namespace kq {

Autosave::Autosave(SaveFunction save, QObject* parent, AutosaveScheduler::Duration quiet,
                   AutosaveScheduler::Duration maxDelay, std::chrono::milliseconds inputPause)
    : QObject(parent), scheduler_(quiet, maxDelay), inputPause_(inputPause), save_(std::move(save)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Autosave::saveDue);
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &Autosave::flushAll);
        app->installEventFilter(this);
    }
}

bool Autosave::eventFilter(QObject* /*watched*/, QEvent* event) {
    // Called for every event of the application: only the type is looked at.
    if (isUserInput(event->type())) lastInput_ = AutosaveScheduler::Clock::now();
    return false;
}

void Autosave::markDirty(const Uuid& id) {
    // A configuration refused as too large is tried again after an edit (it may be small enough now).
    scheduler_.markDirty(id, AutosaveScheduler::Clock::now());
    // The timer is not restarted on every edit; when it fires early it simply waits again.
    if (!timer_.isActive()) arm();
}

void Autosave::forget(const Uuid& id) {
    scheduler_.forget(id);
    tooLarge_.erase(id);
    if (!hasPendingSaves()) timer_.stop();
    setProblem(id, std::nullopt);
}

std::vector<Uuid> Autosave::pendingSaves() const {
    std::vector<Uuid> ids = scheduler_.dirty();
    for (const Uuid& id : tooLarge_)
        if (!scheduler_.isDirty(id)) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<QString> Autosave::saveProblem(const Uuid& id) const {
    const auto it = problems_.find(id);
    if (it == problems_.end()) return std::nullopt;
    return it->second;
}

void Autosave::setProblem(const Uuid& id, std::optional<QString> problem) {
    if (problem) {
        const auto [at, added] = problems_.try_emplace(id, *problem);
        if (!added && at->second == *problem) return; // the same as on the last try
        at->second = *problem;
    } else if (problems_.erase(id) == 0) {
        return; // it had none
    }
    emit saveProblemChanged(id);
}

bool Autosave::flushAll() {
    timer_.stop();
    // Those refused as too large are tried once more too, so that quitting asks about them.
    std::vector<Uuid> ids = scheduler_.flushAll();
    for (const Uuid& id : tooLarge_)
        if (!std::binary_search(ids.begin(), ids.end(), id)) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    const bool allSaved = saveAll(ids);
    arm();
    return allSaved;
}

void Autosave::followModelChanges(bool follow) {
    subscription_.reset();
    if (!follow) return;
    // Called for every observed write, so it does as little as it can.
    subscription_ = ChangeHub::instance().addListener([this](const Notice& notice) { modelChanged(notice); });
}

void Autosave::modelChanged(const Notice& notice) {
    // The placeholder is never stored; its edits are not kept.
    if (!notice.configuration || Configuration::isPlaceholder(notice.configuration)) return;
    markDirty(notice.configuration->id());
}

void Autosave::saveDue() {
    const auto now = AutosaveScheduler::Clock::now();
    if (lastInput_ && !scheduler_.due(now).empty()) {
        // While the window answers the user, saved once the input has paused, within the longest delay.
        auto when = *lastInput_ + inputPause_;
        if (const auto latest = scheduler_.longestDelayDeadline()) when = std::min(when, *latest);
        if (when > now) {
            timer_.start(std::max(std::chrono::ceil<std::chrono::milliseconds>(when - now), std::chrono::milliseconds(1)));
            return;
        }
    }
    saveAll(scheduler_.takeDue(now));
    arm();
}

bool Autosave::saveAll(const std::vector<Uuid>& ids) {
    bool allSaved = true;
    for (const Uuid& id : ids) allSaved = saveOne(id) && allSaved;
    return allSaved;
}

bool Autosave::saveOne(const Uuid& id) {
    try {
        save_(id);
    } catch (const ConfigurationTooLarge& error) {
        // Not tried again on the timer: it waits for an edit. Said once, as it grows too large.
        const bool news = tooLarge_.insert(id).second;
        const QString message = QString::fromUtf8(error.what());
        setProblem(id, message);
        if (news) emit saveRefused(id, message);
        return false;
    } catch (const std::exception& error) {
        tooLarge_.erase(id);
        scheduler_.markDirty(id, AutosaveScheduler::Clock::now());
        const QString message = QString::fromUtf8(error.what());
        setProblem(id, message);
        emit saveFailed(message);
        return false;
    }
    tooLarge_.erase(id);
    if (problems_.contains(id)) {
        setProblem(id, std::nullopt);
        emit saveRecovered(id);
    }
    return true;
}

void Autosave::arm() {
    const auto deadline = scheduler_.nextDeadline();
    if (!deadline) return;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - AutosaveScheduler::Clock::now());
    timer_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
}

} // namespace kq
