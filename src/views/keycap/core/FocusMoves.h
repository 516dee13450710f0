#pragma once

// Moving a keyboard focus ring over a painted surface of keys: the key nearest to the focused one
// in the direction of an arrow key, by the keys' rectangles.

#include <cstddef>
#include <optional>
#include <vector>

#include "views/keycap/core/KeycapGeometry.h"

namespace kq {

enum class FocusDirection { left, right, up, down };

// The index of the key whose centre lies beyond the centre of keys[from] in `direction` and is
// nearest to it, counting distance across the direction twice as much as along it; left and right
// keep to the keys that share some height with it (its row). Nothing when no key lies that way.
std::optional<std::size_t> nearestKeyInDirection(const std::vector<Rect>& keys, std::size_t from,
                                                 FocusDirection direction);

// Where the ring starts on a surface without one: the key nearest to its top-left corner.
std::optional<std::size_t> firstKey(const std::vector<Rect>& keys);

} // namespace kq
