#pragma once

// The faces of a key code besides its stored form: its keytop, and the event under which a rule
// file names it.

#include <cstdint>
#include <string_view>

namespace kq {

// The JSON key under which a rule event names its key.
enum class KarabinerEventType : std::uint8_t {
    apple_vendor_keyboard_key_code,
    apple_vendor_top_case_key_code,
    consumer_key_code,
    key_code,
    set_variable,
    mouse_key,
    pointing_button,
    software_function,
    generic_desktop,
};

std::string_view text(KarabinerEventType type);

// Modifiers a target key implies when written as a rule event, in the order shift, command,
// option, control, fn.
struct ImpliedModifiers {
    bool shift = false;
    bool command = false;
    bool option = false;
    bool control = false;
    bool fn = false;
    friend bool operator==(const ImpliedModifiers&, const ImpliedModifiers&) = default;
};

// A keytop: text, or the name of a symbol image when isSFSymbol is set.
struct DisplayInfo {
    std::string_view display;
    bool isSFSymbol = false;
    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

// A key as a rule event: the event type, the value (a key name, or for set_variable, mouse_key
// and software_function a complete JSON object text) and the implied modifiers.
struct KarabinerEvent {
    KarabinerEventType type;
    std::string_view value;
    ImpliedModifiers modifiers;
    friend bool operator==(const KarabinerEvent&, const KarabinerEvent&) = default;
};

} // namespace kq
