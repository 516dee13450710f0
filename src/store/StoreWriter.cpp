#include "store/StoreWriter.h"

#include <utility>

namespace kq {

StoreWriter::StoreWriter() : thread_([this] { run(); }) {}

StoreWriter::~StoreWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StoreWriter::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void StoreWriter::idle() {
    std::unique_lock lock(mutex_);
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

void StoreWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return; // stopping, and nothing left
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        job();
        job = nullptr; // what it holds goes on this thread, before idle() returns
        lock.lock();
        running_ = false;
        if (jobs_.empty()) done_.notify_all();
    }
}

} // namespace kq
