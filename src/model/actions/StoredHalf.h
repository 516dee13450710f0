#pragma once

// The description of the stored members of a tap or a hold half (TargetHalf.h), which a key's
// target and a multi-tap step both have: in the coding's order isCustomized, outputAndDisplay,
// withModifier, isMacro and macro_id, with the suffix _tap or _hold. The file form writes the half's
// members only when it is customized, its macro members only when it also plays a macro.

#include "model/StoredMembers.h"
#include "model/actions/DefaultMacro.h"

namespace kq::persist {

// The default macro's identifier, a half's macro until one is chosen.
inline constexpr auto defaultMacro = []() -> const std::string& { return defaultMacroIdentifier(); };

} // namespace kq::persist

// Five member descriptions of StoredMembers<Target>::list, for the half `suffix` (tap or hold).
#define KQ_STORED_HALF(Target, suffix)                                                                                 \
    ::kq::persist::value("isCustomized_" #suffix, &Target::isCustomized_##suffix##_,                                   \
                         &Target::setIsCustomized_##suffix, false),                                                    \
        ::kq::persist::object("outputAndDisplay_" #suffix, &Target::outputAndDisplay_##suffix##_,                      \
                              &Target::setOutputAndDisplay_##suffix,                                                   \
                              [](const Target& t) { return t.isCustomized_##suffix##_; }),                             \
        ::kq::persist::object("withModifier_" #suffix, &Target::withModifier_##suffix##_,                              \
                              &Target::setWithModifier_##suffix,                                                       \
                              [](const Target& t) { return t.isCustomized_##suffix##_; }),                             \
        ::kq::persist::value("isMacro_" #suffix, &Target::isMacro_##suffix##_, &Target::setIsMacro_##suffix, false,    \
                             [](const Target& t) { return t.isCustomized_##suffix##_ && t.isMacro_##suffix##_; }),     \
        ::kq::persist::value("macro_id_" #suffix, &Target::macro_id_##suffix##_, &Target::setMacro_id_##suffix,        \
                             ::kq::persist::defaultMacro,                                                              \
                             [](const Target& t) { return t.isCustomized_##suffix##_ && t.isMacro_##suffix##_; })
