#pragma once

// The combo tab's list rules without Qt: the fan of blank caps behind a combo's face, the order
// the list shows, the drag move of stored rows, and the list's fixed measures.

#include <cstddef>
#include <set>
#include <vector>

#include "model/actions/ComboCollection.h"

namespace kq {

// One blank cap of the fan, as drawn behind the combo's face.
struct FanCap {
    std::size_t index;      // 0 lies right under the face
    double opacity;         // e^(-0.5·i)
    double rotationDegrees; // 10·i, clockwise
    double scale;           // 1 - 0.01·i
};

// The caps of a combo with `keyCount` keys in drawing order (the farthest first, cap 0 last).
std::vector<FanCap> comboFan(std::size_t keyCount);
// How many caps show behind the face: cap 0 coincides with it.
std::size_t visibleFanCaps(std::size_t keyCount);

// The rows the list shows: the stored order, or (sorted) more keys first, stable, through
// sortCombos. The stored list is never changed.
ComboArray::Combos displayedCombos(const ComboArray::Combos& stored, bool sorted);

// Takes the elements at `offsets` out (keeping their order) and puts them before the element that
// stood at `destination` before the move; at the end when `destination` is the count. Offsets
// outside the list are ignored; a destination past the end counts as the end.
template <typename T>
std::vector<T> movedElements(const std::vector<T>& elements, const std::set<std::size_t>& offsets,
                             std::size_t destination) {
    std::vector<T> moving;
    std::vector<T> staying;
    std::size_t before = 0; // staying elements that stood before the destination
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (offsets.contains(i)) {
            moving.push_back(elements[i]);
        } else {
            staying.push_back(elements[i]);
            if (i < destination) ++before;
        }
    }
    staying.insert(staying.begin() + static_cast<std::ptrdiff_t>(before), moving.begin(), moving.end());
    return staying;
}

// The list's fixed width (65 × 365 / 190), the same at every key size.
inline constexpr double kComboListWidth = 65.0 * 365.0 / 190.0;

// Where a row's key count sits, from the centre of its cell: half a one-unit square keytop at the
// key size `baseSize` (28.9079, 28.0526 at 65).
struct LabelOffset {
    double x;
    double y;
};
LabelOffset comboCountLabelOffset(double baseSize, double unitSize = 1.0);

} // namespace kq
