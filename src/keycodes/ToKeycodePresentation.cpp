/*
 * Turns a target key code into the keytop that stands for it: a string plus a flag that says
 * whether the string names an image or is plain text. The data sits in constant tables, one per
 * category of keys, with rows placed so that a member's index is also its row number. The lookup
 * therefore goes from category to table, then straight to the row, without searching. A
 * static_assert after each table stops the build when its order check fails, because nothing is
 * checked at run time. Two categories have no table and get a fixed keytop.
 */
#include "keycodes/MemberTable.h"
#include "keycodes/ToKeycode.h"

// Keytops of the target key codes. They do not depend on the keyboard region. Labels are kept
// letter for letter, odd spellings included, because they are copied into configurations.

namespace kq {

namespace {

using LK = ToKeycode::LayerKeys;
using CS = ToKeycode::ControlsAndSymbols;
using SS = ToKeycode::ShiftSymbols;
using OS = ToKeycode::OptionSymbols;
using SOS = ToKeycode::ShiftOptionSymbols;
using AK = ToKeycode::ArrowKeys;
using FK = ToKeycode::FunctionKeys;
using MC = ToKeycode::MediaControls;
using KP = KeypadKeys;
using PC = ToKeycode::KeysInPCKeyboards;
using IK = ToKeycode::InternationalKeys;
using JP = ToKeycode::Japanese;
using MK = ToKeycode::MouseKeys;
using SF = ToKeycode::SoftwareFunction;
using AL = ToKeycode::ApplicationLaunchKeys;
using OT = ToKeycode::Others;

// Pairs an enum member with its keytop. The template parameter ties a table to one enum, so a
// member of another scoped enum cannot slip into it.
template <class E>
struct Row {
    // Not read by lookup, which trusts the row's position. It is here so that the static_assert,
    // which gets the whole table, has the member beside its keytop, and so that a reader can see
    // which key a row is for.
    E member;
    // The only part of a row that reaches the caller.
    DisplayInfo info;
};

// The flag true marks the string as an image name, so it must be the exact name of an image and
// not something to print. The arguments in these tables are string literals, which live as long as
// the program, so a view of them cannot dangle.
constexpr DisplayInfo sym(std::string_view name) { return {name, true}; }
// The flag false marks the string as the label itself, shown as written. Mixing up the two helpers
// still compiles: sym("A") would ask for an image called A instead of showing the letter.
constexpr DisplayInfo txt(std::string_view label) { return {label, false}; }

// clang-format off
constexpr Row<LK> kLayerKeys[] = {
    {LK::layer1, sym("1.square")},
    {LK::layer1_on, txt("ON")},
    {LK::layer1_off, txt("OFF")},
    {LK::layer2, sym("2.square")},
    {LK::layer2_on, txt("ON")},
    {LK::layer2_off, txt("OFF")},
    {LK::layer3, sym("3.square")},
    {LK::layer3_on, txt("ON")},
    {LK::layer3_off, txt("OFF")},
    {LK::layer4, sym("4.square")},
    {LK::layer4_on, txt("ON")},
    {LK::layer4_off, txt("OFF")},
    {LK::layer5, sym("5.square")},
    {LK::layer5_on, txt("ON")},
    {LK::layer5_off, txt("OFF")},
    {LK::layer6, sym("6.square")},
    {LK::layer6_on, txt("ON")},
    {LK::layer6_off, txt("OFF")},
    {LK::layer7, sym("7.square")},
    {LK::layer7_on, txt("ON")},
    {LK::layer7_off, txt("OFF")},
    {LK::layer8, sym("8.square")},
    {LK::layer8_on, txt("ON")},
    {LK::layer8_off, txt("OFF")},
};
// Layers take three rows apiece, in the order plain, on, off, so layer 2 fills rows 3, 4 and 5.
// The ON and OFF labels are the same for the eight layers, so a label alone does not tell which
// layer is meant.
static_assert(detail::coversInOrder<LK>(kLayerKeys));

// Left and right keys share an image, for example "shift" for both left_shift and right_shift. The
// keytop therefore cannot be turned back into a member.
constexpr Row<ModifierKeys> kModifierKeys[] = {
    {ModifierKeys::caps_lock, sym("capslock")},
    {ModifierKeys::left_control, sym("control")},
    {ModifierKeys::left_shift, sym("shift")},
    {ModifierKeys::left_option, sym("option")},
    {ModifierKeys::left_command, sym("command")},
    {ModifierKeys::right_control, sym("control")},
    {ModifierKeys::right_shift, sym("shift")},
    {ModifierKeys::right_option, sym("option")},
    {ModifierKeys::right_command, sym("command")},
    {ModifierKeys::keyboard_fn, sym("globe")},
};
// The check runs at compile time, which is possible because the table is constexpr. That also
// means the table is ready before any dynamic initialisation starts, so other static objects may
// depend on it.
static_assert(detail::coversInOrder<ModifierKeys>(kModifierKeys));

// The first five rows use images and the rest use text. The space bar gets the visible mark
// U+2423, since a real space would leave the keytop looking empty.
constexpr Row<CS> kControlsAndSymbols[] = {
    {CS::return_or_enter, sym("return")},
    {CS::escape, sym("escape")},
    {CS::delete_or_backspace, sym("delete.left")},
    {CS::delete_forward, sym("delete.right")},
    {CS::tab, sym("arrow.right.to.line")},
    {CS::spacebar, txt("␣")},  // U+2423
    {CS::hyphen, txt("-")},
    {CS::equal_sign, txt("=")},
    {CS::open_square_bracket, txt("[")},
    {CS::close_square_bracket, txt("]")},
    {CS::backslash, txt("\\")},
    {CS::semicolon, txt(";")},
    {CS::single_quotation, txt("'")},
    {CS::grave_accent, txt("`")},
    {CS::comma, txt(",")},
    {CS::period, txt(".")},
    {CS::slash, txt("/")},
    {CS::section, txt("§")},  // U+00A7
};
// A new key must be added to the enum and to the table at the same position. Putting a row in the
// middle of the table alone would move the later ones, so that index 6, the hyphen, would show its
// neighbour's label.
static_assert(detail::coversInOrder<CS>(kControlsAndSymbols));

// These are the characters themselves, not the key pressed together with shift. Only the double
// quotation mark needs a backslash, and that backslash belongs to the C++ literal, not to the
// label.
constexpr Row<SS> kShiftSymbols[] = {
    {SS::under_bar, txt("_")},
    {SS::plus, txt("+")},
    {SS::open_curly_bracket, txt("{")},
    {SS::close_curly_bracket, txt("}")},
    {SS::vertical_bar, txt("|")},
    {SS::colon, txt(":")},
    {SS::double_quotation, txt("\"")},
    {SS::tilde, txt("~")},
    {SS::less_than, txt("<")},
    {SS::greater_than, txt(">")},
    {SS::question, txt("?")},
    {SS::exclamation, txt("!")},
    {SS::commercial_at, txt("@")},
    {SS::number_sign, txt("#")},
    {SS::dollar, txt("$")},
    {SS::percent, txt("%")},
    {SS::caret, txt("^")},
    {SS::ampersand, txt("&")},
    {SS::asterisk, txt("*")},
    {SS::open_parenthesis, txt("(")},
    {SS::close_parenthesis, txt(")")},
};
// Row 0 is the under bar and row 20 the closing parenthesis, so valid indexes run from 0 to 20.
static_assert(detail::coversInOrder<SS>(kShiftSymbols));

// Five accents are combining marks, which would attach to whatever text came before them. They are
// written after U+25CC, a dotted circle, to give them a base, and as escapes because the bare
// marks are hard to see in an editor. Such a label is two code points, and five bytes in UTF-8, so
// its length is not a count of visible characters.
constexpr Row<OS> kOptionSymbols[] = {
    {OS::en_dash, txt("–")},  // U+2013
    {OS::not_equal, txt("≠")},  // U+2260
    {OS::left_double_quotation_mark, txt("“")},  // U+201C
    {OS::left_single_quotation_mark, txt("‘")},  // U+2018
    {OS::yen_or_backslash, txt("¥")},  // U+00A5
    {OS::holizontal_ellipsis, txt("…")},  // U+2026
    {OS::ae_ligature, txt("æ")},  // U+00E6
    {OS::less_than_or_equal_to, txt("≤")},  // U+2264
    {OS::greater_than_or_equal_to, txt("≥")},  // U+2265
    {OS::grave_accent, txt("\u25CC\u0300")},  // U+25CC U+0300
    {OS::inverted_exclamation, txt("¡")},  // U+00A1
    {OS::trade_mark, txt("™")},  // U+2122
    {OS::pound, txt("£")},  // U+00A3
    {OS::cent, txt("¢")},  // U+00A2
    {OS::infinity, txt("∞")},  // U+221E
    {OS::section, txt("§")},  // U+00A7
    {OS::pilcrow, txt("¶")},  // U+00B6
    {OS::bullet, txt("•")},  // U+2022
    {OS::feminine_ordinal_indicator, txt("ª")},  // U+00AA
    {OS::masculine_ordinal_indicator, txt("º")},  // U+00BA
    {OS::oe_ligature, txt("œ")},  // U+0153
    {OS::sigma, txt("∑")},  // U+2211
    {OS::acute_accent, txt("\u25CC\u0301")},  // U+25CC U+0301
    {OS::registered_trademark, txt("®")},  // U+00AE
    {OS::dagger, txt("†")},  // U+2020
    {OS::backslash_or_yen, txt("\\")},
    {OS::diaeresis, txt("\u25CC\u0308")},  // U+25CC U+0308
    {OS::circumflex, txt("\u25CC\u0302")},  // U+25CC U+0302
    {OS::o_with_stroke, txt("ø")},  // U+00F8
    {OS::pi, txt("π")},  // U+03C0
    {OS::angstrom, txt("å")},  // U+00E5
    {OS::eszett, txt("ß")},  // U+00DF
    {OS::curly_d, txt("∂")},  // U+2202
    {OS::f_with_hook, txt("ƒ")},  // U+0192
    {OS::copy_right, txt("©")},  // U+00A9
    {OS::dot_above, txt("˙")},  // U+02D9
    {OS::delta, txt("∆")},  // U+2206
    {OS::ring_above, txt("˚")},  // U+02DA
    {OS::not_sign, txt("¬")},  // U+00AC
    {OS::omega, txt("Ω")},  // U+03A9
    {OS::almost_equal, txt("≈")},  // U+2248
    {OS::c_with_cedilla, txt("ç")},  // U+00E7
    {OS::square_root, txt("√")},  // U+221A
    {OS::integral, txt("∫")},  // U+222B
    {OS::small_tilde, txt("\u25CC\u0303")},  // U+25CC U+0303
    {OS::mu, txt("µ")},  // U+00B5
};
// The yen sign and the backslash have separate rows here, yen_or_backslash and backslash_or_yen.
// As the region plays no part in the lookup, each keeps its one label everywhere.
static_assert(detail::coversInOrder<OS>(kOptionSymbols));

// Accents in this table are the spacing forms, such as U+00B4 and U+02C6, which stand alone and
// need no dotted circle. Several signs resemble ASCII ones but are different characters: U+201A
// looks like a comma and U+2044 like a slash. Use the code point in the trailing comment to tell
// them apart.
constexpr Row<SOS> kShiftOptionSymbols[] = {
    {SOS::em_dash, txt("—")},  // U+2014
    {SOS::plus_minus, txt("±")},  // U+00B1
    {SOS::right_double_quotation_mark, txt("”")},  // U+201D
    {SOS::right_single_quotation_mark, txt("’")},  // U+2019
    {SOS::right_pointing_double_angle_quotation_mark, txt("»")},  // U+00BB
    {SOS::capital_u_with_acute, txt("Ú")},  // U+00DA
    {SOS::capital_ae_ligature, txt("Æ")},  // U+00C6
    {SOS::macron, txt("¯")},  // U+00AF
    {SOS::breve, txt("˘")},  // U+02D8
    {SOS::inverted_question_mark, txt("¿")},  // U+00BF
    {SOS::only_grave_accent, txt("`")},
    {SOS::fraction_slash, txt("⁄")},  // U+2044
    {SOS::euro, txt("€")},  // U+20AC
    {SOS::single_left_pointing_angle_quotation_mark, txt("‹")},  // U+2039
    {SOS::single_right_pointing_angle_quotation_mark, txt("›")},  // U+203A
    {SOS::fi_ligature, txt("ﬁ")},  // U+FB01
    {SOS::fl_ligature, txt("ﬂ")},  // U+FB02
    {SOS::double_dagger, txt("‡")},  // U+2021
    {SOS::degree, txt("°")},  // U+00B0
    {SOS::middle_dot, txt("·")},  // U+00B7
    {SOS::single_low_9_quotation_mark, txt("‚")},  // U+201A
    {SOS::capital_oe_ligature, txt("Œ")},  // U+0152
    {SOS::double_low_9_quotation_mark, txt("„")},  // U+201E
    {SOS::acute_accent_, txt("´")},  // U+00B4
    {SOS::caron, txt("ˇ")},  // U+02C7
    {SOS::capital_a_acute, txt("Á")},  // U+00C1
    {SOS::only_diaeresis, txt("¨")},  // U+00A8
    {SOS::only_circumflex, txt("ˆ")},  // U+02C6
    {SOS::capital_o_with_stroke, txt("Ø")},  // U+00D8
    {SOS::capital_pi, txt("∏")},  // U+220F
    {SOS::capital_i_with_circumflex, txt("Î")},  // U+00CE
    {SOS::capital_i_with_diaeresis, txt("Ï")},  // U+00CF
    {SOS::double_acute_accent, txt("˝")},  // U+02DD
    {SOS::capital_o_with_acute_accent, txt("Ó")},  // U+00D3
    {SOS::capital_o_with_circumflex, txt("Ô")},  // U+00D4
    {SOS::capital_o_with_grave, txt("Ò")},  // U+00D2
    {SOS::lozenge, txt("◊")},  // U+25CA
    {SOS::i_dotless, txt("ı")},  // U+0131
    {SOS::only_small_tilde, txt("˜")},  // U+02DC
    {SOS::capital_a_with_circumflex, txt("Â")},  // U+00C2
};
// The two ligatures, U+FB01 and U+FB02, are single code points. Retyping them as two letters would
// still compile, but would change the label.
static_assert(detail::coversInOrder<SOS>(kShiftOptionSymbols));

// The arrow keys use filled triangles so that they differ from the paging keys, which use line
// arrows. Home and end add a bar to the arrow of page up and page down.
constexpr Row<AK> kArrowKeys[] = {
    {AK::up_arrow, sym("arrowtriangle.up.fill")},
    {AK::down_arrow, sym("arrowtriangle.down.fill")},
    {AK::left_arrow, sym("arrowtriangle.left.fill")},
    {AK::right_arrow, sym("arrowtriangle.right.fill")},
    {AK::page_up, sym("arrow.up")},
    {AK::page_down, sym("arrow.down")},
    {AK::home, sym("arrow.up.to.line")},
    {AK::end, sym("arrow.down.to.line")},
};
static_assert(detail::coversInOrder<AK>(kArrowKeys));

// Labels are capitals, as printed on a keyboard, although the members are lower case. The label
// says nothing about shift.
constexpr Row<LetterKeys> kLetterKeys[] = {
    {LetterKeys::a, txt("A")},
    {LetterKeys::b, txt("B")},
    {LetterKeys::c, txt("C")},
    {LetterKeys::d, txt("D")},
    {LetterKeys::e, txt("E")},
    {LetterKeys::f, txt("F")},
    {LetterKeys::g, txt("G")},
    {LetterKeys::h, txt("H")},
    {LetterKeys::i, txt("I")},
    {LetterKeys::j, txt("J")},
    {LetterKeys::k, txt("K")},
    {LetterKeys::l, txt("L")},
    {LetterKeys::m, txt("M")},
    {LetterKeys::n, txt("N")},
    {LetterKeys::o, txt("O")},
    {LetterKeys::p, txt("P")},
    {LetterKeys::q, txt("Q")},
    {LetterKeys::r, txt("R")},
    {LetterKeys::s, txt("S")},
    {LetterKeys::t, txt("T")},
    {LetterKeys::u, txt("U")},
    {LetterKeys::v, txt("V")},
    {LetterKeys::w, txt("W")},
    {LetterKeys::x, txt("X")},
    {LetterKeys::y, txt("Y")},
    {LetterKeys::z, txt("Z")},
};
// The rows run from a at index 0 to z at index 25, so index 2 gives "C".
static_assert(detail::coversInOrder<LetterKeys>(kLetterKeys));

// The order follows the keyboard row, with zero last. The index is therefore not the digit: index
// 0 shows "1" and index 9 shows "0".
constexpr Row<NumberKeys> kNumberKeys[] = {
    {NumberKeys::one, txt("1")},
    {NumberKeys::two, txt("2")},
    {NumberKeys::three, txt("3")},
    {NumberKeys::four, txt("4")},
    {NumberKeys::five, txt("5")},
    {NumberKeys::six, txt("6")},
    {NumberKeys::seven, txt("7")},
    {NumberKeys::eight, txt("8")},
    {NumberKeys::nine, txt("9")},
    {NumberKeys::zero, txt("0")},
};
static_assert(detail::coversInOrder<NumberKeys>(kNumberKeys));

// Key fN sits at index N - 1, so f1 is row 0 and f20 is row 19.
constexpr Row<FK> kFunctionKeys[] = {
    {FK::f1, txt("F1")},
    {FK::f2, txt("F2")},
    {FK::f3, txt("F3")},
    {FK::f4, txt("F4")},
    {FK::f5, txt("F5")},
    {FK::f6, txt("F6")},
    {FK::f7, txt("F7")},
    {FK::f8, txt("F8")},
    {FK::f9, txt("F9")},
    {FK::f10, txt("F10")},
    {FK::f11, txt("F11")},
    {FK::f12, txt("F12")},
    {FK::f13, txt("F13")},
    {FK::f14, txt("F14")},
    {FK::f15, txt("F15")},
    {FK::f16, txt("F16")},
    {FK::f17, txt("F17")},
    {FK::f18, txt("F18")},
    {FK::f19, txt("F19")},
    {FK::f20, txt("F20")},
};
static_assert(detail::coversInOrder<FK>(kFunctionKeys));

// Some members share an image: launchpad and dashboard do, and so do display_brightness_decrement
// and brightness_down. Do not use the image name to tell keys apart.
constexpr Row<MC> kMediaControls[] = {
    {MC::display_brightness_decrement, sym("sun.min.fill")},
    {MC::display_brightness_increment, sym("sun.max.fill")},
    {MC::mission_control, sym("rectangle.3.group")},
    {MC::spotlight, sym("magnifyingglass")},
    {MC::dictation, sym("microphone")},
    {MC::launchpad, sym("square.grid.3x2")},
    {MC::dashboard, sym("square.grid.3x2")},
    {MC::illumination_up, sym("light.max")},
    {MC::illumination_down, sym("light.min")},
    {MC::rewind, sym("backward")},
    {MC::play_or_pause, sym("playpause")},
    {MC::fast_forward, sym("forward")},
    {MC::mute, sym("speaker.slash")},
    {MC::volume_decrement, sym("speaker.wave.1")},
    {MC::volume_incremnt, sym("speaker.wave.3")},
    {MC::lock_key_on_magic_keyboard_without_touch_id, sym("lock")},
    {MC::eject, sym("eject")},
    {MC::brightness_down, sym("sun.min.fill")},
    {MC::brightness_up, sym("sun.max.fill")},
    {MC::scan_previous_track, txt("scan prev")},
    {MC::scan_next_track, txt("scan next")},
};
// The last two rows, 19 and 20, are text while the others are images, so a caller has to look at
// the flag row by row, not once per category.
static_assert(detail::coversInOrder<MC>(kMediaControls));

// Digits start at index 6 with keypad_1 and end at index 15 with keypad_0. The labels equal those
// of the main keys, so "1" alone does not show that the key is on the keypad.
constexpr Row<KeypadKeys> kKeypadKeys[] = {
    {KP::keypad_num_lock, txt("num lock")},
    {KP::keypad_slash, txt("/")},
    {KP::keypad_asterisk, txt("*")},
    {KP::keypad_hyphen, txt("-")},
    {KP::keypad_plus, txt("+")},
    {KP::keypad_enter, sym("projective")},
    {KP::keypad_1, txt("1")},
    {KP::keypad_2, txt("2")},
    {KP::keypad_3, txt("3")},
    {KP::keypad_4, txt("4")},
    {KP::keypad_5, txt("5")},
    {KP::keypad_6, txt("6")},
    {KP::keypad_7, txt("7")},
    {KP::keypad_8, txt("8")},
    {KP::keypad_9, txt("9")},
    {KP::keypad_0, txt("0")},
    {KP::keypad_period, txt(".")},
    {KP::keypad_equal_sign, txt("=")},
    {KP::keypad_comma, txt(",")},
};
static_assert(detail::coversInOrder<KeypadKeys>(kKeypadKeys));

// Images and text are mixed here, so the flag matters for each key.
constexpr Row<PC> kKeysInPCKeyboards[] = {
    {PC::print_screen, sym("printer")},
    {PC::scroll_lock, txt("scroll lock")},
    {PC::pause, txt("pause")},
    {PC::insert, sym("text.insert")},
    {PC::application, sym("filemenu.and.selection")},
    {PC::help, sym("questionmark.circle")},
    {PC::power, sym("power")},
};
static_assert(detail::coversInOrder<PC>(kKeysInPCKeyboards));

// The number in a member's name is not its index. There is no international2 row, so
// international3 is at index 1 and lang1 at index 2.
constexpr Row<IK> kInternationalKeys[] = {
    {IK::international1, txt("_")},
    {IK::international3, txt("\\")},
    {IK::lang1, txt("lang1")},
    {IK::lang2, txt("lang2")},
};
static_assert(detail::coversInOrder<IK>(kInternationalKeys));

// Both labels are two characters outside ASCII, six bytes each in UTF-8. Cutting them by byte
// count could split a character.
constexpr Row<JP> kJapanese[] = {
    {JP::eisuu, txt("英数")},  // U+82F1 U+6570
    {JP::kana, txt("かな")},  // U+304B U+306A
};
static_assert(detail::coversInOrder<JP>(kJapanese));

// The first three buttons are named by their click, and from button4 on the label repeats the
// member's name. Button N is at index N - 1, so button4 is row 3 and button32 is row 31.
constexpr Row<MouseButtons> kMouseButtons[] = {
    {MouseButtons::button1, txt("L click")},
    {MouseButtons::button2, txt("R click")},
    {MouseButtons::button3, txt("M click")},
    {MouseButtons::button4, txt("button4")},
    {MouseButtons::button5, txt("button5")},
    {MouseButtons::button6, txt("button6")},
    {MouseButtons::button7, txt("button7")},
    {MouseButtons::button8, txt("button8")},
    {MouseButtons::button9, txt("button9")},
    {MouseButtons::button10, txt("button10")},
    {MouseButtons::button11, txt("button11")},
    {MouseButtons::button12, txt("button12")},
    {MouseButtons::button13, txt("button13")},
    {MouseButtons::button14, txt("button14")},
    {MouseButtons::button15, txt("button15")},
    {MouseButtons::button16, txt("button16")},
    {MouseButtons::button17, txt("button17")},
    {MouseButtons::button18, txt("button18")},
    {MouseButtons::button19, txt("button19")},
    {MouseButtons::button20, txt("button20")},
    {MouseButtons::button21, txt("button21")},
    {MouseButtons::button22, txt("button22")},
    {MouseButtons::button23, txt("button23")},
    {MouseButtons::button24, txt("button24")},
    {MouseButtons::button25, txt("button25")},
    {MouseButtons::button26, txt("button26")},
    {MouseButtons::button27, txt("button27")},
    {MouseButtons::button28, txt("button28")},
    {MouseButtons::button29, txt("button29")},
    {MouseButtons::button30, txt("button30")},
    {MouseButtons::button31, txt("button31")},
    {MouseButtons::button32, txt("button32")},
};
static_assert(detail::coversInOrder<MouseButtons>(kMouseButtons));

// Direction and speed are not visible in the keytop. Rows 0 to 11 share the pointer image, rows 12
// to 23 the scroll image, and rows 24 to 27 the multiplier image, so a caller that must tell them
// apart needs the member as well.
constexpr Row<MK> kMouseKeys[] = {
    {MK::mouse_up_slow, sym("cursorarrow.motionlines")},
    {MK::mouse_up, sym("cursorarrow.motionlines")},
    {MK::mouse_up_fast, sym("cursorarrow.motionlines")},
    {MK::mouse_down_slow, sym("cursorarrow.motionlines")},
    {MK::mouse_down, sym("cursorarrow.motionlines")},
    {MK::mouse_down_fast, sym("cursorarrow.motionlines")},
    {MK::mouse_left_slow, sym("cursorarrow.motionlines")},
    {MK::mouse_left, sym("cursorarrow.motionlines")},
    {MK::mouse_left_fast, sym("cursorarrow.motionlines")},
    {MK::mouse_right_slow, sym("cursorarrow.motionlines")},
    {MK::mouse_right, sym("cursorarrow.motionlines")},
    {MK::mouse_right_fast, sym("cursorarrow.motionlines")},
    {MK::scroll_up_slow, sym("hand.point.up.left.and.text")},
    {MK::scroll_up, sym("hand.point.up.left.and.text")},
    {MK::scroll_up_fast, sym("hand.point.up.left.and.text")},
    {MK::scroll_down_slow, sym("hand.point.up.left.and.text")},
    {MK::scroll_down, sym("hand.point.up.left.and.text")},
    {MK::scroll_down_fast, sym("hand.point.up.left.and.text")},
    {MK::scroll_left_slow, sym("hand.point.up.left.and.text")},
    {MK::scroll_left, sym("hand.point.up.left.and.text")},
    {MK::scroll_left_fast, sym("hand.point.up.left.and.text")},
    {MK::scroll_right_slow, sym("hand.point.up.left.and.text")},
    {MK::scroll_right, sym("hand.point.up.left.and.text")},
    {MK::scroll_right_fast, sym("hand.point.up.left.and.text")},
    {MK::speed_multiplier0125, sym("tachometer")},
    {MK::speed_multiplier025, sym("tachometer")},
    {MK::speed_multiplier05, sym("tachometer")},
    {MK::speed_multiplier2, sym("tachometer")},
};
static_assert(detail::coversInOrder<MK>(kMouseKeys));

// One image serves the three double clicks and another the four cursor jumps, whichever button or
// screen is meant. Only sleep has an image of its own.
constexpr Row<SF> kSoftwareFunction[] = {
    {SF::CGEvent_double_click_left, sym("cursorarrow.click.2")},
    {SF::CGEvent_double_click_right, sym("cursorarrow.click.2")},
    {SF::CGEvent_double_click_center, sym("cursorarrow.click.2")},
    {SF::set_mouse_cursor_position_to_origin_of_the_first_screen, sym("dot.scope.display")},
    {SF::set_mouse_cursor_position_to_center_of_the_first_screen, sym("dot.scope.display")},
    {SF::set_mouse_cursor_position_to_origin_of_the_second_screen, sym("dot.scope.display")},
    {SF::set_mouse_cursor_position_to_center_of_the_second_screen, sym("dot.scope.display")},
    {SF::sleep, sym("powersleep")},
};
static_assert(detail::coversInOrder<SF>(kSoftwareFunction));

// The labels are plain text for display; nothing here starts an application. Index 6, for example,
// gives "Calc".
constexpr Row<AL> kApplicationLaunchKeys[] = {
    {AL::al_consumer_control_configuration, txt("Music")},
    {AL::al_word_processor, txt("Pages")},
    {AL::al_text_editor, txt("TextEdit")},
    {AL::al_spreadsheet, txt("Numbers")},
    {AL::al_presentation_app, txt("Kenote")},
    {AL::al_email_reader, txt("Mail")},
    {AL::al_calculator, txt("Calc")},
    {AL::al_local_machine_browser, txt("Finder")},
    {AL::al_internet_browser, txt("safari")},
    {AL::al_dictionalry, txt("Dictio")},
};
static_assert(detail::coversInOrder<AL>(kApplicationLaunchKeys));

constexpr Row<OT> kOthers[] = {
    {OT::expose_desktop, txt("expose desctop")},
    {OT::language, txt("language")},
    {OT::apple_top_case_display_brightness_decrement, sym("sun.min.fill")},
    {OT::apple_top_case_display_brightness_increment, sym("sun.max.fill")},
    {OT::video_mirror, txt("video mirror")},
    {OT::illumination_toggle, sym("light.max")},
    // Brighter shows the "max" image, dimmer the "min" one, as for the media keys.
    {OT::illumination_decrement, sym("light.max")},
    {OT::illumination_increment, sym("light.min")},
};
// The display brightness rows at indexes 2 and 3 reuse the sun images of the media keys.
static_assert(detail::coversInOrder<OT>(kOthers));

// clang-format on

template <class E, std::size_t N>
DisplayInfo lookup(const Row<E> (&rows)[N], std::size_t member) {
    // The index is not tested against N, so the caller must pass the index of a member of the same
    // enum the table was built for. It arrives as a plain number, so the compiler cannot notice a
    // table that belongs to another category.
    return rows[member].info;
}

} // namespace

// Picks the table by category and the row by member index. A letter_keys code with index 2 reaches
// kLetterKeys[2] and returns the text "C" with the flag false. The region is left unnamed because
// the result is the same for any value of it.
DisplayInfo ToKeycode::displayInfo(KeycodeRegion /*region*/) const {
    // Read before the switch, so it is also called for the two categories that have no table.
    // Their cases ignore the result.
    const std::size_t m = memberIndex();
    // There is no default label, so compilers that warn about unhandled enum values can point here
    // when a category is added. A new category with members needs its enum, a table with its
    // static_assert, and a case.
    switch (category()) {
    // These two categories stand for a single state and have no members to look up. An
    // uncustomised key shows the word "none", while a disabled key shows an image, so the two stay
    // distinct.
    case Category::not_customized_key: return txt("none");
    case Category::disable_this_key: return sym("square.dotted");
    case Category::layer_keys: return lookup(kLayerKeys, m);
    case Category::modifier_keys: return lookup(kModifierKeys, m);
    case Category::controls_and_symbols: return lookup(kControlsAndSymbols, m);
    case Category::shift_symbols: return lookup(kShiftSymbols, m);
    case Category::option_symbols: return lookup(kOptionSymbols, m);
    case Category::shift_option_symbols: return lookup(kShiftOptionSymbols, m);
    case Category::arrow_keys: return lookup(kArrowKeys, m);
    case Category::letter_keys: return lookup(kLetterKeys, m);
    case Category::number_keys: return lookup(kNumberKeys, m);
    case Category::function_keys: return lookup(kFunctionKeys, m);
    case Category::media_controls: return lookup(kMediaControls, m);
    case Category::keypad_keys: return lookup(kKeypadKeys, m);
    case Category::keys_in_pc_keyboards: return lookup(kKeysInPCKeyboards, m);
    case Category::international_keys: return lookup(kInternationalKeys, m);
    case Category::japanese: return lookup(kJapanese, m);
    case Category::mouse_buttons: return lookup(kMouseButtons, m);
    case Category::mouse_keys: return lookup(kMouseKeys, m);
    case Category::software_function: return lookup(kSoftwareFunction, m);
    case Category::application_launch_keys: return lookup(kApplicationLaunchKeys, m);
    case Category::others: return lookup(kOthers, m);
    }
    // Reached only when the category matches no case above. It gives the caller a usable keytop,
    // the same as for a key that is not customised, and keeps the function from ending without a
    // return value.
    return txt("none");
}

} // namespace kq
