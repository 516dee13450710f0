/*
 * Maps a target's current values to what its editors display, without changing the target or
 * keeping any state.
 */
#include "views/sidebar/core/TargetEditorContent.h"

#include "model/actions/ToDetail.h"

namespace kq {

TapHoldOptionsContent TapHoldOptionsContent::of(const ToDetail& target) {
    // The chord style is asked first, so it wins if both settings were to take effect. If neither
    // does, the default result stands: not enabled, threshold off, 0.0.
    if (target.aloneTimeoutTakesEffect())
        return {Kind::chord, target.is_alone_timeout_enabled(), target.to_if_alone_timeout_milliseconds()};
    if (target.heldDownThresholdTakesEffect())
        return {Kind::duration, target.is_held_down_threshold_enabled(),
                target.to_if_held_down_threshold_milliseconds()};
    return {};
}

MultiActionsContent multiActionsContent(const ToDetail& target) {
    // Multi-tap being off outranks the chord check, so the repeat notices need both switches on.
    if (!target.isMultiTapHoldEnabled()) return MultiActionsContent::notEnabled;
    if (target.isTapHoldEnabled() && target.tapHoldType() == TapHoldType::chord) return MultiActionsContent::repeatOnly;
    return MultiActionsContent::steps;
}

MultiActionsSwitches MultiActionsSwitches::of(const ToDetail& target) {
    return {target.repeatTakesEffect(), target.multiTapThresholdTakesEffect()};
}

bool stepsShowHold(const ToDetail& target) { return target.isTapHoldEnabled(); }

} // namespace kq
