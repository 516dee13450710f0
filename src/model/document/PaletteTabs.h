#pragma once

// The tabs of the palettes that the editor selection keeps. JSON forms:
//   FromTab, CustomOrMacroTab, MacroTab  the keyed case without payload ({"qwertyKeyboard": {}}),
//                                        through keyedCaseJson / keyedCaseFromJson
//   ToTab                                the raw value string ("symbols"), through rawValueJson /
//                                        rawValueFromJson (model/EnumCoding.h)

#include <cstdint>

#include "keycodes/MemberEnum.h"

// clang-format off
#define KQ_FROM_TABS(X) X(qwertyKeyboard) X(modifiers) X(controls) X(symbols) X(mouse) X(all)
#define KQ_TO_TABS(X) X(qwertyKeyboard) X(layerAndModifierKeys) X(controls) X(symbols) X(mouse) X(all)
#define KQ_CUSTOM_OR_MACRO_TABS(X) X(macro) X(customizeKey)
#define KQ_MACRO_TABS(X) X(userMacro) X(storedMacro)
// clang-format on

namespace kq {

// The tab of the source-key palette.
enum class FromTab : std::uint8_t { KQ_FROM_TABS(KQ_MEMBER_ENUM_CASE) };
KQ_DEFINE_MEMBER_TRAITS(FromTab, "FromTab", KQ_FROM_TABS)

// The tab of the target-key palette.
enum class ToTab : std::uint8_t { KQ_TO_TABS(KQ_MEMBER_ENUM_CASE) };
KQ_DEFINE_MEMBER_TRAITS(ToTab, "ToTab", KQ_TO_TABS)

// What the remap and combo tabs offer as a target.
enum class CustomOrMacroTab : std::uint8_t { KQ_CUSTOM_OR_MACRO_TABS(KQ_MEMBER_ENUM_CASE) };
KQ_DEFINE_MEMBER_TRAITS(CustomOrMacroTab, "CustomOrMacroTab", KQ_CUSTOM_OR_MACRO_TABS)

// The tab of the macro palette.
enum class MacroTab : std::uint8_t { KQ_MACRO_TABS(KQ_MEMBER_ENUM_CASE) };
KQ_DEFINE_MEMBER_TRAITS(MacroTab, "MacroTab", KQ_MACRO_TABS)

} // namespace kq
