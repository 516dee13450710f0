/*
 * Edits the step list of a multi-tap action, with each change wrapped in a named ActionScope.
 * Calls that would change nothing return before the scope opens, so they leave no undo step.
 * Moving by id is turned into positions on a fresh copy of the list and then goes through the same
 * path as moving by position.
 */
#include "views/sidebar/core/MultiTapSteps.h"

#include <algorithm>

#include "model/ChangeHub.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/ToDetail_multi.h"

namespace kq {

std::shared_ptr<ToDetail_multi> addStep(MultiTapHoldCollection& steps) {
    ActionScope action("Add Step");
    auto step = std::make_shared<ToDetail_multi>();
    steps.add(step);
    return step;
}

bool deleteStep(MultiTapHoldCollection& steps, const Uuid& id) {
    const auto& listed = steps._collection();
    if (std::ranges::none_of(listed, [&](const auto& step) { return step->id() == id; })) return false;
    ActionScope action("Delete Step");
    steps.remove(id);
    return true;
}

void moveSteps(MultiTapHoldCollection& steps, const std::set<std::size_t>& sources, std::size_t destination) {
    auto ordered = steps.collection();
    // With steps A, B, C, D, source 0 and destination 2, only B stays in front of the destination,
    // so A goes in at index 1: B, A, C, D.
    auto moved = movedOffsets(ordered, sources, destination);
    if (moved == ordered) return;
    ActionScope action("Move Step");
    steps.setCollection(std::move(moved));
}

bool moveStep(MultiTapHoldCollection& steps, const Uuid& id, const Uuid* before) {
    const auto ordered = steps.collection();
    const auto position = [&](const Uuid& wanted) {
        // An id that is not listed yields the list's length. For the moved step that means
        // failure; for `before` it means the end.
        return static_cast<std::size_t>(
            std::ranges::find_if(ordered, [&](const auto& step) { return step->id() == wanted; }) - ordered.begin());
    };
    const std::size_t source = position(id);
    if (source >= ordered.size()) return false;
    const std::size_t destination = before ? position(*before) : ordered.size();
    // Moving a step before itself gives the same order, so nothing is stored, but the result is
    // still true.
    moveSteps(steps, {source}, destination);
    return true;
}

bool resetStepHalf(ToDetail_multi& step, TapOrHold half) {
    // A half with nothing of its own: no step that changes nothing (nor the end of what Redo had).
    if (step.isHalfAtDefaults(half)) return false;
    ActionScope action("Reset Custom");
    // Both branches reset the same five values; a value added to one half needs its twin in the
    // other.
    if (half == TapOrHold::tap) {
        step.setIsCustomized_tap(false);
        step.setOutputAndDisplay_tap(std::make_shared<OutputAndDisplay>());
        step.setWithModifier_tap(std::make_shared<WithModifier>());
        step.setIsMacro_tap(false);
        step.setMacro_id_tap(defaultMacroIdentifier());
    } else {
        step.setIsCustomized_hold(false);
        step.setOutputAndDisplay_hold(std::make_shared<OutputAndDisplay>());
        step.setWithModifier_hold(std::make_shared<WithModifier>());
        step.setIsMacro_hold(false);
        step.setMacro_id_hold(defaultMacroIdentifier());
    }
    return true;
}

} // namespace kq
