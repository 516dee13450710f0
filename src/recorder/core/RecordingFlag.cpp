#include "recorder/core/RecordingFlag.h"

#include <algorithm>
#include <utility>

namespace kq {

void RecordingFlag::set(bool value) {
    if (value_ == value) return;
    value_ = value;
    // A listener may subscribe or unsubscribe while being told: tell a copy of the list, keeping
    // each listener alive for its call, and skip one removed meanwhile.
    const std::vector<Entry> entries = listeners_;
    for (const Entry& entry : entries) {
        const bool stillListening = std::ranges::any_of(listeners_, [&](const Entry& e) { return e.id == entry.id; });
        if (stillListening) (*entry.listener)(value_);
    }
}

RecordingFlag::Subscription RecordingFlag::subscribe(Listener listener) {
    const std::uint64_t id = nextId_++;
    listeners_.push_back(Entry{id, std::make_shared<Listener>(std::move(listener))});
    return Subscription(weak_from_this(), id);
}

RecordingFlag::Subscription::Subscription(Subscription&& other) noexcept
    : flag_(std::move(other.flag_)), id_(std::exchange(other.id_, 0)) {}

RecordingFlag::Subscription& RecordingFlag::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        flag_ = std::move(other.flag_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void RecordingFlag::Subscription::reset() {
    if (id_ == 0) return;
    if (auto flag = flag_.lock())
        std::erase_if(flag->listeners_, [id = id_](const Entry& entry) { return entry.id == id; });
    id_ = 0;
    flag_.reset();
}

} // namespace kq
