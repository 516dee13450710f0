// The arrow keys' ring over a surface of keys: from a known key, each direction reaches the
// nearest key that way, keeping to its row or column, and stops at the edge.

#include <gtest/gtest.h>

#include "views/keycap/core/FocusMoves.h"

using namespace kq;

namespace {

// Two staggered rows of a keyboard, 10-point keys on a 10-point pitch, and a wide key below:
//   row 0:  Q(0)  W(1)  E(2)  R(3)
//   row 1:    A(4)  S(5)  D(6)
//   row 2:  [------ space(7) ------]
const std::vector<Rect> kKeys{
    {0, 0, 10, 10},  {10, 0, 10, 10},  {20, 0, 10, 10},  {30, 0, 10, 10}, // Q W E R
    {4, 10, 10, 10}, {14, 10, 10, 10}, {24, 10, 10, 10},                  // A S D
    {5, 20, 30, 10},                                                      // space
};

struct Move {
    std::size_t from;
    FocusDirection direction;
    std::optional<std::size_t> to;
};

} // namespace

TEST(FocusMoves, EachArrowReachesTheNearestKeyThatWay) {
    const std::vector<Move> moves{
        {1, FocusDirection::right, 2},            // W → E, along the row
        {1, FocusDirection::left, 0},             // W → Q
        {3, FocusDirection::right, std::nullopt}, // R is the row's end: the ring stays
        {0, FocusDirection::up, std::nullopt},    // top row
        {1, FocusDirection::down, 5},             // W (centre 15) → S (19), nearer than A (9)
        {2, FocusDirection::down, 6},             // E (centre 25) → D (centre 29), nearer than S (19)
        {5, FocusDirection::up, 1},               // S → W
        {6, FocusDirection::down, 7},             // D → space
        {7, FocusDirection::up, 5},               // space (centre 20) → S (centre 19)
        {4, FocusDirection::right, 5},            // A → S, not the row above
        {4, FocusDirection::left, std::nullopt},  // A starts its row: Q above is no left move
        {6, FocusDirection::left, 5},             // D → S
        {9, FocusDirection::left, std::nullopt},  // no such key
    };
    for (const Move& move : moves) {
        EXPECT_EQ(nearestKeyInDirection(kKeys, move.from, move.direction), move.to)
            << "from " << move.from << " direction " << static_cast<int>(move.direction);
    }
}

TEST(FocusMoves, TheRingStartsTopLeftAndSkipsEmptyKeys) {
    EXPECT_EQ(firstKey(kKeys), std::optional<std::size_t>(0));
    EXPECT_EQ(firstKey({}), std::nullopt);
    // An empty rectangle (a gap) is never a stop.
    const std::vector<Rect> withGap{{0, 0, 0, 0}, {10, 0, 10, 10}, {20, 0, 10, 10}};
    EXPECT_EQ(firstKey(withGap), std::optional<std::size_t>(1));
    EXPECT_EQ(nearestKeyInDirection(withGap, 2, FocusDirection::left), std::optional<std::size_t>(1));
    EXPECT_EQ(nearestKeyInDirection(withGap, 1, FocusDirection::left), std::nullopt);
}
