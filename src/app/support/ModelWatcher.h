#pragma once

// Hands the model's change notices to the views once per event-loop turn, never from inside the
// setter that made the change: a widget that edits the model is not re-entered from its own
// handler, and a burst of writes refreshes each view once.

#include <QObject>

#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/ChangeHub.h"

namespace kq {

class ModelWatcher : public QObject {
    Q_OBJECT
public:
    explicit ModelWatcher(QObject* parent = nullptr);

    // Delivers what has been collected now, instead of on the next turn.
    void flush();

    // Whether the batch names this object (and field, when one is given). The object is compared
    // by address only: a notice may name an object that no longer exists.
    static bool touches(const std::vector<Notice>& batch, const ModelObject* object,
                        FieldName field = {});

signals:
    // The notices since the last batch, each object and field once, in first-write order.
    void changed(const std::vector<kq::Notice>& batch);

private:
    void collect(const Notice& notice);

    struct NoticeHash {
        std::size_t operator()(const Notice& n) const noexcept {
            return std::hash<const void*>()(n.object) ^ (std::hash<std::string_view>()(n.field) << 1);
        }
    };

    ChangeHub::Subscription subscription_;
    std::vector<Notice> pending_;
    std::unordered_set<Notice, NoticeHash> seen_;
    bool scheduled_ = false;
};

} // namespace kq
