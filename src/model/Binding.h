#pragma once

// A read/write accessor of one place in the model: a getter and a setter that address the place
// afresh on every call (they hold the objects and selectors that lead to it, never the value).

#include <functional>

namespace kq {

template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;
};

} // namespace kq
