/*
 * Maps each event type to the JSON key text spelled exactly like its enumerator.
 */
#include "keycodes/KeycodePresentation.h"

namespace kq {

std::string_view text(KarabinerEventType type) {
    switch (type) {
    case KarabinerEventType::apple_vendor_keyboard_key_code: return "apple_vendor_keyboard_key_code";
    case KarabinerEventType::apple_vendor_top_case_key_code: return "apple_vendor_top_case_key_code";
    case KarabinerEventType::consumer_key_code: return "consumer_key_code";
    case KarabinerEventType::key_code: return "key_code";
    case KarabinerEventType::set_variable: return "set_variable";
    case KarabinerEventType::mouse_key: return "mouse_key";
    case KarabinerEventType::pointing_button: return "pointing_button";
    case KarabinerEventType::software_function: return "software_function";
    case KarabinerEventType::generic_desktop: return "generic_desktop";
    }
    // Reached only when the value matches no enumerator, such as a cast from an out-of-range
    // integer; the switch has no default, so compilers can warn about an unhandled case.
    return "key_code";
}

} // namespace kq
