#include "views/keycap/core/FocusMoves.h"

#include <cmath>
#include <limits>

namespace kq {

std::optional<std::size_t> nearestKeyInDirection(const std::vector<Rect>& keys, std::size_t from,
                                                 FocusDirection direction) {
    if (from >= keys.size()) return std::nullopt;
    constexpr double kSame = 0.5; // centres closer than this along the direction are level
    const Point origin = keys[from].center();
    std::optional<std::size_t> best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i == from || keys[i].isEmpty()) continue;
        const Point c = keys[i].center();
        const double dx = c.x - origin.x;
        const double dy = c.y - origin.y;
        double along = 0.0;
        double across = 0.0;
        switch (direction) {
        case FocusDirection::left: along = -dx, across = std::abs(dy); break;
        case FocusDirection::right: along = dx, across = std::abs(dy); break;
        case FocusDirection::up: along = -dy, across = std::abs(dx); break;
        case FocusDirection::down: along = dy, across = std::abs(dx); break;
        }
        if (along < kSame) continue;
        // Left and right keep to the row: the key must share some height with the focused one.
        const bool horizontal = direction == FocusDirection::left || direction == FocusDirection::right;
        if (horizontal && (keys[i].bottom() <= keys[from].top() || keys[i].top() >= keys[from].bottom())) continue;
        const double score = along + 2.0 * across;
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

std::optional<std::size_t> firstKey(const std::vector<Rect>& keys) {
    std::optional<std::size_t> best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].isEmpty()) continue;
        // Rows first: a key's top counts more than how far right it is.
        const double score = keys[i].y * 4.0 + keys[i].x;
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

} // namespace kq
