#pragma once

// A recording marker that belongs to a view (a keycap's marker, the "next" marker of a combo list
// or of a macro's steps): one Boolean that the view and the recorder hold together. The view
// draws it and listens to it; the recorder raises it while it waits for a key and lowers it when
// that recording ends. Shared ownership, so a view that goes away during a recording leaves the
// recorder holding a live flag, not freed memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kq {

class RecordingFlag : public std::enable_shared_from_this<RecordingFlag> {
public:
    using Listener = std::function<void(bool)>;

    static std::shared_ptr<RecordingFlag> make() { return std::make_shared<RecordingFlag>(); }

    bool value() const noexcept { return value_; }
    // Stores the value and, when it changed, tells each listener.
    void set(bool value);

    // A registered listener; unregisters when destroyed (also after the flag is gone).
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription() { reset(); }
        void reset();

    private:
        friend class RecordingFlag;
        Subscription(std::weak_ptr<RecordingFlag> flag, std::uint64_t id) : flag_(std::move(flag)), id_(id) {}
        std::weak_ptr<RecordingFlag> flag_;
        std::uint64_t id_ = 0;
    };

    // Calls `listener` with the new value after every change. The flag must be held by a
    // shared_ptr.
    [[nodiscard]] Subscription subscribe(Listener listener);

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Listener> listener;
    };
    bool value_ = false;
    std::uint64_t nextId_ = 1;
    std::vector<Entry> listeners_;
};

} // namespace kq
