#pragma once

// The median of a benchmark's samples: what it reports, as one slow sample on a busy machine
// moves it little.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kq::bench {

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace kq::bench
