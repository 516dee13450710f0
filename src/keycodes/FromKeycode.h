/*
 * Defines the identity of a source key as a category plus the position of a member inside it. One
 * macro list per group yields the group's enum and its traits, and the category list ties the
 * groups together in FromKeycode. The code that goes with the class counts through these positions
 * or uses them as subscripts into its own tables, so the order of a list matters as much as its
 * spelling. A new member needs a row at the same place in the presentation table of its category.
 */
#pragma once

// Source key codes: what a key of the drawn keyboard is.

#include <vector>

#include "keycodes/KeyGroups.h"
#include "keycodes/KeycodeFamily.h"
#include "keycodes/KeycodePresentation.h"
#include "keycodes/KeycodeRegion.h"

// clang-format off
#define KQ_FROM_CONTROLS_AND_SYMBOLS(X) \
    X(return_or_enter) \
    X(escape) \
    X(delete_or_backspace) \
    X(delete_forward) \
    X(tab) \
    X(spacebar) \
    X(hyphen) \
    X(equal_sign_or_caret) \
    X(open_square_bracket) \
    X(close_square_bracket) \
    X(open_square_bracket_jis) \
    X(close_square_bracket_jis) \
    X(commercial_at_jis) \
    X(backslash_or_yen) \
    X(semicolon) \
    X(single_quotation_or_colon) \
    X(grave_accent) \
    X(comma) \
    X(period) \
    X(slash) \
    X(section)

// The paging keys, home and end belong to this category too, after the four arrows.
#define KQ_FROM_ARROW_KEYS(X) \
    X(up_arrow) \
    X(down_arrow) \
    X(left_arrow) \
    X(right_arrow) \
    X(page_up) \
    X(page_down) \
    X(home) \
    X(end)

#define KQ_FROM_FUNCTION_KEYS(X) \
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
    X(f20) \
    X(f21) \
    X(f22) \
    X(f23) \
    X(f24)

// The spelling of a member is data: it is the stored raw value, which the rule name falls back to.
// volume_incremnt is therefore kept as it is, and the presentation table gives volume_increment as
// its rule name. stop, mute and volume_decrement occur in other lists as well and are separate
// keys there, with another event type.
#define KQ_FROM_MEDIA_CONTROLS(X) \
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
    X(scan_next_track) \
    X(stop) \
    X(bass_boost) \
    X(loudness) \
    X(bass_decrement) \
    X(bass_increment)

// stop here is a key_code event, while the stop of the media controls is a consumer_key_code one,
// so a raw value alone does not identify a key; its category is needed too.
#define KQ_FROM_KEYS_IN_PC_KEYBOARDS(X) \
    X(print_screen) \
    X(scroll_lock) \
    X(pause) \
    X(insert) \
    X(application) \
    X(help) \
    X(power) \
    X(execute) \
    X(menu) \
    X(select) \
    X(stop) \
    X(again) \
    X(undo) \
    X(cut) \
    X(copy) \
    X(paste) \
    X(find)

// The lang members follow the nine international ones, so lang1 has position 9.
#define KQ_FROM_INTERNATIONAL_KEYS(X) \
    X(international1) \
    X(international2) \
    X(international3) \
    X(international4) \
    X(international5) \
    X(international6) \
    X(international7) \
    X(international8) \
    X(international9) \
    X(lang1) \
    X(lang2) \
    X(lang3) \
    X(lang4) \
    X(lang5) \
    X(lang6) \
    X(lang7) \
    X(lang8) \
    X(lang9)

// These raw values lack the prefix of the rule names: eisuu is written to a rule as
// japanese_eisuu.
#define KQ_FROM_JAPANESE(X) \
    X(eisuu) \
    X(kana) \
    X(pc_mu_henkan) \
    X(pc_henkan) \
    X(pc_kana)

// Written as generic_desktop events, unlike the arrow keys, which are key_code events.
#define KQ_FROM_DPAD(X) \
    X(dpad_up) \
    X(dpad_down) \
    X(dpad_left) \
    X(dpad_right)

// The longest list, with 70 members. A position is passed as a std::uint8_t, so a category has
// room for 256 members at most.
#define KQ_FROM_APPLICATION_LAUNCH_KEYS(X) \
    X(al_consumer_control_configuration) \
    X(al_word_processor) \
    X(al_text_editor) \
    X(al_spreadsheet) \
    X(al_graphics_editor) \
    X(al_presentation_app) \
    X(al_database_app) \
    X(al_email_reader) \
    X(al_newsreader) \
    X(al_voicemail) \
    X(al_contacts_or_addres_book) \
    X(al_Calendar_Or_Schedule) \
    X(al_task_or_project_manager) \
    X(al_log_or_journal_or_timecard) \
    X(al_checkbook_or_finance) \
    X(al_calculator) \
    X(al_a_or_v_capture_or_playback) \
    X(al_local_machine_browser) \
    X(al_lan_or_wan_browser) \
    X(al_internet_browser) \
    X(al_remote_networking_or_isp_connect) \
    X(al_network_conference) \
    X(al_network_chat) \
    X(al_telephony_or_dialer) \
    X(al_logon) \
    X(al_logoff) \
    X(al_control_panel) \
    X(al_command_line_processor_or_run) \
    X(al_process_or_task_manager) \
    X(al_select_task_or_application) \
    X(al_next_task_or_application) \
    X(al_previous_task_or_application) \
    X(al_preemptive_halt_task_or_application) \
    X(al_integrated_help_center) \
    X(al_documents) \
    X(al_thesaurus) \
    X(al_dictionary) \
    X(al_desktop) \
    X(al_spell_check) \
    X(al_grammer_check) \
    X(al_wireless_status) \
    X(al_keyboard_layout) \
    X(al_virus_protection) \
    X(al_encryption) \
    X(al_screen_saver) \
    X(al_alarms) \
    X(al_clock) \
    X(al_file_browser) \
    X(al_power_status) \
    X(al_image_browser) \
    X(al_audio_browser) \
    X(al_movie_browser) \
    X(al_digital_rights_manager) \
    X(al_digital_wallet) \
    X(al_instant_messaging) \
    X(al_oem_feature_browser) \
    X(al_oem_help) \
    X(al_online_community) \
    X(al_entertainment_content_browser) \
    X(al_online_shopping_browser) \
    X(al_smart_card_information_or_help) \
    X(al_market_monitor_or_finance_browser) \
    X(al_customized_corporate_news_browser) \
    X(al_online_activity_browser) \
    X(al_research_or_search_browser) \
    X(al_audio_player) \
    X(al_message_status) \
    X(al_contact_sync) \
    X(al_navigation) \
    X(al_contextaware_desktop_assistant)

#define KQ_FROM_GENERIC_GUI_APPLICATION_CONTROL_KEYS(X) \
    X(ac_search) \
    X(ac_home) \
    X(ac_back) \
    X(ac_forward) \
    X(ac_refresh) \
    X(ac_bookmarks) \
    X(ac_zoom_out) \
    X(ac_zoom_in)

// The menu_ members are consumer events, whereas menu in the list of PC keyboard keys is a
// key_code event.
#define KQ_FROM_REMOTE_CONTROL_BUTTONS(X) \
    X(menu_pick) \
    X(menu_up) \
    X(menu_down) \
    X(menu_left) \
    X(menu_right) \
    X(menu_escape) \
    X(menu_value_increase) \
    X(menu_value_decrease) \
    X(data_on_screen) \
    X(closed_caption) \
    X(closed_caption_select) \
    X(vcr_or_tv) \
    X(broadcast_mode) \
    X(snapshot) \
    X(still) \
    X(picture_in_picture_toggle) \
    X(picture_in_picture_swap) \
    X(red_menu_button) \
    X(green_menu_button) \
    X(yellow_menu_button) \
    X(aspect) \
    X(three_dimensional_mode_select)

#define KQ_FROM_GENERIC_DESKTOP_KEYS(X) \
    X(system_sleep)

// mute and volume_decrement repeat raw values of the media controls but produce key_code events.
// fastforward is the one member here that is a consumer event.
#define KQ_FROM_OTHERS(X) \
    X(keypad_qual_sign_as400) \
    X(locking_caps_lock) \
    X(locking_num_lock) \
    X(locking_scroll_lock) \
    X(alternate_erase) \
    X(sys_req_or_attention) \
    X(cancel) \
    X(clear) \
    X(prior) \
    X(rarely_used_return) \
    X(separator) \
    X(out) \
    X(oper) \
    X(clear_or_again) \
    X(cr_sel_or_props) \
    X(ex_sel) \
    X(fastforward) \
    X(mute) \
    X(volume_decrement) \
    X(volume_increment) \
    X(fn)

// The first name is the category's enumerator and, turned into text, its raw name; the second is
// the member enum it holds. The order fixes the number of each category, from 0 for modifier_keys
// to 17 for others. Five of the enums (modifier, letter, number, keypad and mouse keys) have no
// list here and come with the shared group aliases. A new entry also needs categoryCount raised,
// an alias in the class and a case in the switch that picks the presentation table.
#define KQ_FROM_CATEGORIES(X) \
    X(modifier_keys, ModifierKeys) \
    X(controls_and_symbols, ControlsAndSymbols) \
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
    X(D_pad, DPad) \
    X(application_launch_keys, ApplicationLaunchKeys) \
    X(generic_GUI_application_control_keys, GenericGUIApplicationControlKeys) \
    X(remote_control_buttons, RemoteControlButtons) \
    X(generic_desktop_keys, GenericDesktopKeys) \
    X(others, Others)

namespace kq {
namespace from {
// The enumerators have to be scoped, because stop, mute and volume_decrement each occur in two
// lists of this one namespace.
KQ_DEFINE_MEMBER_ENUM(ControlsAndSymbols, KQ_FROM_CONTROLS_AND_SYMBOLS)
KQ_DEFINE_MEMBER_ENUM(ArrowKeys, KQ_FROM_ARROW_KEYS)
KQ_DEFINE_MEMBER_ENUM(FunctionKeys, KQ_FROM_FUNCTION_KEYS)
KQ_DEFINE_MEMBER_ENUM(MediaControls, KQ_FROM_MEDIA_CONTROLS)
KQ_DEFINE_MEMBER_ENUM(KeysInPCKeyboards, KQ_FROM_KEYS_IN_PC_KEYBOARDS)
KQ_DEFINE_MEMBER_ENUM(InternationalKeys, KQ_FROM_INTERNATIONAL_KEYS)
KQ_DEFINE_MEMBER_ENUM(Japanese, KQ_FROM_JAPANESE)
KQ_DEFINE_MEMBER_ENUM(DPad, KQ_FROM_DPAD)
KQ_DEFINE_MEMBER_ENUM(ApplicationLaunchKeys, KQ_FROM_APPLICATION_LAUNCH_KEYS)
KQ_DEFINE_MEMBER_ENUM(GenericGUIApplicationControlKeys, KQ_FROM_GENERIC_GUI_APPLICATION_CONTROL_KEYS)
KQ_DEFINE_MEMBER_ENUM(RemoteControlButtons, KQ_FROM_REMOTE_CONTROL_BUTTONS)
KQ_DEFINE_MEMBER_ENUM(GenericDesktopKeys, KQ_FROM_GENERIC_DESKTOP_KEYS)
KQ_DEFINE_MEMBER_ENUM(Others, KQ_FROM_OTHERS)
} // namespace from

// Each traits line must take the same list as its enum: allKeys counts through rawValues and uses
// the count as the member position, so two different lists would pair a key with the text of
// another.
KQ_DEFINE_MEMBER_TRAITS(from::ControlsAndSymbols, "FromKeycode.ControlsAndSymbols", KQ_FROM_CONTROLS_AND_SYMBOLS)
KQ_DEFINE_MEMBER_TRAITS(from::ArrowKeys, "FromKeycode.ArrowKeys", KQ_FROM_ARROW_KEYS)
KQ_DEFINE_MEMBER_TRAITS(from::FunctionKeys, "FromKeycode.FunctionKeys", KQ_FROM_FUNCTION_KEYS)
KQ_DEFINE_MEMBER_TRAITS(from::MediaControls, "FromKeycode.MediaControls", KQ_FROM_MEDIA_CONTROLS)
KQ_DEFINE_MEMBER_TRAITS(from::KeysInPCKeyboards, "FromKeycode.KeysInPCKeyboards", KQ_FROM_KEYS_IN_PC_KEYBOARDS)
KQ_DEFINE_MEMBER_TRAITS(from::InternationalKeys, "FromKeycode.InternationalKeys", KQ_FROM_INTERNATIONAL_KEYS)
KQ_DEFINE_MEMBER_TRAITS(from::Japanese, "FromKeycode.Japanese", KQ_FROM_JAPANESE)
KQ_DEFINE_MEMBER_TRAITS(from::DPad, "FromKeycode.DPad", KQ_FROM_DPAD)
KQ_DEFINE_MEMBER_TRAITS(from::ApplicationLaunchKeys, "FromKeycode.ApplicationLaunchKeys", KQ_FROM_APPLICATION_LAUNCH_KEYS)
KQ_DEFINE_MEMBER_TRAITS(from::GenericGUIApplicationControlKeys, "FromKeycode.GenericGUIApplicationControlKeys", KQ_FROM_GENERIC_GUI_APPLICATION_CONTROL_KEYS)
KQ_DEFINE_MEMBER_TRAITS(from::RemoteControlButtons, "FromKeycode.RemoteControlButtons", KQ_FROM_REMOTE_CONTROL_BUTTONS)
KQ_DEFINE_MEMBER_TRAITS(from::GenericDesktopKeys, "FromKeycode.GenericDesktopKeys", KQ_FROM_GENERIC_DESKTOP_KEYS)
KQ_DEFINE_MEMBER_TRAITS(from::Others, "FromKeycode.Others", KQ_FROM_OTHERS)
} // namespace kq

// Expanded inside the class, ahead of the constructors that use these names. The table of
// categories relies on the aliases, since it looks up the traits by FromKeycode:: and the enum's
// name.
#define KQ_FROM_ALIASES \
    using ControlsAndSymbols = from::ControlsAndSymbols; \
    using ArrowKeys = from::ArrowKeys; \
    using FunctionKeys = from::FunctionKeys; \
    using MediaControls = from::MediaControls; \
    using KeysInPCKeyboards = from::KeysInPCKeyboards; \
    using InternationalKeys = from::InternationalKeys; \
    using Japanese = from::Japanese; \
    using DPad = from::DPad; \
    using ApplicationLaunchKeys = from::ApplicationLaunchKeys; \
    using GenericGUIApplicationControlKeys = from::GenericGUIApplicationControlKeys; \
    using RemoteControlButtons = from::RemoteControlButtons; \
    using GenericDesktopKeys = from::GenericDesktopKeys; \
    using Others = from::Others;
// clang-format on

namespace kq {

// The enumerators must run from 0 without gaps, since allKeys casts the positions 0 to 17 straight
// to a category.
enum class FromKeycodeCategory : std::uint8_t { KQ_FROM_CATEGORIES(KQ_KEYCODE_CATEGORY_CASE) };

// A source key as a value of category and member position. The region is not part of it and is
// passed in on request, so the same key can show ^ under JIS and = under ANSI.
class FromKeycode : public KeycodeBase<FromKeycode, FromKeycodeCategory> {
public:
    KQ_SHARED_GROUP_ALIASES
    KQ_FROM_ALIASES

#define KQ_KEYCODE_CLASS FromKeycode
    KQ_FROM_CATEGORIES(KQ_KEYCODE_CATEGORY_CTOR)
#undef KQ_KEYCODE_CLASS

    static constexpr std::size_t categoryCount = 18;

    // Built on the first call and shared from then on; C++ makes that construction happen once
    // even when several threads call it.
    static const KeycodeFamilyTable& table();
    // Every source key code, category by category in declaration order; a new list per call.
    static std::vector<FromKeycode> allKeys();

    // The keytop for a region.
    DisplayInfo displayInfo(KeycodeRegion region) const;
    // Takes a bare member, with no key needed; the member function above ends up here for this
    // category.
    static DisplayInfo displayInfo(ControlsAndSymbols member, KeycodeRegion region);
    // The "from" event name for a region; implied modifiers are always off.
    KarabinerEvent karabinerKey(KeycodeRegion region) const;

private:
    // The base gets this class as a template argument and needs friendship to reach the private
    // constructor.
    friend class KeycodeBase<FromKeycode, FromKeycodeCategory>;
    // Nothing here checks that the member lies within the category, so callers must pass a
    // position below that category's number of members, as the loops of allKeys do.
    constexpr FromKeycode(Category category, std::uint8_t member) : KeycodeBase(category, member) {}
};

} // namespace kq

// Lets FromKeycode be the key of a std::unordered_map or std::unordered_set without naming a
// hasher.
template <>
struct std::hash<kq::FromKeycode> {
    std::size_t operator()(const kq::FromKeycode& key) const noexcept { return key.hash(); }
};
