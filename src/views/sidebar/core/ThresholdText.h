#pragma once

// The labels of the threshold sliders: the stored milliseconds as a whole number, then the unit.
// The tap/hold editor writes "1000 ms" (with a space), the multi-tap and combo editors "500ms".

#include <string>

namespace kq {

enum class ThresholdUnit { spaced, unspaced };

// A finite value within ±1e15 is truncated toward zero ("1234.9" reads 1234). Anything else (a
// value read from a file that no slider could produce) is shown as the plain number it is
// ("1e+20", "inf", "nan"), never converted, so the label cannot overflow and the stored value is
// left alone.
std::string thresholdText(double milliseconds, ThresholdUnit unit);

} // namespace kq
