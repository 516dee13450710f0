/*
 * Defines the set of keys that an input can be turned into, each held as a category and a member
 * index. Every group of keys is an X-macro list, and the lists drive the rest: an enum for the
 * group, its name traits, and through the category list the category enum and a constructor per
 * group. An enumerator therefore converts straight to a ToKeycode, which then answers for its
 * legend, its event and its layer. List order is part of the data, because categories and members
 * are found by position.
 */
#pragma once

// Target key codes: what a key, combo, multi-tap step or macro step sends.

#include <vector>

#include "keycodes/KeyGroups.h"
#include "keycodes/KeycodeFamily.h"
#include "keycodes/KeycodePresentation.h"
#include "keycodes/KeycodeRegion.h"

namespace kq {
// Declaring the enum with its underlying type makes it complete enough for std::optional<Layer>
// below, without including Layer.h. The underlying type has to agree with the one in the full
// definition.
enum class Layer : std::uint8_t;
}

// clang-format off
#define KQ_TO_NOT_CUSTOMIZED_KEY(X) \
    X(not_customized)

// Unlike not_customized, this is a choice with an effect: it yields a vk_none event, where
// not_customized yields no event. allKeys() puts it first in its list.
#define KQ_TO_DISABLE_THIS_KEY(X) \
    X(vk_none)

// The run of three per layer carries meaning: layerKeyNumber() divides the index by three, so one
// more member in the middle would give later keys the wrong layer. layer2_off, for example, is
// index 5, and 5 / 3 + 1 = 2. The "layer" prefix matters too, since spokenKeyName() uses it to
// tell apart keys whose legend is just "ON" or "OFF".
#define KQ_TO_LAYER_KEYS(X) \
    X(layer1) \
    X(layer1_on) \
    X(layer1_off) \
    X(layer2) \
    X(layer2_on) \
    X(layer2_off) \
    X(layer3) \
    X(layer3_on) \
    X(layer3_off) \
    X(layer4) \
    X(layer4_on) \
    X(layer4_off) \
    X(layer5) \
    X(layer5_on) \
    X(layer5_off) \
    X(layer6) \
    X(layer6_on) \
    X(layer6_off) \
    X(layer7) \
    X(layer7_on) \
    X(layer7_off) \
    X(layer8) \
    X(layer8_on) \
    X(layer8_off)

// grave_accent and section appear here and again among the option symbols. They are different
// keys, kept apart by their enum type, and they lead to different events: on ANSI, section here is
// a plain key, while the option one is option+6.
#define KQ_TO_CONTROLS_AND_SYMBOLS(X) \
    X(return_or_enter) \
    X(escape) \
    X(delete_or_backspace) \
    X(delete_forward) \
    X(tab) \
    X(spacebar) \
    X(hyphen) \
    X(equal_sign) \
    X(open_square_bracket) \
    X(close_square_bracket) \
    X(backslash) \
    X(semicolon) \
    X(single_quotation) \
    X(grave_accent) \
    X(comma) \
    X(period) \
    X(slash) \
    X(section)

// The grouping does not promise that shift is sent. On JIS keyboards some of these symbols have a
// key of their own, such as commercial_at, so the modifiers must be taken from the event and not
// from the category.
#define KQ_TO_SHIFT_SYMBOLS(X) \
    X(under_bar) \
    X(plus) \
    X(open_curly_bracket) \
    X(close_curly_bracket) \
    X(vertical_bar) \
    X(colon) \
    X(double_quotation) \
    X(tilde) \
    X(less_than) \
    X(greater_than) \
    X(question) \
    X(exclamation) \
    X(commercial_at) \
    X(number_sign) \
    X(dollar) \
    X(percent) \
    X(caret) \
    X(ampersand) \
    X(asterisk) \
    X(open_parenthesis) \
    X(close_parenthesis)

// The order has to match the rows of kOptionSymbols in ToKeycodeEvents.cpp. A member added, moved
// or removed here stops the build there until the table follows.
#define KQ_TO_OPTION_SYMBOLS(X) \
    X(en_dash) \
    X(not_equal) \
    X(left_double_quotation_mark) \
    X(left_single_quotation_mark) \
    X(yen_or_backslash) \
    X(holizontal_ellipsis) \
    X(ae_ligature) \
    X(less_than_or_equal_to) \
    X(greater_than_or_equal_to) \
    X(grave_accent) \
    X(inverted_exclamation) \
    X(trade_mark) \
    X(pound) \
    X(cent) \
    X(infinity) \
    X(section) \
    X(pilcrow) \
    X(bullet) \
    X(feminine_ordinal_indicator) \
    X(masculine_ordinal_indicator) \
    X(oe_ligature) \
    X(sigma) \
    X(acute_accent) \
    X(registered_trademark) \
    X(dagger) \
    X(backslash_or_yen) \
    X(diaeresis) \
    X(circumflex) \
    X(o_with_stroke) \
    X(pi) \
    X(angstrom) \
    X(eszett) \
    X(curly_d) \
    X(f_with_hook) \
    X(copy_right) \
    X(dot_above) \
    X(delta) \
    X(ring_above) \
    X(not_sign) \
    X(omega) \
    X(almost_equal) \
    X(c_with_cedilla) \
    X(square_root) \
    X(integral) \
    X(small_tilde) \
    X(mu)

// The trailing underscore of acute_accent_ is part of the member and separates it from the option
// symbol acute_accent. It is not heard, because the spoken name drops empty words: both read
// "Acute accent".
#define KQ_TO_SHIFT_OPTION_SYMBOLS(X) \
    X(em_dash) \
    X(plus_minus) \
    X(right_double_quotation_mark) \
    X(right_single_quotation_mark) \
    X(right_pointing_double_angle_quotation_mark) \
    X(capital_u_with_acute) \
    X(capital_ae_ligature) \
    X(macron) \
    X(breve) \
    X(inverted_question_mark) \
    X(only_grave_accent) \
    X(fraction_slash) \
    X(euro) \
    X(single_left_pointing_angle_quotation_mark) \
    X(single_right_pointing_angle_quotation_mark) \
    X(fi_ligature) \
    X(fl_ligature) \
    X(double_dagger) \
    X(degree) \
    X(middle_dot) \
    X(single_low_9_quotation_mark) \
    X(capital_oe_ligature) \
    X(double_low_9_quotation_mark) \
    X(acute_accent_) \
    X(caron) \
    X(capital_a_acute) \
    X(only_diaeresis) \
    X(only_circumflex) \
    X(capital_o_with_stroke) \
    X(capital_pi) \
    X(capital_i_with_circumflex) \
    X(capital_i_with_diaeresis) \
    X(double_acute_accent) \
    X(capital_o_with_acute_accent) \
    X(capital_o_with_circumflex) \
    X(capital_o_with_grave) \
    X(lozenge) \
    X(i_dotless) \
    X(only_small_tilde) \
    X(capital_a_with_circumflex)

// These names are sent as key codes exactly as spelled, so renaming a member changes the rule that
// is written. The "left_" of left_arrow does not double the side in speech: a legend already
// spoken as "Left Arrow" gets no second "Left".
#define KQ_TO_ARROW_KEYS(X) \
    X(up_arrow) \
    X(down_arrow) \
    X(left_arrow) \
    X(right_arrow) \
    X(page_up) \
    X(page_down) \
    X(home) \
    X(end)

// Sent under their own names, with no table in between, so a new member here needs no event row.
#define KQ_TO_FUNCTION_KEYS(X) \
    X(f1) \
    X(f2) \
    X(f3) \
    X(f4) \
    X(f5) \
    X(f6) \
    X(f7) \
    X(f8) \
    X(f9) \
    X(f10) \
    X(f11) \
    X(f12) \
    X(f13) \
    X(f14) \
    X(f15) \
    X(f16) \
    X(f17) \
    X(f18) \
    X(f19) \
    X(f20)

// The spelling of a member is free of what is sent, because kMediaControls gives the event value
// for each one. Both may differ, as with the lock key, whose value is
// al_terminal_lock_or_screensaver.
#define KQ_TO_MEDIA_CONTROLS(X) \
    X(display_brightness_decrement) \
    X(display_brightness_increment) \
    X(mission_control) \
    X(spotlight) \
    X(dictation) \
    X(launchpad) \
    X(dashboard) \
    X(illumination_up) \
    X(illumination_down) \
    X(rewind) \
    X(play_or_pause) \
    X(fast_forward) \
    X(mute) \
    X(volume_decrement) \
    X(volume_incremnt) \
    X(lock_key_on_magic_keyboard_without_touch_id) \
    X(eject) \
    X(brightness_down) \
    X(brightness_up) \
    X(scan_previous_track) \
    X(scan_next_track)

#define KQ_TO_KEYS_IN_PC_KEYBOARDS(X) \
    X(print_screen) \
    X(scroll_lock) \
    X(pause) \
    X(insert) \
    X(application) \
    X(help) \
    X(power)

// The digits belong to the key names that are sent, so the gap between international1 and
// international3 must not be closed by renumbering. In speech the digit is split off: lang1
// becomes "Language 1".
#define KQ_TO_INTERNATIONAL_KEYS(X) \
    X(international1) \
    X(international3) \
    X(lang1) \
    X(lang2)

#define KQ_TO_JAPANESE(X) \
    X(eisuu) \
    X(kana)

// The digits of a speed member are read back as a number by the spoken names: a leading 0 stands
// for "0.", so speed_multiplier0125 is said as "Speed multiplier 0.125" and speed_multiplier2 as
// "Speed multiplier 2". A new factor has to follow the same spelling.
#define KQ_TO_MOUSE_KEYS(X) \
    X(mouse_up_slow) \
    X(mouse_up) \
    X(mouse_up_fast) \
    X(mouse_down_slow) \
    X(mouse_down) \
    X(mouse_down_fast) \
    X(mouse_left_slow) \
    X(mouse_left) \
    X(mouse_left_fast) \
    X(mouse_right_slow) \
    X(mouse_right) \
    X(mouse_right_fast) \
    X(scroll_up_slow) \
    X(scroll_up) \
    X(scroll_up_fast) \
    X(scroll_down_slow) \
    X(scroll_down) \
    X(scroll_down_fast) \
    X(scroll_left_slow) \
    X(scroll_left) \
    X(scroll_left_fast) \
    X(scroll_right_slow) \
    X(scroll_right) \
    X(scroll_right_fast) \
    X(speed_multiplier0125) \
    X(speed_multiplier025) \
    X(speed_multiplier05) \
    X(speed_multiplier2)

// The CGEvent prefix is left out when the member is put into words, so CGEvent_double_click_left
// is said as "Double click left".
#define KQ_TO_SOFTWARE_FUNCTION(X) \
    X(CGEvent_double_click_left) \
    X(CGEvent_double_click_right) \
    X(CGEvent_double_click_center) \
    X(set_mouse_cursor_position_to_origin_of_the_first_screen) \
    X(set_mouse_cursor_position_to_center_of_the_first_screen) \
    X(set_mouse_cursor_position_to_origin_of_the_second_screen) \
    X(set_mouse_cursor_position_to_center_of_the_second_screen) \
    X(sleep)

// All but al_dictionalry are sent under the member's own name; that one is given its value in
// karabinerEvent().
#define KQ_TO_APPLICATION_LAUNCH_KEYS(X) \
    X(al_consumer_control_configuration) \
    X(al_word_processor) \
    X(al_text_editor) \
    X(al_spreadsheet) \
    X(al_presentation_app) \
    X(al_email_reader) \
    X(al_calculator) \
    X(al_local_machine_browser) \
    X(al_internet_browser) \
    X(al_dictionalry)

#define KQ_TO_OTHERS(X) \
    X(expose_desktop) \
    X(language) \
    X(apple_top_case_display_brightness_decrement) \
    X(apple_top_case_display_brightness_increment) \
    X(video_mirror) \
    X(illumination_toggle) \
    X(illumination_decrement) \
    X(illumination_increment)

// The order decides both the value of each category and its place in kCategories. allKeys() walks
// from layer_keys to the end, so a category placed before layer_keys would be missing from the
// pickable keys. An addition also needs categoryCount raised, an alias of the same name in
// ToKeycode, and a case in karabinerEvent().
#define KQ_TO_CATEGORIES(X) \
    X(not_customized_key, NotCustomizedKey) \
    X(disable_this_key, DisableThisKey) \
    X(layer_keys, LayerKeys) \
    X(modifier_keys, ModifierKeys) \
    X(controls_and_symbols, ControlsAndSymbols) \
    X(shift_symbols, ShiftSymbols) \
    X(option_symbols, OptionSymbols) \
    X(shift_option_symbols, ShiftOptionSymbols) \
    X(arrow_keys, ArrowKeys) \
    X(letter_keys, LetterKeys) \
    X(number_keys, NumberKeys) \
    X(function_keys, FunctionKeys) \
    X(media_controls, MediaControls) \
    X(keypad_keys, KeypadKeys) \
    X(keys_in_pc_keyboards, KeysInPCKeyboards) \
    X(international_keys, InternationalKeys) \
    X(japanese, Japanese) \
    X(mouse_buttons, MouseButtons) \
    X(mouse_keys, MouseKeys) \
    X(software_function, SoftwareFunction) \
    X(application_launch_keys, ApplicationLaunchKeys) \
    X(others, Others)

namespace kq {
namespace to {
// Five groups of the category list have no enum here: ModifierKeys, LetterKeys, NumberKeys,
// KeypadKeys and MouseButtons come from the shared key groups. Each enum below has to take the
// same list as its traits further down, or names and indexes would no longer agree.
KQ_DEFINE_MEMBER_ENUM(NotCustomizedKey, KQ_TO_NOT_CUSTOMIZED_KEY)
KQ_DEFINE_MEMBER_ENUM(DisableThisKey, KQ_TO_DISABLE_THIS_KEY)
KQ_DEFINE_MEMBER_ENUM(LayerKeys, KQ_TO_LAYER_KEYS)
KQ_DEFINE_MEMBER_ENUM(ControlsAndSymbols, KQ_TO_CONTROLS_AND_SYMBOLS)
KQ_DEFINE_MEMBER_ENUM(ShiftSymbols, KQ_TO_SHIFT_SYMBOLS)
KQ_DEFINE_MEMBER_ENUM(OptionSymbols, KQ_TO_OPTION_SYMBOLS)
KQ_DEFINE_MEMBER_ENUM(ShiftOptionSymbols, KQ_TO_SHIFT_OPTION_SYMBOLS)
KQ_DEFINE_MEMBER_ENUM(ArrowKeys, KQ_TO_ARROW_KEYS)
KQ_DEFINE_MEMBER_ENUM(FunctionKeys, KQ_TO_FUNCTION_KEYS)
KQ_DEFINE_MEMBER_ENUM(MediaControls, KQ_TO_MEDIA_CONTROLS)
KQ_DEFINE_MEMBER_ENUM(KeysInPCKeyboards, KQ_TO_KEYS_IN_PC_KEYBOARDS)
KQ_DEFINE_MEMBER_ENUM(InternationalKeys, KQ_TO_INTERNATIONAL_KEYS)
KQ_DEFINE_MEMBER_ENUM(Japanese, KQ_TO_JAPANESE)
KQ_DEFINE_MEMBER_ENUM(MouseKeys, KQ_TO_MOUSE_KEYS)
KQ_DEFINE_MEMBER_ENUM(SoftwareFunction, KQ_TO_SOFTWARE_FUNCTION)
KQ_DEFINE_MEMBER_ENUM(ApplicationLaunchKeys, KQ_TO_APPLICATION_LAUNCH_KEYS)
KQ_DEFINE_MEMBER_ENUM(Others, KQ_TO_OTHERS)
} // namespace to

// These stand outside namespace to because a template can be specialized only in a namespace that
// encloses it.
KQ_DEFINE_MEMBER_TRAITS(to::NotCustomizedKey, "ToKeycode.NotCustomizedKey", KQ_TO_NOT_CUSTOMIZED_KEY)
KQ_DEFINE_MEMBER_TRAITS(to::DisableThisKey, "ToKeycode.DisableThisKey", KQ_TO_DISABLE_THIS_KEY)
KQ_DEFINE_MEMBER_TRAITS(to::LayerKeys, "ToKeycode.LayerKeys", KQ_TO_LAYER_KEYS)
KQ_DEFINE_MEMBER_TRAITS(to::ControlsAndSymbols, "ToKeycode.ControlsAndSymbols", KQ_TO_CONTROLS_AND_SYMBOLS)
KQ_DEFINE_MEMBER_TRAITS(to::ShiftSymbols, "ToKeycode.ShiftSymbols", KQ_TO_SHIFT_SYMBOLS)
KQ_DEFINE_MEMBER_TRAITS(to::OptionSymbols, "ToKeycode.OptionSymbols", KQ_TO_OPTION_SYMBOLS)
KQ_DEFINE_MEMBER_TRAITS(to::ShiftOptionSymbols, "ToKeycode.ShiftOptionSymbols", KQ_TO_SHIFT_OPTION_SYMBOLS)
KQ_DEFINE_MEMBER_TRAITS(to::ArrowKeys, "ToKeycode.ArrowKeys", KQ_TO_ARROW_KEYS)
KQ_DEFINE_MEMBER_TRAITS(to::FunctionKeys, "ToKeycode.FunctionKeys", KQ_TO_FUNCTION_KEYS)
KQ_DEFINE_MEMBER_TRAITS(to::MediaControls, "ToKeycode.MediaControls", KQ_TO_MEDIA_CONTROLS)
KQ_DEFINE_MEMBER_TRAITS(to::KeysInPCKeyboards, "ToKeycode.KeysInPCKeyboards", KQ_TO_KEYS_IN_PC_KEYBOARDS)
KQ_DEFINE_MEMBER_TRAITS(to::InternationalKeys, "ToKeycode.InternationalKeys", KQ_TO_INTERNATIONAL_KEYS)
KQ_DEFINE_MEMBER_TRAITS(to::Japanese, "ToKeycode.Japanese", KQ_TO_JAPANESE)
KQ_DEFINE_MEMBER_TRAITS(to::MouseKeys, "ToKeycode.MouseKeys", KQ_TO_MOUSE_KEYS)
KQ_DEFINE_MEMBER_TRAITS(to::SoftwareFunction, "ToKeycode.SoftwareFunction", KQ_TO_SOFTWARE_FUNCTION)
KQ_DEFINE_MEMBER_TRAITS(to::ApplicationLaunchKeys, "ToKeycode.ApplicationLaunchKeys", KQ_TO_APPLICATION_LAUNCH_KEYS)
KQ_DEFINE_MEMBER_TRAITS(to::Others, "ToKeycode.Others", KQ_TO_OTHERS)
} // namespace kq

// The category list names its enums without a namespace, and kCategories looks them up as
// ToKeycode::Name, so each group defined above needs an alias of exactly that name inside the
// class.
#define KQ_TO_ALIASES \
    using NotCustomizedKey = to::NotCustomizedKey; \
    using DisableThisKey = to::DisableThisKey; \
    using LayerKeys = to::LayerKeys; \
    using ControlsAndSymbols = to::ControlsAndSymbols; \
    using ShiftSymbols = to::ShiftSymbols; \
    using OptionSymbols = to::OptionSymbols; \
    using ShiftOptionSymbols = to::ShiftOptionSymbols; \
    using ArrowKeys = to::ArrowKeys; \
    using FunctionKeys = to::FunctionKeys; \
    using MediaControls = to::MediaControls; \
    using KeysInPCKeyboards = to::KeysInPCKeyboards; \
    using InternationalKeys = to::InternationalKeys; \
    using Japanese = to::Japanese; \
    using MouseKeys = to::MouseKeys; \
    using SoftwareFunction = to::SoftwareFunction; \
    using ApplicationLaunchKeys = to::ApplicationLaunchKeys; \
    using Others = to::Others;
// clang-format on

namespace kq {

// One byte per category, in list order; allKeys() relies on this when it casts a running index
// back to a category.
enum class ToKeycodeCategory : std::uint8_t { KQ_TO_CATEGORIES(KQ_KEYCODE_CATEGORY_CASE) };

// A small value made of a category and a member index. The member index is a std::uint8_t, so a
// group can hold at most 256 members.
class ToKeycode : public KeycodeBase<ToKeycode, ToKeycodeCategory> {
public:
    // The aliases must come before the constructors generated below, which take the group enums as
    // parameters.
    KQ_SHARED_GROUP_ALIASES
    KQ_TO_ALIASES

#define KQ_KEYCODE_CLASS ToKeycode
    KQ_TO_CATEGORIES(KQ_KEYCODE_CATEGORY_CTOR)
#undef KQ_KEYCODE_CLASS

    static constexpr std::size_t categoryCount = 22;

    // The default of every output record: the target is left unchanged.
    static constexpr ToKeycode notCustomized() { return ToKeycode(NotCustomizedKey::not_customized); }
    // Checking the category is enough, since not_customized is its only member.
    bool isNotCustomized() const { return category() == Category::not_customized_key; }

    // The same object is returned on each call and lives until the program exits, so the reference
    // may be kept.
    static const KeycodeFamilyTable& table();
    // Every pickable target key code (all but not_customized); a new list per call.
    static std::vector<ToKeycode> allKeys();

    // The layer a layer key switches (layer1 to layer8); no value for every other key.
    std::optional<Layer> layerKeyNumber() const;

    // The keytop for a region.
    DisplayInfo displayInfo(KeycodeRegion region) const;
    // The "to" event for a region; nothing for not_customized.
    std::optional<KarabinerEvent> karabinerEvent(KeycodeRegion region) const;

private:
    // Gives the base class access to the private constructor below, so that it can build a key
    // from a category and an index.
    friend class KeycodeBase<ToKeycode, ToKeycodeCategory>;
    // No range check is made here: the caller has to pass an index below the category's member
    // count, as allKeys() does by looping over the raw names.
    constexpr ToKeycode(Category category, std::uint8_t member) : KeycodeBase(category, member) {}
};

} // namespace kq

// Lets ToKeycode be the key of unordered containers without naming a hasher.
template <>
struct std::hash<kq::ToKeycode> {
    // Keys that compare equal have to give the same hash, so a change to equality in the base must
    // be matched in its hash().
    std::size_t operator()(const kq::ToKeycode& key) const noexcept { return key.hash(); }
};
