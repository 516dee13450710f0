#pragma once

// The style of a tap/hold pair, and the half of a target that a view shows or a recording fills.

#include <cstdint>

#include "keycodes/MemberEnum.h"

#define KQ_TAP_HOLD_TYPES(X) X(chord) X(duration)
#define KQ_TAP_OR_HOLD(X) X(tap) X(hold)

namespace kq {

// JSON form: the raw value string ("chord", "duration").
enum class TapHoldType : std::uint8_t { KQ_TAP_HOLD_TYPES(KQ_MEMBER_ENUM_CASE) };
KQ_DEFINE_MEMBER_TRAITS(TapHoldType, "TapHoldType", KQ_TAP_HOLD_TYPES)

enum class TapOrHold : std::uint8_t { KQ_TAP_OR_HOLD(KQ_MEMBER_ENUM_CASE) };
KQ_DEFINE_MEMBER_TRAITS(TapOrHold, "TapOrHold", KQ_TAP_OR_HOLD)

} // namespace kq
