#pragma once

// One thread that writes to the store, so that the window's thread never waits for SQLite while
// the user works. Jobs run one at a time, in the order they were handed over; the window's thread
// waits for them (idle()) before it uses the store itself, so the store is only ever used by one
// thread at a time. That wait also matters for the window's input (below): a job that steps aside
// may do so inside SQLite, holding the store's connection and its write lock, so the window's
// thread clears the flag (idle() does) before it touches the store.

#include <atomic>
#include <chrono>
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
    using Clock = std::chrono::steady_clock;

    StoreWriter();
    // Runs what is still queued, then ends the thread.
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Queues a job; it must not throw. It steps aside for the window's input no later than
    // `stepAsideUntil`: from then on it runs on to its end, so a save that is due is written when
    // it was promised, however long the window answers input.
    void post(Job job, Clock::time_point stepAsideUntil = Clock::time_point::max());
    // Waits until every job handed over so far has run.
    void idle();
    // Whether a job is queued or running.
    bool busy() const;
    // How many jobs wait behind the one running.
    std::size_t waiting() const;

    // Whether the window is answering the user's input. A job shares the machine with the window
    // (on two cores, the window, its X server and this thread), so while the window answers a
    // click, a job waits at its next stepAside(). idle() and the end of the writer clear it: the
    // window then waits for the jobs.
    void setAnsweringInput(bool answering);
    bool answeringInput() const;
    // Called by a job between its parts: waits while the window answers input (up to the job's
    // time to step aside no longer).
    void stepAside();
    // stepAside() of the writer whose job runs on the calling thread; nothing on any other thread.
    // SQLite's file layer calls it before each read, write, sync and truncation of the store
    // (YieldingVfs), so a job steps aside inside SQLite's own write of a row too.
    static void stepAsideHere();
    // Whether a job of a writer runs on the calling thread.
    static bool jobRunsHere();
    // Whether a job waits in stepAside() now.
    bool steppingAside() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::condition_variable answered_;
    struct Queued {
        Job job;
        Clock::time_point stepAsideUntil;
    };
    std::deque<Queued> jobs_;
    Clock::time_point stepAsideUntil_ = Clock::time_point::max(); // of the job running
    bool running_ = false;
    bool stopping_ = false;
    // Written under the mutex; read without it where SQLite asks at every page.
    std::atomic<bool> answeringInput_ = false;
    bool steppingAside_ = false;
    std::thread thread_; // last: started once the rest is ready
};

} // namespace kq
