#pragma once

// Hands the model's change notices to the views once per event-loop turn, never from inside the
// setter that made the change: a widget that edits the model is not re-entered from its own
// handler, and a burst of writes refreshes each view once.
//
// A view subscribes to what it shows and is called at most once per batch:
//   watcher.watch(this, {{key.get(), KeyboardKey::widthField}, {key.get(), KeyboardKey::shapeField}},
//                 [this] { update(); });
//   watcher.watchConfiguration(this, configuration.get(), [this](const ModelWatcher::Batch& batch) {...});
// A subscription ends when its receiver is destroyed or unwatch(receiver) is called.

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/ChangeHub.h"

namespace kq {

class ModelWatcher : public QObject {
    Q_OBJECT
public:
    using Batch = std::vector<Notice>;

    // One watched field of one object; without a field, any field of the object.
    struct Target {
        const ModelObject* object;
        std::optional<Field> field = std::nullopt;
    };

    explicit ModelWatcher(QObject* parent = nullptr);
    ~ModelWatcher() override;

    // Delivers what has been collected now, instead of on the next turn.
    void flush();

    // Calls `onChange` once in every batch that names one of `targets`, until `receiver` is
    // destroyed. Objects are compared by address only: a watch of an object that is gone is
    // harmless, and the view decides what to read again.
    void watch(QObject* receiver, std::vector<Target> targets, std::function<void()> onChange);
    // Calls `onChange` once in every batch that holds notices of `configuration`, with those
    // notices (in first-write order), until `receiver` is destroyed.
    void watchConfiguration(QObject* receiver, const Configuration* configuration,
                            std::function<void(const Batch&)> onChange);
    // Ends every subscription of `receiver` (to watch something else, say).
    void unwatch(QObject* receiver);

    // A view kept hidden (its tab is not shown) follows nothing while parked: the subscriptions
    // of `root` and of every object under it are not called. unpark() calls each one that missed
    // a batch once, in the order of subscribing, with every notice it missed, so the view is
    // current before it shows again.
    void park(QObject* root);
    void unpark(QObject* root);
    bool isParked(const QObject* object) const;

    // Whether the batch names this object (and field, when one is given). The object is compared
    // by address only: a notice may name an object that no longer exists.
    static bool touches(const Batch& batch, const ModelObject* object, std::optional<Field> field = std::nullopt);

signals:
    // Every notice since the last batch, each object and field once (once per configuration, in
    // the rare batch that writes one object for two), in first-write order. Sent before the
    // subscriptions are called.
    void changed(const std::vector<kq::Notice>& batch);

private:
    struct Subscription {
        QObject* receiver;
        std::vector<Target> targets;                  // object watches
        const Configuration* configuration = nullptr; // configuration watches
        std::function<void()> onChange;
        std::function<void(const Batch&)> onConfigurationChange;
    };
    struct NoticeKey {
        const ModelObject* object;
        std::string_view field;
        const Configuration* configuration;
        friend bool operator==(const NoticeKey&, const NoticeKey&) = default;
    };
    struct NoticeKeyHash {
        std::size_t operator()(const NoticeKey& key) const noexcept {
            return std::hash<const void*>()(key.object) ^ (std::hash<std::string_view>()(key.field) << 1) ^
                   (std::hash<const void*>()(key.configuration) << 2);
        }
    };

    void collect(const Notice& notice);
    std::uint64_t subscribe(QObject* receiver, Subscription subscription);
    void removeSubscription(std::uint64_t id);
    void deliver(const Batch& batch);
    void defer(std::uint64_t id, const Batch* notices);
    void call(std::uint64_t id, const Batch* notices);
    void callUnparked();

    // Missed notices of a parked subscription, each object and field once.
    struct Deferred {
        Batch notices;
        std::unordered_set<NoticeKey, NoticeKeyHash> seen;
    };

    ChangeHub::Subscription hubSubscription_;
    Batch pending_;
    std::unordered_set<NoticeKey, NoticeKeyHash> seen_;
    bool scheduled_ = false;

    // Subscriptions by id (ids grow, so the map's order is the order of subscribing), and the
    // indexes that find them from a notice without looking at every one.
    std::map<std::uint64_t, Subscription> subscriptions_;
    std::unordered_map<const ModelObject*, std::vector<std::uint64_t>> byObject_;
    std::unordered_map<const Configuration*, std::vector<std::uint64_t>> byConfiguration_;
    std::unordered_map<QObject*, std::vector<std::uint64_t>> byReceiver_;
    std::unordered_map<QObject*, QMetaObject::Connection> receiverConnections_;
    std::uint64_t nextId_ = 1;

    std::unordered_map<const QObject*, QMetaObject::Connection> parked_;
    std::map<std::uint64_t, Deferred> deferred_;
    int delivering_ = 0; // depth of deliver() calls under way
};

} // namespace kq
