#pragma once

// The six rows of a block of keys.

#include "keycodes/MemberEnum.h"
#include "coding/Coding.h"

// clang-format off
#define KQ_ROW_INDEXES(X) X(row1) X(row2) X(row3) X(row4) X(row5) X(row6)
// clang-format on

namespace kq {

KQ_DEFINE_MEMBER_ENUM(RowIndex, KQ_ROW_INDEXES)
KQ_DEFINE_MEMBER_TRAITS(RowIndex, "RowIndex", KQ_ROW_INDEXES)

inline constexpr auto kAllRowIndexes = allMembers<RowIndex>();
inline constexpr std::size_t kRowCount = kAllRowIndexes.size();

constexpr std::size_t indexOf(RowIndex row) { return static_cast<std::size_t>(row); }

// {"row6": {}}
Json toJson(RowIndex row);
// Exactly one member named "row1" … "row6" (others are ignored) whose value is an object.
RowIndex rowIndexFromJson(const Json& value, const CodingPath& path = {});

} // namespace kq
