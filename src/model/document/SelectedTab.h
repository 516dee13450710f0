#pragma once

// The editor tab of a configuration. JSON form: the keyed case without payload ({"remap": {}}),
// through keyedCaseJson / keyedCaseFromJson of model/EnumCoding.h.

#include <array>
#include <cstdint>

#include "keycodes/MemberEnum.h"

#define KQ_SELECTED_TABS(X) X(macro) X(deviceEdit) X(remap) X(combo)

namespace kq {

enum class SelectedTab : std::uint8_t { KQ_SELECTED_TABS(KQ_MEMBER_ENUM_CASE) };
KQ_DEFINE_MEMBER_TRAITS(SelectedTab, "SelectedTab", KQ_SELECTED_TABS)

constexpr std::array<SelectedTab, 4> allSelectedTabs() { return allMembers<SelectedTab>(); }

} // namespace kq
