#include "app/support/Autosave.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "model/document/Configuration.h"
#include "runtime/UserInput.h"
#include "store/ConfigurationLibrary.h"

namespace kq {

Autosave::Autosave(SaveFunction save, QObject* parent, AutosaveScheduler::Duration quiet,
                   AutosaveScheduler::Duration maxDelay, std::chrono::milliseconds inputPause)
    : QObject(parent), scheduler_(quiet, maxDelay - writeShare(maxDelay)), views_(quiet, maxDelay),
      inputPause_(inputPause), save_(std::move(save)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Autosave::saveDue);
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &Autosave::flushAll);
        app->installEventFilter(this);
    }
}

Autosave::Autosave(ConfigurationLibrary& library, QObject* parent, AutosaveScheduler::Duration quiet,
                   AutosaveScheduler::Duration maxDelay, std::chrono::milliseconds inputPause)
    : Autosave(SaveFunction(), parent, quiet, maxDelay, inputPause) {
    library_ = &library;
}

Autosave::~Autosave() {
    // No write may call back into an object that is gone, nor wait for it.
    if (library_) {
        if (answering_) library_->setAnsweringInput(false);
        library_->finishSaves();
    }
}

bool Autosave::eventFilter(QObject* /*watched*/, QEvent* event) {
    // Called for every event of the application: only the type is looked at.
    const QEvent::Type type = event->type();
    if (type == QEvent::UpdateRequest) {
        ++frames_;
    } else if (isUserInput(type)) {
        lastInput_ = AutosaveScheduler::Clock::now();
        inputArrived();
    }
    return false;
}

namespace {

// Looks for a turn of the posted events that brings no frame: posted at the lowest priority, it
// comes behind what the input posted, the window's frame included.
const QEvent::Type answerProbeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
// The turns looked at before the input counts as answered though each brought a frame.
constexpr int kMaxAnswerTurns = 8;

} // namespace

void Autosave::inputArrived() {
    if (!library_) return;
    // Set each time: the library clears it whenever the window waits for its writes.
    answering_ = true;
    library_->setAnsweringInput(true);
    // Seen before the input is handled: the next probe looks again, behind what it posts.
    answerTurns_ = 0;
    postAnswerProbe();
}

void Autosave::postAnswerProbe() {
    if (probePosted_) return;
    probePosted_ = true;
    framesAtProbe_ = frames_;
    QCoreApplication::postEvent(this, new QEvent(answerProbeEvent), Qt::LowEventPriority);
}

void Autosave::answerProbed() {
    probePosted_ = false;
    if (!answering_) return;
    const bool framed = frames_ != framesAtProbe_;
    if ((answerTurns_ == 0 || framed) && ++answerTurns_ < kMaxAnswerTurns) return postAnswerProbe();
    answering_ = false;
    answerTurns_ = 0;
    library_->setAnsweringInput(false);
}

void Autosave::markDirty(const Uuid& id) {
    // A configuration refused as too large is tried again after an edit (it may be small enough now).
    scheduler_.markDirty(id, AutosaveScheduler::Clock::now());
    // The timer is not restarted on every edit; when it fires early it simply waits again.
    if (!timer_.isActive()) arm();
}

void Autosave::markViewDirty(const Uuid& id) {
    if (!library_) return markDirty(id);
    views_.markDirty(id, AutosaveScheduler::Clock::now());
    if (!timer_.isActive()) arm();
}

void Autosave::forget(const Uuid& id) {
    scheduler_.forget(id);
    views_.forget(id);
    tooLarge_.erase(id);
    writing_.erase(id); // what its writes tell is of no concern any more
    if (!hasPendingSaves()) timer_.stop();
    setProblem(id, std::nullopt);
}

std::vector<Uuid> Autosave::pendingSaves() const {
    std::vector<Uuid> ids = scheduler_.dirty();
    for (const Uuid& id : tooLarge_)
        if (!scheduler_.isDirty(id)) ids.push_back(id);
    for (const auto& [id, count] : writing_)
        if (!scheduler_.isDirty(id) && !tooLarge_.contains(id)) ids.push_back(id);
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
    bool allSaved = saveAll(ids);
    if (library_) {
        for (const Uuid& id : views_.flushAll()) saveView(id);
        library_->finishSaves();
        allSaved = collect() && allSaved;
    }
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
    const Configuration& configuration = *notice.configuration;
    const bool looked = notice.object == configuration.selections().get() ||
                        (notice.object == &configuration && notice.field == Configuration::selectionsField);
    if (looked) markViewDirty(configuration.id());
    else markDirty(configuration.id());
}

namespace {

// The start of the due saves, posted at the lowest priority.
const QEvent::Type startSavesEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

void Autosave::saveDue() {
    const auto now = AutosaveScheduler::Clock::now();
    // Small and written elsewhere: no reason to wait for the input to pause.
    for (const Uuid& id : views_.takeDue(now)) saveView(id);
    if (scheduler_.due(now).empty()) return arm();
    if (waitForPause(now)) return;
    // A click the window system has handed over while this timer fell due is handled later in this
    // turn: the saves start behind it (and what is posted meanwhile), and look at the input again.
    if (startPosted_) return;
    startPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(startSavesEvent), Qt::LowEventPriority);
}

bool Autosave::event(QEvent* event) {
    if (event->type() == answerProbeEvent) {
        answerProbed();
        return true;
    }
    if (event->type() != startSavesEvent) return QObject::event(event);
    startPosted_ = false;
    startDueSaves();
    return true;
}

void Autosave::startDueSaves() {
    const auto now = AutosaveScheduler::Clock::now();
    if (waitForPause(now)) return;
    std::map<Uuid, AutosaveScheduler::TimePoint> latest;
    for (const Uuid& id : scheduler_.due(now)) latest.emplace(id, *scheduler_.latestSave(id));
    for (const Uuid& id : scheduler_.takeDue(now)) saveOne(id, latest.at(id));
    arm();
}

bool Autosave::waitForPause(AutosaveScheduler::TimePoint now) {
    if (!lastInput_) return false;
    // While the window answers the user, saved once the input has paused, within the longest delay.
    auto when = *lastInput_ + inputPause_;
    if (const auto latest = scheduler_.longestDelayDeadline()) when = std::min(when, *latest);
    if (when <= now) return false;
    timer_.start(std::max(std::chrono::ceil<std::chrono::milliseconds>(when - now), std::chrono::milliseconds(1)));
    return true;
}

bool Autosave::saveAll(const std::vector<Uuid>& ids) {
    bool allSaved = true;
    for (const Uuid& id : ids) allSaved = saveOne(id) && allSaved;
    return allSaved;
}

bool Autosave::saveOne(const Uuid& id, std::optional<AutosaveScheduler::TimePoint> latest) {
    bool started = false;
    try {
        if (library_) {
            // Stepping aside for the window's input ends as the save falls due at the latest, in
            // time for the write to end when promised (the scheduler's delay leaves it its share).
            const auto stepAsideUntil = latest ? *latest : AutosaveScheduler::Clock::now();
            started = library_->saveInBackground(
                id, [this](const ConfigurationLibrary::SaveOutcome& outcome) { written(outcome, false); },
                stepAsideUntil);
        } else {
            save_(id);
        }
    } catch (const ConfigurationTooLarge& error) {
        // Not tried again on the timer: it waits for an edit. Said once, as it grows too large.
        const bool news = tooLarge_.insert(id).second;
        const QString message = QString::fromUtf8(error.what());
        setProblem(id, message);
        if (news) emit saveRefused(id, message);
        return false;
    } catch (const std::exception& error) {
        failed(id, QString::fromUtf8(error.what()));
        return false;
    }
    tooLarge_.erase(id);
    if (started) ++writing_[id];
    else saved(id);
    return true;
}

void Autosave::saveView(const Uuid& id) {
    library_->saveViewInBackground(
        id, [this](const ConfigurationLibrary::SaveOutcome& outcome) { written(outcome, true); });
}

void Autosave::saved(const Uuid& id) {
    if (problems_.contains(id)) {
        setProblem(id, std::nullopt);
        emit saveRecovered(id);
    }
}

void Autosave::failed(const Uuid& id, const QString& message) {
    tooLarge_.erase(id);
    scheduler_.markDirty(id, AutosaveScheduler::Clock::now());
    setProblem(id, message);
    emit saveFailed(message);
}

void Autosave::written(const ConfigurationLibrary::SaveOutcome& outcome, bool view) {
    {
        std::lock_guard lock(writtenMutex_);
        written_.push_back({outcome, view});
    }
    QMetaObject::invokeMethod(
        this, [this] { collect(); }, Qt::QueuedConnection);
}

bool Autosave::collect() {
    std::vector<Written> ended;
    {
        std::lock_guard lock(writtenMutex_);
        ended.swap(written_);
    }
    bool allSaved = true;
    for (const Written& write : ended) {
        const Uuid& id = write.outcome.id;
        if (write.view) {
            // Tried again later, without a word: the configuration's own saves say what is wrong.
            if (write.outcome.error) views_.markDirty(id, AutosaveScheduler::Clock::now());
            continue;
        }
        const auto writing = writing_.find(id);
        if (writing == writing_.end()) continue; // forgotten meanwhile
        const bool writesFollow = --writing->second > 0;
        if (!writesFollow) writing_.erase(writing);
        if (write.outcome.error) {
            // A write of the configuration handed over after this one writes what this one did not
            // (what a failed write put together is kept for the next): that one tells how it went.
            // Told now, this one would mark a configuration that is saved by then as unsaved.
            if (writesFollow) continue;
            allSaved = false;
            failed(id, QString::fromStdString(*write.outcome.error));
        } else {
            saved(id);
        }
    }
    if (!ended.empty() && !timer_.isActive()) arm();
    return allSaved;
}

void Autosave::arm() {
    std::optional<AutosaveScheduler::TimePoint> deadline = scheduler_.nextDeadline();
    if (const auto view = views_.nextDeadline(); view && (!deadline || *view < *deadline)) deadline = view;
    if (!deadline) return;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - AutosaveScheduler::Clock::now());
    timer_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
}

} // namespace kq
