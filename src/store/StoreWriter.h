#pragma once

// One thread that writes to the store, so that the window's thread never waits for SQLite while
// the user works. Jobs run one at a time, in the order they were handed over; the window's thread
// waits for them (idle()) before it uses the store itself, so the store is only ever used by one
// thread at a time.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kq {

class StoreWriter {
public:
    using Job = std::function<void()>;

    StoreWriter();
    // Runs what is still queued, then ends the thread.
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Queues a job; it must not throw.
    void post(Job job);
    // Waits until every job handed over so far has run.
    void idle();
    // Whether a job is queued or running.
    bool busy() const;
    // How many jobs wait behind the one running.
    std::size_t waiting() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> jobs_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_; // last: started once the rest is ready
};

} // namespace kq
