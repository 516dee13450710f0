#pragma once

// Work handed to Qt's global thread pool, its result waited for through a future. Inside a pool
// thread the raster engine draws every fill itself instead of handing parts of it to the pool.

#include <QThreadPool>

#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace kq {

// Runs `work` on `pool` (Qt's global one unless given); the future gives its result, or rethrows
// what it threw.
template <typename Work>
std::future<std::invoke_result_t<Work>> startOnThreadPool(Work work, QThreadPool* pool = nullptr) {
    using Result = std::invoke_result_t<Work>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    std::future<Result> result = task->get_future();
    (pool ? pool : QThreadPool::globalInstance())->start([task] { (*task)(); });
    return result;
}

} // namespace kq
