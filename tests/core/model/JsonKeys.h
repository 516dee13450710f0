#pragma once

#include <string>
#include <vector>

#include "coding/Coding.h"

namespace kq::test {

// An object's keys in their stored order, to check what a writer puts out and in which order.
inline std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

} // namespace kq::test
