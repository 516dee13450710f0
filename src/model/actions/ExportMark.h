#pragma once

// The export-failure mark of a target or a macro step, as the objects store it: a flag whose set
// copies are counted in the whole process. Each export takes every mark of its configuration off
// first, a walk of every target (some 33,000 on the largest configuration, 260,000 at eight times
// its keys, where the walk alone misses the cache on each); with no mark set anywhere there is
// nothing to take off, and the count says so without the walk. Copies kept for Undo and Redo count
// too, so the count may say "some" where the document holds none, never "none" where it holds one.

#include <atomic>
#include <cstddef>

namespace kq {

class ExportMark {
public:
    ExportMark(bool set = false) noexcept : set_(set) { add(); }
    ExportMark(const ExportMark& other) noexcept : set_(other.set_) { add(); }
    ExportMark& operator=(const ExportMark& other) noexcept {
        if (set_ != other.set_) {
            remove();
            set_ = other.set_;
            add();
        }
        return *this;
    }
    ~ExportMark() { remove(); }

    explicit operator bool() const noexcept { return set_; }
    friend bool operator==(const ExportMark& a, const ExportMark& b) noexcept { return a.set_ == b.set_; }

    // How many set marks live in the process; whether a mark may be set anywhere (false when none is).
    static std::size_t setCount() noexcept { return counter().load(std::memory_order_relaxed); }
    static bool anySet() noexcept { return setCount() != 0; }

private:
    static std::atomic<std::size_t>& counter() noexcept {
        static std::atomic<std::size_t> count{0};
        return count;
    }
    void add() noexcept {
        if (set_) counter().fetch_add(1, std::memory_order_relaxed);
    }
    void remove() noexcept {
        if (set_) counter().fetch_sub(1, std::memory_order_relaxed);
    }

    bool set_;
};

} // namespace kq
