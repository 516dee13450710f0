#pragma once

// Lookup tables keyed by a member enumeration. Each row names its member, so a table reads like
// the list it was copied from; coversInOrder() lets a static_assert prove that the table has one
// row per member, in declaration order, which makes indexing by member position safe.

#include <cstddef>

#include "keycodes/MemberEnum.h"

namespace kq::detail {

template <MemberEnum E, class Row, std::size_t N>
consteval bool coversInOrder(const Row (&rows)[N]) {
    if (N != memberCount<E>()) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].member != static_cast<E>(i)) return false;
    return true;
}

} // namespace kq::detail
