/*
 * Turns a target key into the event that a Karabiner-Elements rule writes for it. karabinerEvent()
 * picks a route by category: a table lookup by member index, or the member's raw name sent as it
 * stands. Three row types cover the tables: a key per region, a value under one fixed type, and a
 * type with its value. Each table is checked at compile time against its enum, which is what
 * allows the lookups to index by position without a search. The tables are constant, so the
 * lookups share no changing state.
 */
#include "keycodes/MemberTable.h"
#include "keycodes/ToKeycode.h"

// Target key codes as Karabiner-Elements "to" events. Symbols that a Mac keyboard types with shift
// or option are sent as the key that carries them plus the implied modifiers; for symbols that key
// depends on the keyboard region. Layer keys, mouse keys and software functions carry a complete
// JSON object, pasted into the rule as it is.

namespace kq {

namespace {

using LK = ToKeycode::LayerKeys;
using CS = ToKeycode::ControlsAndSymbols;
using SS = ToKeycode::ShiftSymbols;
using OS = ToKeycode::OptionSymbols;
using SOS = ToKeycode::ShiftOptionSymbols;
using MC = ToKeycode::MediaControls;
using JP = ToKeycode::Japanese;
using MK = ToKeycode::MouseKeys;
using SF = ToKeycode::SoftwareFunction;
using AL = ToKeycode::ApplicationLaunchKeys;
using OT = ToKeycode::Others;
using Type = KarabinerEventType;

// A key name with the modifiers it implies.
struct KeyName {
    // Points to a string literal, which lives as long as the program, so copies of the view stay
    // valid.
    std::string_view name;
    // The modifiers needed to type the symbol itself, passed on unchanged into the event.
    ImpliedModifiers modifiers;
};

// The empty braces leave every modifier at its default.
constexpr KeyName plain(std::string_view name) { return {name, {}}; }
// Used also where JIS needs shift and other regions do not: equal_sign is shifted("hyphen") there.
constexpr KeyName shifted(std::string_view name) { return {name, {.shift = true}}; }
// Every row of the option table uses this helper, in all three columns.
constexpr KeyName opt(std::string_view name) { return {name, {.option = true}}; }
// Designated initializers must follow the order in which the fields are declared, so shift has to
// come before option.
constexpr KeyName shiftOpt(std::string_view name) { return {name, {.shift = true, .option = true}}; }

// Key names that depend on the region: columns JIS, ANSI, ISO.
template <class E>
struct RegionalRow {
    // Read only by the compile-time order check; the lookup goes by position and ignores it.
    E member;
    // The three columns have the same type, so the compiler cannot notice a swap. Rows must be
    // written in the order JIS, ANSI, ISO.
    KeyName jis;
    KeyName ansi;
    // Also the column for any region that is neither JIS nor ANSI, as regional() tests only for
    // those two.
    KeyName iso;
};

// Events of one type and fixed value.
template <class E>
struct ValueRow {
    // Serves the order check alone, as in RegionalRow.
    E member;
    // Either a key name or a whole JSON object, depending on the type that the caller of valued()
    // passes along.
    std::string_view value;
};

// Events whose type varies by member.
template <class E>
struct TypedRow {
    // Not used by typed(), which finds the row by its index.
    E member;
    // Held per row because neighbours in one category can belong to different Karabiner-Elements
    // event types.
    Type type;
    std::string_view value;
};

// clang-format off
constexpr ValueRow<LK> kLayerKeys[] = {
    {LK::layer1, "{\"name\": \"layer1\",\"value\": true, \"key_up_value\": false}"},
    {LK::layer1_on, "{\"name\": \"layer1\",\"value\": true}"},
    {LK::layer1_off, "{\"name\": \"layer1\",\"value\": false}"},
    {LK::layer2, "{\"name\": \"layer2\",\"value\": true, \"key_up_value\": false}"},
    {LK::layer2_on, "{\"name\": \"layer2\",\"value\": true}"},
    {LK::layer2_off, "{\"name\": \"layer2\",\"value\": false}"},
    {LK::layer3, "{\"name\": \"layer3\",\"value\": true, \"key_up_value\": false}"},
    {LK::layer3_on, "{\"name\": \"layer3\",\"value\": true}"},
    {LK::layer3_off, "{\"name\": \"layer3\",\"value\": false}"},
    {LK::layer4, "{\"name\": \"layer4\",\"value\": true, \"key_up_value\": false}"},
    {LK::layer4_on, "{\"name\": \"layer4\",\"value\": true}"},
    {LK::layer4_off, "{\"name\": \"layer4\",\"value\": false}"},
    {LK::layer5, "{\"name\": \"layer5\",\"value\": true, \"key_up_value\": false}"},
    {LK::layer5_on, "{\"name\": \"layer5\",\"value\": true}"},
    {LK::layer5_off, "{\"name\": \"layer5\",\"value\": false}"},
    {LK::layer6, "{\"name\": \"layer6\",\"value\": true, \"key_up_value\": false}"},
    {LK::layer6_on, "{\"name\": \"layer6\",\"value\": true}"},
    {LK::layer6_off, "{\"name\": \"layer6\",\"value\": false}"},
    {LK::layer7, "{\"name\": \"layer7\",\"value\": true, \"key_up_value\": false}"},
    {LK::layer7_on, "{\"name\": \"layer7\",\"value\": true}"},
    {LK::layer7_off, "{\"name\": \"layer7\",\"value\": false}"},
    {LK::layer8, "{\"name\": \"layer8\",\"value\": true, \"key_up_value\": false}"},
    {LK::layer8_on, "{\"name\": \"layer8\",\"value\": true}"},
    {LK::layer8_off, "{\"name\": \"layer8\",\"value\": false}"},
};
// Fails the build when a row is missing, extra or out of order. If the first two rows were
// swapped, row 0 would name layer1_on where the enum has layer1. Only the member column is
// compared, so a wrong layer name inside a JSON string passes unnoticed.
static_assert(detail::coversInOrder<LK>(kLayerKeys));

// Keys are named by their place on an ANSI keyboard, whatever is printed on them. On JIS the
// square brackets sit one key further along, so "[" is close_bracket and "]" is backslash. ANSI
// and ISO differ in two rows, which mirror each other: grave_accent and section trade
// grave_accent_and_tilde for non_us_backslash.
constexpr RegionalRow<CS> kControlsAndSymbols[] = {
    {CS::return_or_enter, plain("return_or_enter"), plain("return_or_enter"), plain("return_or_enter")},
    {CS::escape, plain("escape"), plain("escape"), plain("escape")},
    {CS::delete_or_backspace, plain("delete_or_backspace"), plain("delete_or_backspace"), plain("delete_or_backspace")},
    {CS::delete_forward, plain("delete_forward"), plain("delete_forward"), plain("delete_forward")},
    {CS::tab, plain("tab"), plain("tab"), plain("tab")},
    {CS::spacebar, plain("spacebar"), plain("spacebar"), plain("spacebar")},
    {CS::hyphen, plain("hyphen"), plain("hyphen"), plain("hyphen")},
    {CS::equal_sign, shifted("hyphen"), plain("equal_sign"), plain("equal_sign")},
    {CS::open_square_bracket, plain("close_bracket"), plain("open_bracket"), plain("open_bracket")},
    {CS::close_square_bracket, plain("backslash"), plain("close_bracket"), plain("close_bracket")},
    {CS::backslash, plain("international3"), plain("backslash"), plain("backslash")},
    {CS::semicolon, plain("semicolon"), plain("semicolon"), plain("semicolon")},
    // On JIS keyboards the quote key types ":"; the apostrophe is shift+7.
    {CS::single_quotation, shifted("7"), plain("quote"), plain("quote")},
    {CS::grave_accent, plain("grave_accent_and_tilde"), plain("grave_accent_and_tilde"), plain("non_us_backslash")},
    {CS::comma, plain("comma"), plain("comma"), plain("comma")},
    {CS::period, plain("period"), plain("period"), plain("period")},
    {CS::slash, plain("slash"), plain("slash"), plain("slash")},
    {CS::section, plain("non_us_backslash"), plain("non_us_backslash"), plain("grave_accent_and_tilde")},
};
// A new symbol in the header list needs its row at the same place here before this compiles.
static_assert(detail::coversInOrder<CS>(kControlsAndSymbols));

// On JIS four of these need no shift, having a key of their own: under_bar, colon, commercial_at
// and caret. The JIS digit row also carries some symbols one key earlier: "&" is shift+6 there and
// shift+7 elsewhere, and the parentheses are on 8 and 9 instead of 9 and 0. ANSI and ISO differ
// only in tilde.
constexpr RegionalRow<SS> kShiftSymbols[] = {
    {SS::under_bar, plain("international1"), shifted("hyphen"), shifted("hyphen")},
    {SS::plus, shifted("semicolon"), shifted("equal_sign"), shifted("equal_sign")},
    {SS::open_curly_bracket, shifted("close_bracket"), shifted("open_bracket"), shifted("open_bracket")},
    {SS::close_curly_bracket, shifted("backslash"), shifted("close_bracket"), shifted("close_bracket")},
    {SS::vertical_bar, shifted("international3"), shifted("backslash"), shifted("backslash")},
    {SS::colon, plain("quote"), shifted("semicolon"), shifted("semicolon")},
    {SS::double_quotation, shifted("2"), shifted("quote"), shifted("quote")},
    {SS::tilde, shifted("equal_sign"), shifted("grave_accent_and_tilde"), shifted("non_us_backslash")},
    {SS::less_than, shifted("comma"), shifted("comma"), shifted("comma")},
    {SS::greater_than, shifted("period"), shifted("period"), shifted("period")},
    {SS::question, shifted("slash"), shifted("slash"), shifted("slash")},
    {SS::exclamation, shifted("1"), shifted("1"), shifted("1")},
    {SS::commercial_at, plain("open_bracket"), shifted("2"), shifted("2")},
    {SS::number_sign, shifted("3"), shifted("3"), shifted("3")},
    {SS::dollar, shifted("4"), shifted("4"), shifted("4")},
    {SS::percent, shifted("5"), shifted("5"), shifted("5")},
    {SS::caret, plain("equal_sign"), shifted("6"), shifted("6")},
    {SS::ampersand, shifted("6"), shifted("7"), shifted("7")},
    // On JIS keyboards "*" is shift on the ":" key, which Karabiner-Elements calls quote.
    {SS::asterisk, shifted("quote"), shifted("8"), shifted("8")},
    {SS::open_parenthesis, shifted("8"), shifted("9"), shifted("9")},
    {SS::close_parenthesis, shifted("9"), shifted("0"), shifted("0")},
};
// Proves one row per member, but not that a row's three keys type the symbol it names; that has to
// be tried on a keyboard of each region.
static_assert(detail::coversInOrder<SS>(kShiftSymbols));

// Each event here is a key with option alone, so pilcrow is sent as option+7. The ANSI and ISO
// columns agree in every row. The names to send are the physical keys, which is why sigma is
// listed under "w" and not under a letter that resembles it.
constexpr RegionalRow<OS> kOptionSymbols[] = {
    {OS::en_dash, opt("hyphen"), opt("hyphen"), opt("hyphen")},
    {OS::not_equal, opt("equal_sign"), opt("equal_sign"), opt("equal_sign")},
    {OS::left_double_quotation_mark, opt("open_bracket"), opt("open_bracket"), opt("open_bracket")},
    {OS::left_single_quotation_mark, opt("close_bracket"), opt("close_bracket"), opt("close_bracket")},
    {OS::yen_or_backslash, opt("backslash"), opt("backslash"), opt("backslash")},
    {OS::holizontal_ellipsis, opt("semicolon"), opt("semicolon"), opt("semicolon")},
    {OS::ae_ligature, opt("quote"), opt("quote"), opt("quote")},
    {OS::less_than_or_equal_to, opt("comma"), opt("comma"), opt("comma")},
    {OS::greater_than_or_equal_to, opt("period"), opt("period"), opt("period")},
    {OS::grave_accent, opt("international1"), opt("non_us_backslash"), opt("non_us_backslash")},
    {OS::inverted_exclamation, opt("1"), opt("1"), opt("1")},
    {OS::trade_mark, opt("2"), opt("2"), opt("2")},
    {OS::pound, opt("3"), opt("3"), opt("3")},
    {OS::cent, opt("4"), opt("4"), opt("4")},
    {OS::infinity, opt("5"), opt("5"), opt("5")},
    {OS::section, opt("6"), opt("6"), opt("6")},
    {OS::pilcrow, opt("7"), opt("7"), opt("7")},
    {OS::bullet, opt("8"), opt("8"), opt("8")},
    {OS::feminine_ordinal_indicator, opt("8"), opt("9"), opt("9")},
    {OS::masculine_ordinal_indicator, opt("9"), opt("0"), opt("0")},
    {OS::oe_ligature, opt("q"), opt("q"), opt("q")},
    {OS::sigma, opt("w"), opt("w"), opt("w")},
    {OS::acute_accent, opt("e"), opt("e"), opt("e")},
    {OS::registered_trademark, opt("r"), opt("r"), opt("r")},
    {OS::dagger, opt("t"), opt("t"), opt("t")},
    {OS::backslash_or_yen, opt("y"), opt("y"), opt("y")},
    {OS::diaeresis, opt("u"), opt("u"), opt("u")},
    {OS::circumflex, opt("i"), opt("i"), opt("i")},
    {OS::o_with_stroke, opt("o"), opt("o"), opt("o")},
    {OS::pi, opt("p"), opt("p"), opt("p")},
    {OS::angstrom, opt("a"), opt("a"), opt("a")},
    {OS::eszett, opt("s"), opt("s"), opt("s")},
    {OS::curly_d, opt("d"), opt("d"), opt("d")},
    {OS::f_with_hook, opt("f"), opt("f"), opt("f")},
    {OS::copy_right, opt("g"), opt("g"), opt("g")},
    {OS::dot_above, opt("h"), opt("h"), opt("h")},
    {OS::delta, opt("j"), opt("j"), opt("j")},
    {OS::ring_above, opt("k"), opt("k"), opt("k")},
    {OS::not_sign, opt("l"), opt("l"), opt("l")},
    {OS::omega, opt("z"), opt("z"), opt("z")},
    {OS::almost_equal, opt("x"), opt("x"), opt("x")},
    {OS::c_with_cedilla, opt("c"), opt("c"), opt("c")},
    {OS::square_root, opt("v"), opt("v"), opt("v")},
    {OS::integral, opt("b"), opt("b"), opt("b")},
    {OS::small_tilde, opt("n"), opt("n"), opt("n")},
    {OS::mu, opt("m"), opt("m"), opt("m")},
};
// OS::grave_accent and CS::grave_accent share a name but not a type, so a row of one cannot slip
// into the table of the other.
static_assert(detail::coversInOrder<OS>(kOptionSymbols));

// The region matters in a single row, only_grave_accent, and that row is also the only one with a
// column that carries no modifiers: ANSI sends the plain grave accent key. All other entries send
// shift and option together.
constexpr RegionalRow<SOS> kShiftOptionSymbols[] = {
    {SOS::em_dash, shiftOpt("hyphen"), shiftOpt("hyphen"), shiftOpt("hyphen")},
    {SOS::plus_minus, shiftOpt("equal_sign"), shiftOpt("equal_sign"), shiftOpt("equal_sign")},
    {SOS::right_double_quotation_mark, shiftOpt("open_bracket"), shiftOpt("open_bracket"), shiftOpt("open_bracket")},
    {SOS::right_single_quotation_mark, shiftOpt("close_bracket"), shiftOpt("close_bracket"), shiftOpt("close_bracket")},
    {SOS::right_pointing_double_angle_quotation_mark, shiftOpt("backslash"), shiftOpt("backslash"), shiftOpt("backslash")},
    {SOS::capital_u_with_acute, shiftOpt("semicolon"), shiftOpt("semicolon"), shiftOpt("semicolon")},
    {SOS::capital_ae_ligature, shiftOpt("quote"), shiftOpt("quote"), shiftOpt("quote")},
    {SOS::macron, shiftOpt("comma"), shiftOpt("comma"), shiftOpt("comma")},
    {SOS::breve, shiftOpt("period"), shiftOpt("period"), shiftOpt("period")},
    {SOS::inverted_question_mark, shiftOpt("slash"), shiftOpt("slash"), shiftOpt("slash")},
    {SOS::only_grave_accent, shiftOpt("international1"), plain("grave_accent_and_tilde"), shiftOpt("non_us_backslash")},
    {SOS::fraction_slash, shiftOpt("1"), shiftOpt("1"), shiftOpt("1")},
    {SOS::euro, shiftOpt("2"), shiftOpt("2"), shiftOpt("2")},
    {SOS::single_left_pointing_angle_quotation_mark, shiftOpt("3"), shiftOpt("3"), shiftOpt("3")},
    {SOS::single_right_pointing_angle_quotation_mark, shiftOpt("4"), shiftOpt("4"), shiftOpt("4")},
    {SOS::fi_ligature, shiftOpt("5"), shiftOpt("5"), shiftOpt("5")},
    {SOS::fl_ligature, shiftOpt("6"), shiftOpt("6"), shiftOpt("6")},
    {SOS::double_dagger, shiftOpt("7"), shiftOpt("7"), shiftOpt("7")},
    {SOS::degree, shiftOpt("8"), shiftOpt("8"), shiftOpt("8")},
    {SOS::middle_dot, shiftOpt("9"), shiftOpt("9"), shiftOpt("9")},
    {SOS::single_low_9_quotation_mark, shiftOpt("0"), shiftOpt("0"), shiftOpt("0")},
    {SOS::capital_oe_ligature, shiftOpt("q"), shiftOpt("q"), shiftOpt("q")},
    {SOS::double_low_9_quotation_mark, shiftOpt("w"), shiftOpt("w"), shiftOpt("w")},
    {SOS::acute_accent_, shiftOpt("e"), shiftOpt("e"), shiftOpt("e")},
    {SOS::caron, shiftOpt("t"), shiftOpt("t"), shiftOpt("t")},
    {SOS::capital_a_acute, shiftOpt("y"), shiftOpt("y"), shiftOpt("y")},
    {SOS::only_diaeresis, shiftOpt("u"), shiftOpt("u"), shiftOpt("u")},
    {SOS::only_circumflex, shiftOpt("i"), shiftOpt("i"), shiftOpt("i")},
    {SOS::capital_o_with_stroke, shiftOpt("o"), shiftOpt("o"), shiftOpt("o")},
    {SOS::capital_pi, shiftOpt("p"), shiftOpt("p"), shiftOpt("p")},
    {SOS::capital_i_with_circumflex, shiftOpt("d"), shiftOpt("d"), shiftOpt("d")},
    {SOS::capital_i_with_diaeresis, shiftOpt("f"), shiftOpt("f"), shiftOpt("f")},
    {SOS::double_acute_accent, shiftOpt("g"), shiftOpt("g"), shiftOpt("g")},
    {SOS::capital_o_with_acute_accent, shiftOpt("h"), shiftOpt("h"), shiftOpt("h")},
    {SOS::capital_o_with_circumflex, shiftOpt("j"), shiftOpt("j"), shiftOpt("j")},
    {SOS::capital_o_with_grave, shiftOpt("l"), shiftOpt("l"), shiftOpt("l")},
    {SOS::lozenge, shiftOpt("v"), shiftOpt("v"), shiftOpt("v")},
    {SOS::i_dotless, shiftOpt("b"), shiftOpt("b"), shiftOpt("b")},
    {SOS::only_small_tilde, shiftOpt("n"), shiftOpt("n"), shiftOpt("n")},
    {SOS::capital_a_with_circumflex, shiftOpt("m"), shiftOpt("m"), shiftOpt("m")},
};
// The enum covers only part of the keyboard, so the letters in the table skip some keys; the check
// follows the enum and not the alphabet.
static_assert(detail::coversInOrder<SOS>(kShiftOptionSymbols));

// The members are spelled as words, while the event needs the digit, so the raw name cannot be
// sent here. Zero comes last, as on the keyboard: index 0 gives "1" and index 9 gives "0", which
// means that the digit is not the index.
constexpr ValueRow<NumberKeys> kNumberKeys[] = {
    {NumberKeys::one, "1"},
    {NumberKeys::two, "2"},
    {NumberKeys::three, "3"},
    {NumberKeys::four, "4"},
    {NumberKeys::five, "5"},
    {NumberKeys::six, "6"},
    {NumberKeys::seven, "7"},
    {NumberKeys::eight, "8"},
    {NumberKeys::nine, "9"},
    {NumberKeys::zero, "0"},
};
// Guards above all the place of zero: with it moved to the front, every number key would send its
// neighbour's digit.
static_assert(detail::coversInOrder<NumberKeys>(kNumberKeys));

// A table is needed because the names sent carry a "japanese_" prefix that the members lack.
constexpr ValueRow<JP> kJapanese[] = {
    {JP::eisuu, "japanese_eisuu"},
    {JP::kana, "japanese_kana"},
};
static_assert(detail::coversInOrder<JP>(kJapanese));

// The type has to fit the name, since each Karabiner-Elements event type has its own set of names.
// Similar members can therefore take different routes: display_brightness_decrement is a consumer
// key, while brightness_down is a top case key.
constexpr TypedRow<MC> kMediaControls[] = {
    {MC::display_brightness_decrement, Type::consumer_key_code, "display_brightness_decrement"},
    {MC::display_brightness_increment, Type::consumer_key_code, "display_brightness_increment"},
    {MC::mission_control, Type::apple_vendor_keyboard_key_code, "mission_control"},
    {MC::spotlight, Type::apple_vendor_keyboard_key_code, "spotlight"},
    {MC::dictation, Type::consumer_key_code, "dictation"},
    {MC::launchpad, Type::apple_vendor_keyboard_key_code, "launchpad"},
    {MC::dashboard, Type::apple_vendor_keyboard_key_code, "dashboard"},
    {MC::illumination_up, Type::apple_vendor_top_case_key_code, "illumination_up"},
    {MC::illumination_down, Type::apple_vendor_top_case_key_code, "illumination_down"},
    {MC::rewind, Type::consumer_key_code, "rewind"},
    {MC::play_or_pause, Type::consumer_key_code, "play_or_pause"},
    {MC::fast_forward, Type::consumer_key_code, "fast_forward"},
    {MC::mute, Type::consumer_key_code, "mute"},
    {MC::volume_decrement, Type::consumer_key_code, "volume_decrement"},
    {MC::volume_incremnt, Type::consumer_key_code, "volume_increment"},
    {MC::lock_key_on_magic_keyboard_without_touch_id, Type::consumer_key_code, "al_terminal_lock_or_screensaver"},
    {MC::eject, Type::consumer_key_code, "eject"},
    {MC::brightness_down, Type::apple_vendor_top_case_key_code, "brightness_down"},
    {MC::brightness_up, Type::apple_vendor_top_case_key_code, "brightness_up"},
    // Karabiner-Elements knows the track keys only as consumer keys.
    {MC::scan_previous_track, Type::consumer_key_code, "scan_previous_track"},
    {MC::scan_next_track, Type::consumer_key_code, "scan_next_track"},
};
// Compares members only, so a type that does not belong to its value is not caught here.
static_assert(detail::coversInOrder<MC>(kMediaControls));

// The plain speed is the middle one: slow halves it and fast doubles it, as in 768, 1536 and 3072
// for the pointer or 16, 32 and 64 for the wheel. Up is negative for both. Left and right are not
// alike: left is a negative x for the pointer but a positive horizontal_wheel for scrolling, so
// signs cannot be copied between the two groups. The speed members carry a factor instead of a
// distance.
constexpr ValueRow<MK> kMouseKeys[] = {
    {MK::mouse_up_slow, "{ \"y\": -768 }"},
    {MK::mouse_up, "{ \"y\": -1536 }"},
    {MK::mouse_up_fast, "{ \"y\": -3072 }"},
    {MK::mouse_down_slow, "{ \"y\": 768 }"},
    {MK::mouse_down, "{ \"y\": 1536 }"},
    {MK::mouse_down_fast, "{ \"y\": 3072 }"},
    {MK::mouse_left_slow, "{ \"x\": -768 }"},
    {MK::mouse_left, "{ \"x\": -1536 }"},
    {MK::mouse_left_fast, "{ \"x\": -3072 }"},
    {MK::mouse_right_slow, "{ \"x\": 768 }"},
    {MK::mouse_right, "{ \"x\": 1536 }"},
    {MK::mouse_right_fast, "{ \"x\": 3072 }"},
    {MK::scroll_up_slow, "{ \"vertical_wheel\": -16 }"},
    {MK::scroll_up, "{ \"vertical_wheel\": -32 }"},
    {MK::scroll_up_fast, "{ \"vertical_wheel\": -64 }"},
    {MK::scroll_down_slow, "{ \"vertical_wheel\": 16 }"},
    {MK::scroll_down, "{ \"vertical_wheel\": 32 }"},
    {MK::scroll_down_fast, "{ \"vertical_wheel\": 64 }"},
    {MK::scroll_left_slow, "{ \"horizontal_wheel\": 16 }"},
    {MK::scroll_left, "{ \"horizontal_wheel\": 32 }"},
    {MK::scroll_left_fast, "{ \"horizontal_wheel\": 64 }"},
    {MK::scroll_right_slow, "{ \"horizontal_wheel\": -16 }"},
    {MK::scroll_right, "{ \"horizontal_wheel\": -32 }"},
    {MK::scroll_right_fast, "{ \"horizontal_wheel\": -64 }"},
    {MK::speed_multiplier0125, "{ \"speed_multiplier\": 0.125 }"},
    {MK::speed_multiplier025, "{ \"speed_multiplier\": 0.25 }"},
    {MK::speed_multiplier05, "{ \"speed_multiplier\": 0.5 }"},
    {MK::speed_multiplier2, "{ \"speed_multiplier\": 2 }"},
};
// The order here is slow, plain, fast for each direction, as in the enum. Two speeds exchanged
// would fail this check, but a wrong sign would not.
static_assert(detail::coversInOrder<MK>(kMouseKeys));

// Buttons are numbered from 0 as left, right, center, and screens count from 0 too, so "second
// screen" is screen 1. The origin is given as plain numbers, the center as the string "50%", whose
// inner quotes are needed to keep the JSON valid.
constexpr ValueRow<SF> kSoftwareFunction[] = {
    {SF::CGEvent_double_click_left, "{ \"cg_event_double_click\": { \"button\": 0 } }"},
    {SF::CGEvent_double_click_right, "{ \"cg_event_double_click\": { \"button\": 1 } }"},
    {SF::CGEvent_double_click_center, "{ \"cg_event_double_click\": { \"button\": 2 } }"},
    {SF::set_mouse_cursor_position_to_origin_of_the_first_screen, "{\"set_mouse_cursor_position\": {\"screen\": 0,\"x\": 0,\"y\": 0}}"},
    {SF::set_mouse_cursor_position_to_center_of_the_first_screen, "{\"set_mouse_cursor_position\": {\"screen\": 0,\"x\": \"50%\",\"y\": \"50%\" }}"},
    {SF::set_mouse_cursor_position_to_origin_of_the_second_screen, "{\"set_mouse_cursor_position\": {\"screen\": 1,\"x\": 0,\"y\": 0}}"},
    {SF::set_mouse_cursor_position_to_center_of_the_second_screen, "{\"set_mouse_cursor_position\": {\"screen\": 1,\"x\": \"50%\",\"y\": \"50%\" }}"},
    {SF::sleep, "{ \"iokit_power_management_sleep_system\": {} }"},
};
// Says nothing about the JSON itself: a missing brace or quote in a row still compiles and would
// only show up in the written rule.
static_assert(detail::coversInOrder<SF>(kSoftwareFunction));

// A mixed group, so the type is given per row. illumination_decrement is a separate key from
// illumination_down among the media controls, with another name and another event type.
constexpr TypedRow<OT> kOthers[] = {
    {OT::expose_desktop, Type::apple_vendor_keyboard_key_code, "expose_desktop"},
    {OT::language, Type::apple_vendor_keyboard_key_code, "language"},
    {OT::apple_top_case_display_brightness_decrement, Type::key_code, "apple_top_case_display_brightness_decrement"},
    {OT::apple_top_case_display_brightness_increment, Type::key_code, "apple_top_case_display_brightness_increment"},
    {OT::video_mirror, Type::apple_vendor_top_case_key_code, "video_mirror"},
    {OT::illumination_toggle, Type::apple_vendor_top_case_key_code, "illumination_toggle"},
    // Karabiner-Elements knows these two names only as key codes.
    {OT::illumination_decrement, Type::key_code, "illumination_decrement"},
    {OT::illumination_increment, Type::key_code, "illumination_increment"},
};
// Without this, a member added to the header list would make typed() read past the end of the
// table.
static_assert(detail::coversInOrder<OT>(kOthers));

// clang-format on

template <class E, std::size_t N>
KarabinerEvent regional(const RegionalRow<E> (&rows)[N], std::size_t member, KeycodeRegion region) {
    // The index is not checked at run time. It is in range because the table has exactly one row
    // per member and the index comes from a key of the same category.
    const RegionalRow<E>& row = rows[member];
    // Anything other than JIS or ANSI takes the ISO column, so a further region would get ISO keys
    // without a warning.
    const KeyName& key = region == KeycodeRegion::JIS ? row.jis : region == KeycodeRegion::ANSI ? row.ansi : row.iso;
    // Each symbol is typed by an ordinary key, so the type is fixed and only the name and its
    // modifiers vary. For equal_sign on JIS this gives hyphen with shift.
    return {Type::key_code, key.name, key.modifiers};
}

// The type comes from the caller because a table of this kind holds one type throughout. The row
// count N is deduced from the array, so tables of different lengths share the function.
template <class E, std::size_t N>
KarabinerEvent valued(Type type, const ValueRow<E> (&rows)[N], std::size_t member) {
    // The empty braces mean no implied modifiers: a row of this kind has nowhere to state them.
    return {type, rows[member].value, {}};
}

// Differs from valued() only in taking the type from the row.
template <class E, std::size_t N>
KarabinerEvent typed(const TypedRow<E> (&rows)[N], std::size_t member) {
    // Uses the row at the member's position for both fields, so type and value cannot come from
    // different keys.
    return {rows[member].type, rows[member].value, {}};
}

} // namespace

// The region changes the result for only four categories, those that go through regional(); for
// all others the same key gives the same event everywhere. An empty result tells the caller that
// there is nothing to write, which is not the same as the vk_none event.
std::optional<KarabinerEvent> ToKeycode::karabinerEvent(KeycodeRegion region) const {
    // The position within the category, which is meaningful only together with it: each case must
    // pass it to the table of its own group.
    const std::size_t m = memberIndex();
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a category is added.
    switch (category()) {
    case Category::not_customized_key: return std::nullopt;
    // A single member, so no table is needed and the index is ignored.
    case Category::disable_this_key: return KarabinerEvent{Type::key_code, "vk_none", {}};
    // The three forms of a layer key differ in their JSON. layer1 sets the variable to true and
    // names false as its key-up value, so the layer lasts while the key is held; layer1_on and
    // layer1_off set it once and leave it so.
    case Category::layer_keys: return valued(Type::set_variable, kLayerKeys, m);
    case Category::modifier_keys:
        // The fn key is the one modifier sent under the top case type; the rest are ordinary key
        // codes.
        if (is(ModifierKeys::keyboard_fn))
            return KarabinerEvent{Type::apple_vendor_top_case_key_code, "keyboard_fn", {}};
        // Raw names such as left_shift are already the names to send.
        return KarabinerEvent{Type::key_code, rawValue(), {}};
    // Passing the region on is what makes the square brackets and quotes come out right on JIS
    // keyboards.
    case Category::controls_and_symbols: return regional(kControlsAndSymbols, m, region);
    case Category::shift_symbols: return regional(kShiftSymbols, m, region);
    case Category::option_symbols: return regional(kOptionSymbols, m, region);
    case Category::shift_option_symbols: return regional(kShiftOptionSymbols, m, region);
    // Unlike the letters below, the number keys need a table to get from a word such as "one" to
    // its digit.
    case Category::number_keys: return valued(Type::key_code, kNumberKeys, m);
    case Category::japanese: return valued(Type::key_code, kJapanese, m);
    case Category::media_controls: return typed(kMediaControls, m);
    // The value is a JSON object and not a key name, so the type has to be one that takes an
    // object.
    case Category::mouse_keys: return valued(Type::mouse_key, kMouseKeys, m);
    case Category::software_function: return valued(Type::software_function, kSoftwareFunction, m);
    case Category::others: return typed(kOthers, m);
    // These send their key under its own name.
    case Category::arrow_keys:
    // For this whole group the member names double as key codes, so a renamed member changes the
    // output with no table to catch it.
    case Category::letter_keys:
    case Category::function_keys:
    case Category::keypad_keys:
    case Category::keys_in_pc_keyboards:
    // Region plays no part here: international1 is sent as such even for ANSI, where it is simply
    // the key that was chosen.
    case Category::international_keys: return KarabinerEvent{Type::key_code, rawValue(), {}};
    // Raw names such as button4 are sent unchanged, but as a pointing button and not as a key
    // code.
    case Category::mouse_buttons: return KarabinerEvent{Type::pointing_button, rawValue(), {}};
    case Category::application_launch_keys:
        // The one member here whose raw name is not what is sent, so it has to be caught before
        // the general return below.
        if (is(AL::al_dictionalry)) return KarabinerEvent{Type::consumer_key_code, "al_dictionary", {}};
        return KarabinerEvent{Type::consumer_key_code, rawValue(), {}};
    }
    // Reached only if the category holds a value outside the enum; every listed category returns
    // above. It keeps the function from running off its end without a result.
    return std::nullopt;
}

} // namespace kq
