#include "app/support/Autosave.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace kq {

namespace {
// The key of the model pass in its own scheduler, which holds nothing else.
constexpr Uuid modelPass{};
} // namespace

Autosave::Autosave(SaveFunction save, QObject* parent, AutosaveScheduler::Duration quiet,
                   AutosaveScheduler::Duration maxDelay)
    : QObject(parent), scheduler_(quiet, maxDelay), modelChanges_(quiet, maxDelay), save_(std::move(save)) {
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
    if (!hasPendingSaves()) timer_.stop();
}

bool Autosave::flushAll() {
    timer_.stop();
    const bool withDocuments = !modelChanges_.flushAll().empty();
    const bool allSaved = saveAll(scheduler_.flushAll(), withDocuments);
    arm();
    return allSaved;
}

void Autosave::followModelChanges(std::function<std::vector<Uuid>()> documents) {
    subscription_.reset();
    documents_ = std::move(documents);
    if (!documents_) return;
    // Called for every observed write, so it does as little as it can.
    subscription_ = ChangeHub::instance().addListener([this](const Notice&) { modelChanged(); });
}

void Autosave::modelChanged() {
    modelChanges_.markDirty(modelPass, AutosaveScheduler::Clock::now());
    if (!timer_.isActive()) arm();
}

void Autosave::saveDue() {
    const auto now = AutosaveScheduler::Clock::now();
    const bool withDocuments = !modelChanges_.takeDue(now).empty();
    saveAll(scheduler_.takeDue(now), withDocuments);
    arm();
}

bool Autosave::saveAll(std::vector<Uuid> ids, bool withDocuments) {
    if (withDocuments && documents_) {
        for (const Uuid& id : documents_()) ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    bool allSaved = true;
    for (const Uuid& id : ids) allSaved = saveOne(id) && allSaved;
    return allSaved;
}

bool Autosave::saveOne(const Uuid& id) {
    try {
        save_(id);
        return true;
    } catch (const std::exception& error) {
        scheduler_.markDirty(id, AutosaveScheduler::Clock::now());
        emit saveFailed(QString::fromUtf8(error.what()));
        return false;
    }
}

void Autosave::arm() {
    auto deadline = scheduler_.nextDeadline();
    if (const auto model = modelChanges_.nextDeadline(); model && (!deadline || *model < *deadline))
        deadline = model;
    if (!deadline) return;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
        *deadline - AutosaveScheduler::Clock::now());
    timer_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
}

} // namespace kq
