/*
 * Calculates the combo list's fan, shown order and count position from the arguments alone,
 * keeping no state.
 */
#include "model/document/KeyShape.h"
#include "views/combos/core/ComboListRules.h"

#include <cmath>

#include "model/actions/ComboOrder.h"

namespace kq {

std::vector<FanCap> comboFan(std::size_t keyCount) {
    std::vector<FanCap> caps;
    caps.reserve(keyCount);
    // Testing before the decrement lets the unsigned index stop after 0: 3 keys give caps 2, 1, 0,
    // the first at opacity 0.37, 20 degrees and scale 0.98.
    for (std::size_t i = keyCount; i-- > 0;) {
        const double d = static_cast<double>(i);
        caps.push_back({i, std::exp(-0.5 * d), 10.0 * d, 1.0 - 0.01 * d});
    }
    return caps;
}

// The test keeps an empty combo from wrapping round to a huge count.
std::size_t visibleFanCaps(std::size_t keyCount) { return keyCount > 0 ? keyCount - 1 : 0; }

ComboArray::Combos displayedCombos(const ComboArray::Combos& stored, bool sorted) {
    ComboArray::Combos shown = stored;
    if (sorted) sortCombos(shown);
    return shown;
}

LabelOffset comboCountLabelOffset(double baseSize, double unitSize) {
    const double width = unitSize * baseSize - 21.0 * baseSize / key_design::kUnit;
    const double height = key_design::kCellHeight * baseSize / key_design::kUnit - 21.0 * baseSize / key_design::kUnit;
    return {width / 2.0, height / 2.0};
}

} // namespace kq
