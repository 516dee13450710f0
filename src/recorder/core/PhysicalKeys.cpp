#include "recorder/core/PhysicalKeys.h"

#include <array>

#include "recorder/core/RecorderPorts.h"

namespace kq {

namespace {

// Indexed by evdev code (linux/input-event-codes.h); 0 marks a key without a virtual key code,
// which is safe because evdev code 0 is reserved and virtual key code 0 (the letter a) comes only
// from KEY_A.
constexpr std::array<std::uint16_t, 128> kEvdevToVirtual = [] {
    std::array<std::uint16_t, 128> map{};
    auto set = [&](std::uint32_t evdev, std::uint16_t virtualCode) { map[evdev] = virtualCode; };
    set(1, 53);                                                         // KEY_ESC
    set(2, 18), set(3, 19), set(4, 20), set(5, 21), set(6, 23);         // KEY_1 … KEY_5
    set(7, 22), set(8, 26), set(9, 28), set(10, 25), set(11, 29);       // KEY_6 … KEY_0
    set(12, 27), set(13, 24), set(14, 51), set(15, 48);                 // minus, equal, backspace, tab
    set(16, 12), set(17, 13), set(18, 14), set(19, 15), set(20, 17);    // q w e r t
    set(21, 16), set(22, 32), set(23, 34), set(24, 31), set(25, 35);    // y u i o p
    set(26, 33), set(27, 30), set(28, 36);                              // [ ] enter
    set(29, virtual_key::leftControl);                                  // KEY_LEFTCTRL
    set(30, 0), set(31, 1), set(32, 2), set(33, 3), set(34, 5);         // a s d f g
    set(35, 4), set(36, 38), set(37, 40), set(38, 37);                  // h j k l
    set(39, 41), set(40, 39), set(41, 50);                              // ; ' `
    set(42, virtual_key::leftShift);                                    // KEY_LEFTSHIFT
    set(43, 42);                                                        // backslash
    set(44, 6), set(45, 7), set(46, 8), set(47, 9), set(48, 11);        // z x c v b
    set(49, 45), set(50, 46), set(51, 43), set(52, 47), set(53, 44);    // n m , . /
    set(54, virtual_key::rightShift);                                   // KEY_RIGHTSHIFT
    set(55, 67);                                                        // KEY_KPASTERISK
    set(56, virtual_key::leftOption);                                   // KEY_LEFTALT
    set(57, 49);                                                        // KEY_SPACE
    set(58, virtual_key::capsLock);                                     // KEY_CAPSLOCK
    set(59, 122), set(60, 120), set(61, 99), set(62, 118), set(63, 96); // F1 … F5
    set(64, 97), set(65, 98), set(66, 100), set(67, 101), set(68, 109); // F6 … F10
    set(69, 71);                                                        // KEY_NUMLOCK (keypad clear)
    set(71, 89), set(72, 91), set(73, 92), set(74, 78);                 // KP7 KP8 KP9 KP-
    set(75, 86), set(76, 87), set(77, 88), set(78, 69);                 // KP4 KP5 KP6 KP+
    set(79, 83), set(80, 84), set(81, 85), set(82, 82), set(83, 65);    // KP1 KP2 KP3 KP0 KP.
    set(86, 10);                                                        // KEY_102ND (beside left shift)
    set(87, 103), set(88, 111);                                         // F11 F12
    set(89, 94);                                                        // KEY_RO (international1)
    set(95, 95);                                                        // KEY_KPJPCOMMA
    set(96, 76);                                                        // KEY_KPENTER
    set(97, virtual_key::rightControl);                                 // KEY_RIGHTCTRL
    set(98, 75);                                                        // KEY_KPSLASH
    set(99, 105);                                                       // KEY_SYSRQ (print screen)
    set(100, virtual_key::rightOption);                                 // KEY_RIGHTALT
    set(102, 115), set(103, 126), set(104, 116), set(105, 123);         // home up pageup left
    set(106, 124), set(107, 119), set(108, 125), set(109, 121);         // right end down pagedown
    set(110, 114), set(111, 117);                                       // insert delete
    set(117, 81);                                                       // KEY_KPEQUAL
    set(121, 95);                                                       // KEY_KPCOMMA
    set(122, 104), set(123, 102);                                       // KEY_HANGEUL (lang1), KEY_HANJA (lang2)
    set(124, 93);                                                       // KEY_YEN (international3)
    set(125, virtual_key::leftCommand);                                 // KEY_LEFTMETA
    set(126, virtual_key::rightCommand);                                // KEY_RIGHTMETA
    set(127, 110);                                                      // KEY_COMPOSE (menu key)
    return map;
}();

struct ModifierKey {
    std::uint16_t keyCode;
    EventFlags flag;
};

constexpr std::array<ModifierKey, 8> kModifierKeys = {{
    {virtual_key::leftShift, modifier_flag::shift},
    {virtual_key::rightShift, modifier_flag::shift},
    {virtual_key::leftControl, modifier_flag::control},
    {virtual_key::rightControl, modifier_flag::control},
    {virtual_key::leftOption, modifier_flag::option},
    {virtual_key::rightOption, modifier_flag::option},
    {virtual_key::leftCommand, modifier_flag::command},
    {virtual_key::rightCommand, modifier_flag::command},
}};

int modifierIndex(std::uint16_t keyCode) {
    for (std::size_t i = 0; i < kModifierKeys.size(); ++i)
        if (kModifierKeys[i].keyCode == keyCode) return int(i);
    return -1;
}

} // namespace

std::uint16_t virtualKeyCodeOfEvdev(std::uint32_t evdevCode) {
    if (evdevCode == 30) return 0; // KEY_A: the one key whose virtual key code is 0
    if (evdevCode >= kEvdevToVirtual.size() || kEvdevToVirtual[evdevCode] == 0) return kUnknownKeyCode;
    return kEvdevToVirtual[evdevCode];
}

bool isModifierKeyCode(std::uint16_t keyCode) {
    return keyCode == virtual_key::capsLock || modifierIndex(keyCode) >= 0;
}

bool HeldModifiers::press(std::uint16_t keyCode) {
    const int index = modifierIndex(keyCode);
    if (index < 0) return false;
    held_ = std::uint8_t(held_ | (1u << index));
    return true;
}

bool HeldModifiers::release(std::uint16_t keyCode) {
    const int index = modifierIndex(keyCode);
    if (index < 0) return false;
    held_ = std::uint8_t(held_ & ~(1u << index));
    return true;
}

void HeldModifiers::keepOnly(EventFlags flags) {
    for (std::size_t i = 0; i < kModifierKeys.size(); ++i)
        if (!(flags & kModifierKeys[i].flag)) held_ = std::uint8_t(held_ & ~(1u << i));
}

EventFlags HeldModifiers::flags() const {
    EventFlags flags = 0;
    for (std::size_t i = 0; i < kModifierKeys.size(); ++i)
        if (held_ & (1u << i)) flags |= kModifierKeys[i].flag;
    return flags;
}

} // namespace kq
