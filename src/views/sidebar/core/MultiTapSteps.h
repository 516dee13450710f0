#pragma once

// Editing the steps of a multi-tap action: add, delete, move and reset a half. Each is one undo
// step, and each addresses steps by identity (their ids), never by a position captured earlier.

#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "model/Uuid.h"
#include "model/actions/TapHoldType.h"

namespace kq {

class MultiTapHoldCollection;
class ToDetail_multi;

// Appends a new step (both halves not customized); returns it.
std::shared_ptr<ToDetail_multi> addStep(MultiTapHoldCollection& steps);
// Removes the step with `id`; false (and nothing changed) when it is not there.
bool deleteStep(MultiTapHoldCollection& steps, const Uuid& id);

// The list move: the elements at `sources` (kept in their relative order) land before the element
// that stood at `destination` before the move, or at the end when `destination` is the length.
// Sources past the end are ignored; a destination past the end means the end.
template <class T>
std::vector<T> movedOffsets(const std::vector<T>& list, const std::set<std::size_t>& sources, std::size_t destination) {
    std::vector<T> moving;
    std::vector<T> staying;
    std::size_t insertAt = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (sources.contains(i)) {
            moving.push_back(list[i]);
        } else {
            if (i < destination) ++insertAt;
            staying.push_back(list[i]);
        }
    }
    staying.insert(staying.begin() + static_cast<std::ptrdiff_t>(insertAt), moving.begin(), moving.end());
    return staying;
}

// Moves steps by position in the ordered list and stores the new order.
void moveSteps(MultiTapHoldCollection& steps, const std::set<std::size_t>& sources, std::size_t destination);
// Moves the step with `id` so that it lands before the step with `before` (at the end when
// `before` is none or not listed). False when `id` is not listed.
bool moveStep(MultiTapHoldCollection& steps, const Uuid& id, const Uuid* before);

// One half of a step back to a new step's values ("Reset Custom"): not customized, new default
// output and modifiers, no macro, the default macro's identifier. The other half stays. A half
// already at those values is left alone and no undo step is made: false then.
bool resetStepHalf(ToDetail_multi& step, TapOrHold half);

} // namespace kq
