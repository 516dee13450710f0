#pragma once

// The combo tab's list rules without Qt: the fan of blank caps behind a combo's face, the order
// the list shows, and the list's fixed measures (the drag move of stored rows is
// movedElements).

#include <cstddef>
#include <set>
#include <vector>

#include "model/actions/ComboCollection.h"
#include "model/document/KeyShape.h"
#include "views/widgets/core/MovedElements.h"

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

// The list's fixed width (65 × 365 / 190), the same at every key size.
inline constexpr double kComboListWidth = 65.0 * 365.0 / key_design::kUnit;

// Where a row's key count sits, from the centre of its cell: half a one-unit square keytop at the
// key size `baseSize` (28.9079, 28.0526 at 65).
struct LabelOffset {
    double x;
    double y;
};
LabelOffset comboCountLabelOffset(double baseSize, double unitSize = 1.0);

} // namespace kq
