/*
 * Runs queued jobs one at a time on a thread of its own. post() appends under the mutex and wakes
 * run(), which takes the front job and releases the mutex while it executes. The running job may
 * pause in stepAside() until the input flag falls or its deadline passes, so idle() and the
 * destructor clear the flag before they wait.
 */
#include "store/StoreWriter.h"

#include <utility>

namespace kq {

namespace {

// The writer whose job runs on this thread.
thread_local StoreWriter* jobsWriter = nullptr;

} // namespace

StoreWriter::StoreWriter() : thread_([this] { run(); }) {}

StoreWriter::~StoreWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        answeringInput_ = false;
    }
    wake_.notify_one();
    answered_.notify_all();
    // run() returns only once the queue is empty, so this blocks until the queued jobs have
    // finished.
    thread_.join();
}

void StoreWriter::post(Job job, Clock::time_point stepAsideUntil) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(job), stepAsideUntil});
    }
    wake_.notify_one();
}

void StoreWriter::idle() {
    std::unique_lock lock(mutex_);
    // The window waits for the jobs now: none may wait for it.
    answeringInput_ = false;
    answered_.notify_all();
    // An empty queue is not enough: run() pops a job before executing it.
    done_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

bool StoreWriter::busy() const {
    std::lock_guard lock(mutex_);
    return running_ || !jobs_.empty();
}

std::size_t StoreWriter::waiting() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void StoreWriter::setAnsweringInput(bool answering) {
    {
        std::lock_guard lock(mutex_);
        answeringInput_ = answering;
    }
    if (!answering) answered_.notify_all();
}

bool StoreWriter::answeringInput() const {
    std::lock_guard lock(mutex_);
    return answeringInput_;
}

void StoreWriter::stepAside() {
    // A cheap check without the lock; the wait below tests the flag again under the mutex.
    if (!answeringInput_.load(std::memory_order_relaxed)) return;
    std::unique_lock lock(mutex_);
    steppingAside_ = true;
    const auto answered = [this] { return !answeringInput_; };
    if (stepAsideUntil_ == Clock::time_point::max()) answered_.wait(lock, answered);
    else answered_.wait_until(lock, stepAsideUntil_, answered);
    steppingAside_ = false;
}

void StoreWriter::stepAsideHere() {
    if (jobsWriter) jobsWriter->stepAside();
}

bool StoreWriter::jobRunsHere() { return jobsWriter != nullptr; }

bool StoreWriter::steppingAside() const {
    std::lock_guard lock(mutex_);
    return steppingAside_;
}

void StoreWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return; // stopping, and nothing left
        Job job = std::move(jobs_.front().job);
        stepAsideUntil_ = jobs_.front().stepAsideUntil;
        jobs_.pop_front();
        running_ = true;
        // The job's own stepAside() locks this mutex, so holding it here would deadlock.
        lock.unlock();
        jobsWriter = this;
        job();
        job = nullptr; // what it holds goes on this thread, before idle() returns
        jobsWriter = nullptr;
        lock.lock();
        running_ = false;
        if (jobs_.empty()) done_.notify_all();
    }
}

} // namespace kq
