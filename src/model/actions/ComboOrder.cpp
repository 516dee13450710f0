/*
 * Sorts a combo list in place by descending key count, a null entry counting as zero keys.
 */
#include "model/actions/ComboOrder.h"

#include <algorithm>
#include <functional>

namespace kq {

void sortCombos(ComboArray::Combos& combos) {
    std::ranges::stable_sort(combos, std::greater<>{}, [](const std::shared_ptr<Combo>& combo) {
        return combo ? combo->simultaneouses().size() : 0;
    });
}

} // namespace kq
