#pragma once

// The layouts a new configuration starts from: a basic keyboard and a MacBook's built-in
// keyboard, each for three regions, three sizes and with or without the function-key row, and an
// almost empty layout to be filled from scratch. Every call builds new keys, rows, devices and
// keymap; nothing is shared between two results.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "keycodes/KeycodeRegion.h"
#include "model/document/KeyboardSize.h"
#include "model/document/Keymap.h"

namespace kq {

class Configuration;

enum class KeyboardProduct : std::uint8_t { basic, builtin_keyboard, scratch };

inline constexpr std::array<KeyboardProduct, 3> kAllKeyboardProducts{
    KeyboardProduct::basic, KeyboardProduct::builtin_keyboard, KeyboardProduct::scratch};

// The label of the new-configuration sheet: "Basic", "MacBook Builtin Keyboard",
// "Totally from scratch".
std::string_view displayName(KeyboardProduct product);
// The name of a configuration made from the product: "Basic Config", "MacBook Config",
// "Scratch Config".
std::string_view configurationName(KeyboardProduct product);

// The template keymaps. The region picks the main block's layout and is the keymap's own region,
// so the keys export as that region's key codes. Only the main device is in use.
std::shared_ptr<Keymap> basicKeymap(KeyboardSize size, KeycodeRegion region, bool includeFunction);
// As basicKeymap, with the main device marked as the built-in keyboard.
std::shared_ptr<Keymap> builtinKeymap(KeyboardSize size, KeycodeRegion region, bool includeFunction);
// One key "a" in each device's main block and nothing else switched on.
std::shared_ptr<Keymap> scratchKeymap();

std::shared_ptr<Keymap> makeTemplateKeymap(KeycodeRegion region, bool includeFunction, KeyboardSize size,
                                           bool isBuiltinKeyboard);

// The blocks. With the function row the main block has six rows and its arrow cluster only at
// the built-in size (in row 6); without it five rows, the built-in bottom row, and the cluster
// always on in row 5.
std::shared_ptr<Rows> makeANSIMainRows(bool includeFunction, KeyboardSize size);
std::shared_ptr<Rows> makeISOMainRows(bool includeFunction, KeyboardSize size);
std::shared_ptr<Rows> makeJISMainRows(bool includeFunction, KeyboardSize size);
// Insert/home/page keys and an inverted-T of ordinary arrow keys; the cluster stays off.
std::shared_ptr<Rows> makeSubRows(bool includeFunction);
std::shared_ptr<Rows> makeTenkeyRows(bool includeFunction, bool isJIS);
std::shared_ptr<Rows> makeMouseRows();

// The keymap of a product: scratch ignores size, region and the function row.
std::shared_ptr<Keymap> templateKeymap(KeyboardProduct product, KeyboardSize size, KeycodeRegion region,
                                       bool includeFunction);
// A new configuration named after the product, with its template keymap and every other part at
// its default. It belongs to no store yet.
std::shared_ptr<Configuration> makeTemplateConfiguration(KeyboardProduct product, KeycodeRegion region,
                                                         KeyboardSize size, bool includeFunction);

} // namespace kq
