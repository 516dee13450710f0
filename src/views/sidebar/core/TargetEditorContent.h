#pragma once

// What the tap/hold and multi-tap editors show for a target, decided from its current values.

#include "model/actions/TapHoldType.h"

namespace kq {

class ToDetail;

// The tap/hold editor: a grey notice while tap/hold is off; otherwise the style picker, "lazy"
// and the "Threshold" switch of the chosen style, with its slider while that switch is on. Each is
// shown where its setting takes effect (ToDetail.h).
struct TapHoldOptionsContent {
    enum class Kind { notEnabled, chord, duration };
    Kind kind = Kind::notEnabled;
    bool thresholdEnabled = false; // the chosen style's switch
    double threshold = 0.0;        // the chosen style's stored value, as stored

    static TapHoldOptionsContent of(const ToDetail& target);
    friend bool operator==(const TapHoldOptionsContent&, const TapHoldOptionsContent&) = default;
};

// The multi-tap editor: a grey notice while multi-tap is off; the repeat notices while tap/hold is
// on in the chord style (steps are kept but not offered); otherwise the steps and "add".
enum class MultiActionsContent { notEnabled, repeatOnly, steps };
MultiActionsContent multiActionsContent(const ToDetail& target);

// The multi-tap editor's switches, each shown while its setting takes effect, whether multi-tap is
// on or not (ToDetail.h): a setting that still shapes the rule file can be seen and switched off.
struct MultiActionsSwitches {
    bool repeat = false;    // "Repeat": tap/hold on in the chord style
    bool threshold = false; // "Threshold", with its slider while it is on
    static MultiActionsSwitches of(const ToDetail& target);
    friend bool operator==(const MultiActionsSwitches&, const MultiActionsSwitches&) = default;
};

// Whether step rows show their hold keycap: the owning target's tap/hold switch.
bool stepsShowHold(const ToDetail& target);

} // namespace kq
