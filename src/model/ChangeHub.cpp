/*
 * Tells listeners about model writes and turns the recorded ones into undo steps for the sink.
 * notify stamps the object and calls the listeners; record ties the change to a configuration,
 * then adds it to the step of the open action or hands it to the sink alone. endAction hands over
 * the gathered step once the outermost action closes. Replaying a step raises a per-thread count,
 * and while it is up record drops whatever it is given.
 */
#include "model/ChangeHub.h"

#include <algorithm>
#include <utility>

#include "model/ModelObject.h"

namespace kq {

namespace {
struct ReplayGuard {
    explicit ReplayGuard(int& depth) : depth_(depth) { ++depth_; }
    ~ReplayGuard() { --depth_; }
    int& depth_;
};
} // namespace

// Each write is replayed as a write of the configuration it was recorded for, whichever one is
// on show now.
void UndoStep::undo() const {
    ReplayGuard guard(ChangeHub::scopes_.replay);
    // Order matters when one field was written twice: after 1 to 2 to 3, going backwards restores
    // 2 and then 1, while going forwards would end on 2.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        ConfigurationScope scope(it->configuration);
        it->undo();
    }
}

void UndoStep::redo() const {
    ReplayGuard guard(ChangeHub::scopes_.replay);
    for (const auto& change : changes) {
        ConfigurationScope scope(change.configuration);
        change.redo();
    }
}

bool UndoStep::mergeWith(UndoStep&& later) {
    if (session == 0 || later.session != session || later.name != name) return false;
    if (changes.size() != 1 || later.changes.size() != 1) return false;
    Change& mine = changes.front();
    Change& theirs = later.changes.front();
    if (mine.object != theirs.object || mine.field != theirs.field) return false;
    // If this step wrote "a" to "ab" and the later one "ab" to "abc", undo now restores "a" and
    // redo gives "abc". holdsOldValue stays this step's own, so it still compares with "a".
    mine.apply = [undoFn = std::move(mine.apply), redoFn = std::move(theirs.apply)](Change::Direction direction) {
        (direction == Change::Direction::undo ? undoFn : redoFn)(direction);
    };
    later.changes.clear();
    return true;
}

ChangeHub& ChangeHub::instance() {
    static ChangeHub hub;
    return hub;
}

ChangeHub::Subscription& ChangeHub::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void ChangeHub::Subscription::reset() {
    if (id_ != 0) ChangeHub::instance().removeListener(std::exchange(id_, 0));
}

ChangeHub::Subscription ChangeHub::addListener(Listener listener) {
    const std::uint64_t id = nextListenerId_++;
    listeners_.push_back({id, std::move(listener)});
    return Subscription(id);
}

void ChangeHub::removeListener(std::uint64_t id) {
    for (auto& entry : listeners_) {
        if (entry.id == id) {
            // Erasing during a dispatch would shift the entries under the loop; blank it instead.
            entry.id = 0;
            entry.listener = nullptr;
            listenersRemoved_ = true;
        }
    }
    if (dispatchDepth_ == 0 && listenersRemoved_) {
        // Blanked entries go only when no dispatch is running; otherwise the outermost notify
        // removes them as it finishes.
        std::erase_if(listeners_, [](const Entry& e) { return e.id == 0; });
        listenersRemoved_ = false;
    }
}

ChangeHub::StepSink ChangeHub::setStepSink(StepSink sink) { return std::exchange(sink_, std::move(sink)); }

const Configuration* ChangeHub::configurationOf(const ModelObject& object) const {
    if (const Configuration* own = object.asConfiguration()) return own;
    return current().get();
}

void ChangeHub::notify(const ModelObject& object, Field field) {
    // fetch_add returns the count before the write, so adding 1 makes the stamp equal the new
    // count. It comes before the early return, so objects under construction are stamped too.
    object.lastWrite_ = writeCount_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (scopes_.build > 0 || listeners_.empty()) return;
    const Notice notice{&object, field, configurationOf(object)};
    ++dispatchDepth_;
    // Indexes, not iterators: a listener may register another one.
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].listener) listeners_[i].listener(notice);
    if (--dispatchDepth_ == 0 && listenersRemoved_) {
        std::erase_if(listeners_, [](const Entry& e) { return e.id == 0; });
        listenersRemoved_ = false;
    }
}

void ChangeHub::record(Change change) {
    if (!recording()) return;
    if (!change.configuration) {
        // A configuration's root is kept alive by the change itself.
        if (const Configuration* own = change.object->asConfiguration())
            change.configuration = std::shared_ptr<const Configuration>(change.object, own);
        else change.configuration = current();
    }
    if (actionDepth_ > 0) {
        pending_.changes.push_back(std::move(change));
        return;
    }
    // The session stays 0 here, so mergeWith refuses this step.
    UndoStep step{std::string(change.field.name()), {}};
    step.changes.push_back(std::move(change));
    sink_(std::move(step));
}

void ChangeHub::beginAction(std::string_view name, bool inSession) {
    // Only the outermost action sets the name and session; a nested one just raises the depth.
    if (actionDepth_++ == 0) pending_ = UndoStep{std::string(name), {}, inSession ? session_ : 0};
}

void ChangeHub::endAction() {
    if (--actionDepth_ > 0) return;
    // The step leaves pending_ before the sink runs, so an action opened by the sink cannot
    // disturb it.
    UndoStep step = std::move(pending_);
    pending_ = UndoStep{};
    if (!step.changes.empty() && sink_) sink_(std::move(step));
}

} // namespace kq
