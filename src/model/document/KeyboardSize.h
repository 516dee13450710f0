#pragma once

// The size of keyboard chosen for a new layout. It sets which blocks of a device start switched
// on; it is never stored.

#include <array>
#include <cstdint>
#include <string_view>

namespace kq {

enum class KeyboardSize : std::uint8_t { fullSize, tenkeyLessSize, builtinSize };

inline constexpr std::array<KeyboardSize, 3> kAllKeyboardSizes{KeyboardSize::fullSize, KeyboardSize::tenkeyLessSize,
                                                               KeyboardSize::builtinSize};

// The label of the new-configuration sheet.
constexpr std::string_view displayName(KeyboardSize size) {
    switch (size) {
    case KeyboardSize::fullSize: return "FullSize";
    case KeyboardSize::tenkeyLessSize: return "TenkeyLess";
    case KeyboardSize::builtinSize: return "Builtin";
    }
    return "FullSize";
}

} // namespace kq
