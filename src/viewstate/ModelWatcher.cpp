/*
 * Turns the change hub's notices into one batch per event-loop turn and calls the subscriptions
 * each batch concerns. collect() queues notices and schedules flush(), which announces the batch
 * and passes it to deliver(). Calls go by subscription id, looked up again just before use,
 * because a callback may add, end, park or unpark subscriptions. subscriptions_ owns the records,
 * while byObject_, byConfiguration_ and byReceiver_ hold only ids and must change together with
 * it. What a parked subscription misses waits in deferred_ until it is unparked.
 */
#include "viewstate/ModelWatcher.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace kq {

ModelWatcher::ModelWatcher(QObject* parent) : QObject(parent) {
    hubSubscription_ = ChangeHub::instance().addListener([this](const Notice& notice) { collect(notice); });
}

ModelWatcher::~ModelWatcher() = default;

void ModelWatcher::collect(const Notice& notice) {
    // A repeated write adds nothing, so width, shape, width is delivered as width, shape. The key
    // stores the field name as a string_view, so the name's characters must stay alive until
    // flush() empties seen_.
    if (seen_.insert(NoticeKey{notice.object, notice.field.name(), notice.configuration}).second)
        pending_.push_back(notice);
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &ModelWatcher::flush, Qt::QueuedConnection);
}

void ModelWatcher::flush() {
    // A direct call leaves the queued one in place. That one then finds pending_ empty, or
    // delivers newer notices, after which their own queued call finds nothing.
    scheduled_ = false;
    if (pending_.empty()) return;
    // The batch is taken out before anyone is called, so a write made by a callback goes into a
    // new batch instead of changing the one being walked.
    const Batch batch = std::exchange(pending_, {});
    // Clearing keeps the buckets and zeroes them all: after one huge batch (a configuration
    // opened) that would cost every later small flush. Drop them instead.
    if (seen_.bucket_count() > 1024) {
        seen_ = {};
    } else {
        seen_.clear();
    }
    emit changed(batch);
    deliver(batch);
}

void ModelWatcher::watch(QObject* receiver, std::vector<Target> targets, std::function<void()> onChange) {
    if (!receiver || targets.empty() || !onChange) return;
    Subscription subscription{receiver, std::move(targets), nullptr, std::move(onChange), {}};
    const std::uint64_t id = subscribe(receiver, std::move(subscription));
    // The targets are read from the stored record, because the parameter has been moved from.
    for (const Target& target : subscriptions_.at(id).targets) {
        std::vector<std::uint64_t>& ids = byObject_[target.object];
        // Ids only grow, so this subscription's id can only be at the back. For id 7 with targets
        // a.width, b.width, a.shape, the third finds 7 at the end of a's list and adds nothing.
        if (ids.empty() || ids.back() != id) ids.push_back(id); // one entry per object
    }
}

void ModelWatcher::watchConfiguration(QObject* receiver, const Configuration* configuration,
                                      std::function<void(const Batch&)> onChange) {
    if (!receiver || !configuration || !onChange) return;
    const std::uint64_t id = subscribe(receiver, Subscription{receiver, {}, configuration, {}, std::move(onChange)});
    byConfiguration_[configuration].push_back(id);
}

std::uint64_t ModelWatcher::subscribe(QObject* receiver, Subscription subscription) {
    const std::uint64_t id = nextId_++;
    subscriptions_.emplace(id, std::move(subscription));
    byReceiver_[receiver].push_back(id);
    // One destroyed connection serves all subscriptions of a receiver, since unwatch() ends them
    // together.
    if (!receiverConnections_.contains(receiver)) {
        receiverConnections_[receiver] =
            connect(receiver, &QObject::destroyed, this, [this, receiver] { unwatch(receiver); });
    }
    return id;
}

void ModelWatcher::unwatch(QObject* receiver) {
    const auto owned = byReceiver_.find(receiver);
    if (owned == byReceiver_.end()) return;
    // The ids are moved out first, because erasing the entry destroys the vector that held them.
    const std::vector<std::uint64_t> ids = std::move(owned->second);
    byReceiver_.erase(owned);
    if (const auto connection = receiverConnections_.find(receiver); connection != receiverConnections_.end()) {
        // Dropped along with its entry, so that a later watch() of the same receiver makes exactly
        // one new connection.
        disconnect(connection->second);
        receiverConnections_.erase(connection);
    }
    for (std::uint64_t id : ids) removeSubscription(id);
}

void ModelWatcher::removeSubscription(std::uint64_t id) {
    const auto found = subscriptions_.find(id);
    if (found == subscriptions_.end()) return;
    // An object named by two targets comes through here twice, and the second pass finds nothing
    // left to remove. Emptied lists are dropped, so an index entry means that somebody is
    // watching.
    auto forget = [id](auto& index, const auto& key) {
        const auto entry = index.find(key);
        if (entry == index.end()) return;
        std::erase(entry->second, id);
        if (entry->second.empty()) index.erase(entry);
    };
    for (const Target& target : found->second.targets) forget(byObject_, target.object);
    if (found->second.configuration) forget(byConfiguration_, found->second.configuration);
    subscriptions_.erase(found);
    deferred_.erase(id);
}

void ModelWatcher::deliver(const Batch& batch) {
    if (subscriptions_.empty()) return;
    ++delivering_;
    // Which subscriptions the batch concerns, found through the indexes.
    std::vector<std::uint64_t> due;
    std::unordered_map<const Configuration*, Batch> perConfiguration;
    for (const Notice& notice : batch) {
        if (const auto watched = byObject_.find(notice.object); watched != byObject_.end()) {
            for (std::uint64_t id : watched->second) {
                // at() relies on removeSubscription() clearing the indexes with the record. No
                // callback runs during this search, so the lists cannot change under the loop.
                const auto& targets = subscriptions_.at(id).targets;
                const bool named = std::any_of(targets.begin(), targets.end(), [&](const Target& target) {
                    return target.object == notice.object && (!target.field || *target.field == notice.field);
                });
                if (named) due.push_back(id);
            }
        }
        if (notice.configuration && byConfiguration_.contains(notice.configuration))
            perConfiguration[notice.configuration].push_back(notice);
    }
    for (const auto& [configuration, notices] : perConfiguration) {
        const auto& ids = byConfiguration_.at(configuration);
        due.insert(due.end(), ids.begin(), ids.end());
    }
    // An id is found once per matching notice, so ids 3, 1, 3 become 1, 3. Sorting by id gives the
    // order of subscribing, and unique() needs the sorted input.
    std::sort(due.begin(), due.end());
    due.erase(std::unique(due.begin(), due.end()), due.end());

    // In the order of subscribing, each once. A call may end or add subscriptions: one ended by
    // an earlier call is skipped, and one added now waits for the next batch.
    for (std::uint64_t id : due) {
        const auto found = subscriptions_.find(id);
        if (found == subscriptions_.end()) continue;
        // A due configuration watch was found through perConfiguration, so at() has its entry.
        // Object watches take no notices and get null.
        const Batch* notices =
            found->second.configuration ? &perConfiguration.at(found->second.configuration) : nullptr;
        if (!parked_.empty() && isParked(found->second.receiver)) {
            defer(id, notices);
            continue;
        }
        if (const auto missed = deferred_.find(id); missed != deferred_.end()) {
            // Unparked by an earlier call of this batch: one call with what it missed and this.
            defer(id, notices);
            // Taken out before the call, so that callUnparked() does not repeat it and anything
            // missed from now on starts a new entry.
            const Deferred deferred = std::move(missed->second);
            deferred_.erase(id);
            call(id, &deferred.notices);
            continue;
        }
        call(id, notices);
    }
    --delivering_;
    // A callback may call flush() and nest another delivery. Only the outermost one makes the
    // calls for views unparked meanwhile.
    if (delivering_ == 0) callUnparked();
}

// Works in two passes, because a callback may change deferred_ while it would be walked. The map
// is ordered by id, so the calls keep the order of subscribing, and entries still parked stay for
// later.
void ModelWatcher::callUnparked() {
    std::vector<std::pair<std::uint64_t, Deferred>> due;
    for (auto it = deferred_.begin(); it != deferred_.end();) {
        const auto subscription = subscriptions_.find(it->first);
        if (subscription == subscriptions_.end()) {
            it = deferred_.erase(it);
        } else if (!isParked(subscription->second.receiver)) {
            due.emplace_back(it->first, std::move(it->second));
            it = deferred_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [id, deferred] : due) call(id, &deferred.notices);
}

void ModelWatcher::call(std::uint64_t id, const Batch* notices) {
    const auto found = subscriptions_.find(id);
    if (found == subscriptions_.end()) return;
    if (found->second.configuration) {
        // A copy: the call may end its own subscription.
        const auto onChange = found->second.onConfigurationChange;
        onChange(notices ? *notices : Batch{});
    } else {
        const auto onChange = found->second.onChange;
        onChange();
    }
}

void ModelWatcher::defer(std::uint64_t id, const Batch* notices) {
    // The entry is made even without notices: for an object watch, its existence alone records
    // that a call was missed.
    Deferred& deferred = deferred_[id];
    if (!notices) return;
    for (const Notice& notice : *notices)
        if (deferred.seen.insert(NoticeKey{notice.object, notice.field.name(), notice.configuration}).second)
            deferred.notices.push_back(notice);
}

// Parking is not counted, so one unpark() undoes any number of park() calls on the same root. The
// destroyed connection removes the root's address, which a later object could otherwise reuse and
// appear parked.
void ModelWatcher::park(QObject* root) {
    if (!root || parked_.contains(root)) return;
    parked_[root] = connect(root, &QObject::destroyed, this, [this, root] { parked_.erase(root); });
}

void ModelWatcher::unpark(QObject* root) {
    const auto found = parked_.find(root);
    if (found == parked_.end()) return;
    disconnect(found->second);
    parked_.erase(found);
    // Within a batch (a tab switch is one), the rest of the batch comes first: a view due in it
    // is called once with everything, and the others when the batch ends.
    if (delivering_ == 0) callUnparked();
}

// Walks up the parents at the time of asking, so an object moved under another parent follows that
// parent's state.
bool ModelWatcher::isParked(const QObject* object) const {
    for (; object; object = object->parent())
        if (parked_.contains(object)) return true;
    return false;
}

bool ModelWatcher::touches(const Batch& batch, const ModelObject* object, std::optional<Field> field) {
    return std::any_of(batch.begin(), batch.end(), [&](const Notice& notice) {
        return notice.object == object && (!field || notice.field == *field);
    });
}

} // namespace kq
