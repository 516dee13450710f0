#pragma once

// The drag move of a list's rows, shared by every reorderable list (combos, their keys, user
// macros, macro steps).

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <set>
#include <vector>

namespace kq {

// Takes the elements at `offsets` out (keeping their order) and puts them before the element that
// stood at `destination` before the move; at the end when `destination` is the count. Offsets
// outside the list are ignored; a destination past the end counts as the end.
template <typename T>
std::vector<T> movedElements(std::vector<T> elements, const std::set<std::size_t>& offsets, std::size_t destination) {
    destination = std::min(destination, elements.size());
    std::vector<T> moving, before, after;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (offsets.contains(i)) moving.push_back(std::move(elements[i]));
        else if (i < destination) before.push_back(std::move(elements[i]));
        else after.push_back(std::move(elements[i]));
    }
    before.insert(before.end(), std::make_move_iterator(moving.begin()), std::make_move_iterator(moving.end()));
    before.insert(before.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
    return before;
}

} // namespace kq
