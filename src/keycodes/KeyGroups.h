/*
 * Each list here is expanded twice: once into the enumerators of a uint8_t enum class, and once
 * into a table of the same names as strings. A member's position in its list is therefore both its
 * numeric value and its index in that table. The macros at the end bring the resulting enums into
 * a key code class and generate its categories and constructors, so that a key code can be held as
 * a category plus a small member index.
 */
#pragma once

// The five member enumerations that both key code families share.

#include "keycodes/MemberEnum.h"

// clang-format off
#define KQ_MODIFIER_KEYS(X) \
    X(caps_lock) \
    X(left_control) \
    X(left_shift) \
    X(left_option) \
    X(left_command) \
    X(right_control) \
    X(right_shift) \
    X(right_option) \
    X(right_command) \
    X(keyboard_fn)

#define KQ_LETTER_KEYS(X) \
    X(a) \
    X(b) \
    X(c) \
    X(d) \
    X(e) \
    X(f) \
    X(g) \
    X(h) \
    X(i) \
    X(j) \
    X(k) \
    X(l) \
    X(m) \
    X(n) \
    X(o) \
    X(p) \
    X(q) \
    X(r) \
    X(s) \
    X(t) \
    X(u) \
    X(v) \
    X(w) \
    X(x) \
    X(y) \
    X(z)

// List order sets the value, not the digit: one is 0, two is 1 and zero comes last as 9. Convert
// through the name, never by arithmetic on the value.
#define KQ_NUMBER_KEYS(X) \
    X(one) \
    X(two) \
    X(three) \
    X(four) \
    X(five) \
    X(six) \
    X(seven) \
    X(eight) \
    X(nine) \
    X(zero)

// The six keys before keypad_1 give it the value 6, and keypad_0 follows keypad_9 as 15.
#define KQ_KEYPAD_KEYS(X) \
    X(keypad_num_lock) \
    X(keypad_slash) \
    X(keypad_asterisk) \
    X(keypad_hyphen) \
    X(keypad_plus) \
    X(keypad_enter) \
    X(keypad_1) \
    X(keypad_2) \
    X(keypad_3) \
    X(keypad_4) \
    X(keypad_5) \
    X(keypad_6) \
    X(keypad_7) \
    X(keypad_8) \
    X(keypad_9) \
    X(keypad_0) \
    X(keypad_period) \
    X(keypad_equal_sign) \
    X(keypad_comma)

// Values start at 0 while names start at 1, so button1 is 0 and button32 is 31.
#define KQ_MOUSE_BUTTONS(X) \
    X(button1) \
    X(button2) \
    X(button3) \
    X(button4) \
    X(button5) \
    X(button6) \
    X(button7) \
    X(button8) \
    X(button9) \
    X(button10) \
    X(button11) \
    X(button12) \
    X(button13) \
    X(button14) \
    X(button15) \
    X(button16) \
    X(button17) \
    X(button18) \
    X(button19) \
    X(button20) \
    X(button21) \
    X(button22) \
    X(button23) \
    X(button24) \
    X(button25) \
    X(button26) \
    X(button27) \
    X(button28) \
    X(button29) \
    X(button30) \
    X(button31) \
    X(button32)
// clang-format on

namespace kq {

// The enums come first because each traits specialisation names its enum type. Both lines for a
// type must pass the same list, or values and raw names drift apart.
KQ_DEFINE_MEMBER_ENUM(ModifierKeys, KQ_MODIFIER_KEYS)
KQ_DEFINE_MEMBER_ENUM(LetterKeys, KQ_LETTER_KEYS)
KQ_DEFINE_MEMBER_ENUM(NumberKeys, KQ_NUMBER_KEYS)
KQ_DEFINE_MEMBER_ENUM(KeypadKeys, KQ_KEYPAD_KEYS)
KQ_DEFINE_MEMBER_ENUM(MouseButtons, KQ_MOUSE_BUTTONS)

KQ_DEFINE_MEMBER_TRAITS(ModifierKeys, "ModifierKeys", KQ_MODIFIER_KEYS)
KQ_DEFINE_MEMBER_TRAITS(LetterKeys, "LetterKeys", KQ_LETTER_KEYS)
KQ_DEFINE_MEMBER_TRAITS(NumberKeys, "NumberKeys", KQ_NUMBER_KEYS)
KQ_DEFINE_MEMBER_TRAITS(KeypadKeys, "KeypadKeys", KQ_KEYPAD_KEYS)
KQ_DEFINE_MEMBER_TRAITS(MouseButtons, "MouseButtons", KQ_MOUSE_BUTTONS)

} // namespace kq

// Inside FromKeycode and ToKeycode: the shared groups under the family's own name, and the pieces
// generated from each family's category list.
#define KQ_SHARED_GROUP_ALIASES                                                                                        \
    using ModifierKeys = kq::ModifierKeys;                                                                             \
    using LetterKeys = kq::LetterKeys;                                                                                 \
    using NumberKeys = kq::NumberKeys;                                                                                 \
    using KeypadKeys = kq::KeypadKeys;                                                                                 \
    using MouseButtons = kq::MouseButtons;
// Where the constructor macro is expanded, KQ_KEYCODE_CLASS must name the enclosing class. The
// enum's type alone selects the constructor and the categoryFor overload, so an enum can serve
// only one category per class; a second would declare the same signatures again.
#define KQ_KEYCODE_CATEGORY_CASE(category, Enum) category,
#define KQ_KEYCODE_CATEGORY_CTOR(category, Enum)                                                                       \
    constexpr KQ_KEYCODE_CLASS(Enum m) : KeycodeBase(Category::category, static_cast<std::uint8_t>(m)) {}              \
    static constexpr Category categoryFor(Enum) { return Category::category; }
