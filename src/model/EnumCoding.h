#pragma once

// JSON forms of the small closed enumerations of the model (declared as member enumerations, so
// their case names, order and list of all cases come from MemberEnum.h):
//   raw-value form   "layer3"           Layer, SpecificCondition, TapHoldType, ...
//   keyed-case form  {"remap": {}}      SelectedTab and the palette tabs

#include "keycodes/MemberEnum.h"
#include "coding/Coding.h"

namespace kq {

template <MemberEnum E>
Json rawValueJson(E value) {
    return std::string(rawValue(value));
}

template <MemberEnum E>
E rawValueFromJson(const Json& value, const CodingPath& path = {}) {
    return static_cast<E>(
        json_read::rawValueCase(value, MemberEnumTraits<E>::rawValues, path, MemberEnumTraits<E>::name));
}

template <MemberEnum E>
Json keyedCaseJson(E value) {
    return json_write::keyedCase(rawValue(value));
}

template <MemberEnum E>
E keyedCaseFromJson(const Json& value, const CodingPath& path = {}) {
    return static_cast<E>(
        json_read::keyedUnitCase(value, MemberEnumTraits<E>::rawValues, path, MemberEnumTraits<E>::name));
}

} // namespace kq
