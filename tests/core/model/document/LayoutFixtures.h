/*
 * Builds the parts of a keymap for layout tests, from the inside out: keys go into rows, rows into
 * a device, and three devices into a keymap. Arguments left out get plain defaults, so a test
 * names only what it is about.
 */
#pragma once

// Small builders for layout tests.

#include <memory>
#include <string>
#include <vector>

#include "model/document/Keymap.h"

namespace kq::test {

inline std::shared_ptr<KeyboardKey> key(FromKeycode code = FromKeycode(LetterKeys::a), double unitSize = 1.0,
                                        bool isSpacer = false, KeyShape shape = KeyShape::square) {
    return std::make_shared<KeyboardKey>(code, unitSize, shape, isSpacer, KeycodeRegion::ANSI);
}

// Carries the same source code as a default key(); only the spacer flag differs.
inline std::shared_ptr<KeyboardKey> spacer(double unitSize = 1.0) {
    return key(FromKeycode(LetterKeys::a), unitSize, true);
}

// Rows 1 … n from the lists given, the rest empty.
inline std::shared_ptr<Rows> rows(std::vector<Rows::Keys> lists, bool arrows = false, RowIndex at = RowIndex::row6) {
    Rows::RowLists all;
    // Stops at the shorter of the two, so lists beyond the last row are dropped.
    for (std::size_t i = 0; i < lists.size() && i < all.size(); ++i) all[i] = std::move(lists[i]);
    return Rows::make(std::move(all), arrows, at);
}

inline std::shared_ptr<Rows> emptyRows() { return rows({}); }

// The sub and tenkey blocks are left empty; only the main block is the caller's.
inline std::shared_ptr<DeviceRows> device(Devices section, std::shared_ptr<Rows> main,
                                          KeyboardSize size = KeyboardSize::builtinSize) {
    return std::make_shared<DeviceRows>(section, std::move(main), emptyRows(), emptyRows(), size, false);
}

inline std::shared_ptr<Keymap> keymap(std::shared_ptr<DeviceRows> other, std::shared_ptr<DeviceRows> main,
                                      std::shared_ptr<DeviceRows> mouse, DeviceSet inUse) {
    return std::make_shared<Keymap>(std::move(other), std::move(main), std::move(mouse), KeycodeRegion::ANSI,
                                    std::make_shared<DeviceSections>(std::move(inUse)));
}

// The letters of the keys' source codes, e.g. "abc"; "-" for a key that is no letter.
inline std::string letters(const Rows::Keys& keys) {
    std::string out;
    for (const auto& k : keys) {
        auto letter = k->fromDetail()->output().member<LetterKeys>();
        out += letter ? std::string(rawValue(*letter)) : std::string("-");
    }
    return out;
}

// Counts from 'a', so 'c' gives 2. This needs a lower-case letter and relies on LetterKeys listing
// the letters in order from zero.
inline FromKeycode letter(char c) { return FromKeycode(static_cast<LetterKeys>(c - 'a')); }

} // namespace kq::test
