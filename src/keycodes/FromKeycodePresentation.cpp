// Keytops and rule names of the source key codes.
//
// Everything is kept in one table per category, one line per member in declaration order, so the
// data can be read line by line. In a line, kRaw stands for the member's raw value. Labels keep
// their spelling as shown to users; rule names follow Karabiner-Elements' own key name tables,
// which differ from the stored raw value for a few members.

#include <array>
#include <cstddef>

#include "keycodes/FromKeycode.h"
#include "keycodes/MemberTable.h"

namespace kq {

namespace {

using CS = FromKeycode::ControlsAndSymbols;
using MK = FromKeycode::ModifierKeys;
using AK = FromKeycode::ArrowKeys;
using LK = FromKeycode::LetterKeys;
using NK = FromKeycode::NumberKeys;
using FK = FromKeycode::FunctionKeys;
using MC = FromKeycode::MediaControls;
using KP = FromKeycode::KeypadKeys;
using PC = FromKeycode::KeysInPCKeyboards;
using IK = FromKeycode::InternationalKeys;
using JA = FromKeycode::Japanese;
using MB = FromKeycode::MouseButtons;
using DP = FromKeycode::DPad;
using AL = FromKeycode::ApplicationLaunchKeys;
using AC = FromKeycode::GenericGUIApplicationControlKeys;
using RC = FromKeycode::RemoteControlButtons;
using GD = FromKeycode::GenericDesktopKeys;
using OT = FromKeycode::Others;

// An empty view used as a marker: entry() replaces it with key.rawValue(), in the label column as
// well as in the name column. A Row can therefore not ask for a blank label or name. The table of
// controls and symbols is read without this replacement, so its texts must be written out.
constexpr std::string_view kRaw{};
// kText and kSymbol fill the isSFSymbol column, which tells whether a label is to be shown as
// characters or looked up as an image name.
constexpr bool kText = false;
constexpr bool kSymbol = true; // the keytop is a symbol image name
// The event type is chosen per row and not per category, since some categories mix them: the media
// controls hold consumer and top case keys, and the others hold key_code and consumer ones. Type
// and name make up the event together, so both have to match what Karabiner-Elements knows.
constexpr auto kKeyCode = KarabinerEventType::key_code;
constexpr auto kConsumer = KarabinerEventType::consumer_key_code;
constexpr auto kTopCase = KarabinerEventType::apple_vendor_top_case_key_code;
constexpr auto kPointing = KarabinerEventType::pointing_button;
constexpr auto kDesktop = KarabinerEventType::generic_desktop;

// One line of a table for a category whose labels and names are the same in each region. The type
// parameter is the member enum, so a line of one category cannot slip into the table of another.
template <class E>
struct Row {
    // Not read when a key is looked up, which goes by position; it keeps the line readable and
    // serves the order checks below the tables.
    E member;
    // kRaw here shows the raw value as the label, as for international2. A row marked kSymbol
    // needs a real image name instead.
    std::string_view display;
    bool isSFSymbol;
    KarabinerEventType type;
    // kRaw where the rule name equals the raw value. It is spelt out where the two differ, as with
    // eisuu, whose rule name is japanese_eisuu.
    std::string_view name;
};


// Controls and symbols: the one category whose keytops and names depend on the region. Every
// entry lists JIS, ANSI and ISO in that order; all are key_code events.
struct ControlRow {
    // As in Row, this is for the reader and the order check; the row is found by the member's
    // position.
    CS member;
    // Subscripted with index(region), so the three texts must keep the order of the KeycodeRegion
    // values. equal_sign_or_caret has ^ at 0 and = at 1 and 2: the JIS keytop differs, while the
    // rule name stays equal_sign in all three.
    std::array<std::string_view, 3> display;
    // One flag serves all three regions, so a member cannot be a symbol in one region and plain
    // text in another.
    bool isSFSymbol;
    // A name stands for the position of the key and not for the printed character. The [ key is
    // close_bracket under JIS but open_bracket under ANSI and ISO, since JIS has @ at
    // open_bracket. Under JIS the ] key takes backslash, so backslash_or_yen is international3
    // there and the two stay apart. Under ISO grave_accent and section trade names: grave_accent
    // gives non_us_backslash and section gives grave_accent_and_tilde, the reverse of the other
    // two regions.
    std::array<std::string_view, 3> name;
};

// clang-format off
constexpr ControlRow kControlsAndSymbols[] = {
    //  member                       keytop JIS / ANSI / ISO                                      kind    name JIS / ANSI / ISO
    {CS::return_or_enter,           {"return", "return", "return"},                               kSymbol, {"return_or_enter", "return_or_enter", "return_or_enter"}},
    {CS::escape,                    {"escape", "escape", "escape"},                               kSymbol, {"escape", "escape", "escape"}},
    {CS::delete_or_backspace,       {"delete.left", "delete.left", "delete.left"},                kSymbol, {"delete_or_backspace", "delete_or_backspace", "delete_or_backspace"}},
    {CS::delete_forward,            {"delete.right", "delete.right", "delete.right"},             kSymbol, {"delete_forward", "delete_forward", "delete_forward"}},
    {CS::tab,                       {"arrow.right.to.line", "arrow.right.to.line", "arrow.right.to.line"}, kSymbol, {"tab", "tab", "tab"}},
    {CS::spacebar,                  {"\u2423", "\u2423", "\u2423"},                               kText,   {"spacebar", "spacebar", "spacebar"}},
    {CS::hyphen,                    {"-", "-", "-"},                                              kText,   {"hyphen", "hyphen", "hyphen"}},
    {CS::equal_sign_or_caret,       {"^", "=", "="},                                              kText,   {"equal_sign", "equal_sign", "equal_sign"}},
    {CS::open_square_bracket,       {"[", "[", "["},                                              kText,   {"close_bracket", "open_bracket", "open_bracket"}},
    {CS::close_square_bracket,      {"]", "]", "]"},                                              kText,   {"backslash", "close_bracket", "close_bracket"}},
    {CS::open_square_bracket_jis,   {"[", "[", "["},                                              kText,   {"close_bracket", "close_bracket", "close_bracket"}},
    {CS::close_square_bracket_jis,  {"]", "]", "]"},                                              kText,   {"backslash", "backslash", "backslash"}},
    {CS::commercial_at_jis,         {"@", "@", "@"},                                              kText,   {"open_bracket", "open_bracket", "open_bracket"}},
    {CS::backslash_or_yen,          {"\u00A5", "\\", "\\"},                                       kText,   {"international3", "backslash", "backslash"}},
    {CS::semicolon,                 {";", ";", ";"},                                              kText,   {"semicolon", "semicolon", "semicolon"}},
    {CS::single_quotation_or_colon, {":", "'", "'"},                                              kText,   {"quote", "quote", "quote"}},
    {CS::grave_accent,              {"`", "`", "`"},                                              kText,   {"grave_accent_and_tilde", "grave_accent_and_tilde", "non_us_backslash"}},
    {CS::comma,                     {",", ",", ","},                                              kText,   {"comma", "comma", "comma"}},
    {CS::period,                    {".", ".", "."},                                              kText,   {"period", "period", "period"}},
    {CS::slash,                     {"/", "/", "/"},                                              kText,   {"slash", "slash", "slash"}},
    {CS::section,                   {"\u00A7", "\u00A7", "\u00A7"},                               kText,   {"non_us_backslash", "non_us_backslash", "grave_accent_and_tilde"}},
};

// Left and right modifiers share one symbol, so the label does not tell the side; the raw value
// does, and that is what goes into the rule. keyboard_fn is the one top case key in this table.
// The enum comes from the shared key groups, so a change of its members or their order has to be
// repeated here.
constexpr Row<MK> kModifierKeys[] = {
    {MK::caps_lock, "capslock", kSymbol, kKeyCode, kRaw},
    {MK::left_control, "control", kSymbol, kKeyCode, kRaw},
    {MK::left_shift, "shift", kSymbol, kKeyCode, kRaw},
    {MK::left_option, "option", kSymbol, kKeyCode, kRaw},
    {MK::left_command, "command", kSymbol, kKeyCode, kRaw},
    {MK::right_control, "control", kSymbol, kKeyCode, kRaw},
    {MK::right_shift, "shift", kSymbol, kKeyCode, kRaw},
    {MK::right_option, "option", kSymbol, kKeyCode, kRaw},
    {MK::right_command, "command", kSymbol, kKeyCode, kRaw},
    {MK::keyboard_fn, "globe", kSymbol, kTopCase, kRaw},
};

// Two sets of arrows keep similar keys apart: filled triangles for the four arrow keys, line
// arrows for paging, and arrows ending at a line for home and end.
constexpr Row<AK> kArrowKeys[] = {
    {AK::up_arrow, "arrowtriangle.up.fill", kSymbol, kKeyCode, kRaw},
    {AK::down_arrow, "arrowtriangle.down.fill", kSymbol, kKeyCode, kRaw},
    {AK::left_arrow, "arrowtriangle.left.fill", kSymbol, kKeyCode, kRaw},
    {AK::right_arrow, "arrowtriangle.right.fill", kSymbol, kKeyCode, kRaw},
    {AK::page_up, "arrow.up", kSymbol, kKeyCode, kRaw},
    {AK::page_down, "arrow.down", kSymbol, kKeyCode, kRaw},
    {AK::home, "arrow.up.to.line", kSymbol, kKeyCode, kRaw},
    {AK::end, "arrow.down.to.line", kSymbol, kKeyCode, kRaw},
};

// The two text columns have different jobs: the label is a capital for display, while the rule
// name comes from the raw value. Putting the label in both would write the capital into the rule.
constexpr Row<LK> kLetterKeys[] = {
    {LK::a, "A", kText, kKeyCode, kRaw},
    {LK::b, "B", kText, kKeyCode, kRaw},
    {LK::c, "C", kText, kKeyCode, kRaw},
    {LK::d, "D", kText, kKeyCode, kRaw},
    {LK::e, "E", kText, kKeyCode, kRaw},
    {LK::f, "F", kText, kKeyCode, kRaw},
    {LK::g, "G", kText, kKeyCode, kRaw},
    {LK::h, "H", kText, kKeyCode, kRaw},
    {LK::i, "I", kText, kKeyCode, kRaw},
    {LK::j, "J", kText, kKeyCode, kRaw},
    {LK::k, "K", kText, kKeyCode, kRaw},
    {LK::l, "L", kText, kKeyCode, kRaw},
    {LK::m, "M", kText, kKeyCode, kRaw},
    {LK::n, "N", kText, kKeyCode, kRaw},
    {LK::o, "O", kText, kKeyCode, kRaw},
    {LK::p, "P", kText, kKeyCode, kRaw},
    {LK::q, "Q", kText, kKeyCode, kRaw},
    {LK::r, "R", kText, kKeyCode, kRaw},
    {LK::s, "S", kText, kKeyCode, kRaw},
    {LK::t, "T", kText, kKeyCode, kRaw},
    {LK::u, "U", kText, kKeyCode, kRaw},
    {LK::v, "V", kText, kKeyCode, kRaw},
    {LK::w, "W", kText, kKeyCode, kRaw},
    {LK::x, "X", kText, kKeyCode, kRaw},
    {LK::y, "Y", kText, kKeyCode, kRaw},
    {LK::z, "Z", kText, kKeyCode, kRaw},
};

// The digit row is named by its digits, not by the raw value.
constexpr Row<NK> kNumberKeys[] = {
    {NK::one, "1", kText, kKeyCode, "1"},
    {NK::two, "2", kText, kKeyCode, "2"},
    {NK::three, "3", kText, kKeyCode, "3"},
    {NK::four, "4", kText, kKeyCode, "4"},
    {NK::five, "5", kText, kKeyCode, "5"},
    {NK::six, "6", kText, kKeyCode, "6"},
    {NK::seven, "7", kText, kKeyCode, "7"},
    {NK::eight, "8", kText, kKeyCode, "8"},
    {NK::nine, "9", kText, kKeyCode, "9"},
    {NK::zero, "0", kText, kKeyCode, "0"},
};

// The labels look like a repeat of the raw values but differ in case, so kRaw in the label column
// would change what users see.
constexpr Row<FK> kFunctionKeys[] = {
    {FK::f1, "F1", kText, kKeyCode, kRaw},
    {FK::f2, "F2", kText, kKeyCode, kRaw},
    {FK::f3, "F3", kText, kKeyCode, kRaw},
    {FK::f4, "F4", kText, kKeyCode, kRaw},
    {FK::f5, "F5", kText, kKeyCode, kRaw},
    {FK::f6, "F6", kText, kKeyCode, kRaw},
    {FK::f7, "F7", kText, kKeyCode, kRaw},
    {FK::f8, "F8", kText, kKeyCode, kRaw},
    {FK::f9, "F9", kText, kKeyCode, kRaw},
    {FK::f10, "F10", kText, kKeyCode, kRaw},
    {FK::f11, "F11", kText, kKeyCode, kRaw},
    {FK::f12, "F12", kText, kKeyCode, kRaw},
    {FK::f13, "F13", kText, kKeyCode, kRaw},
    {FK::f14, "F14", kText, kKeyCode, kRaw},
    {FK::f15, "F15", kText, kKeyCode, kRaw},
    {FK::f16, "F16", kText, kKeyCode, kRaw},
    {FK::f17, "F17", kText, kKeyCode, kRaw},
    {FK::f18, "F18", kText, kKeyCode, kRaw},
    {FK::f19, "F19", kText, kKeyCode, kRaw},
    {FK::f20, "F20", kText, kKeyCode, kRaw},
    {FK::f21, "F21", kText, kKeyCode, kRaw},
    {FK::f22, "F22", kText, kKeyCode, kRaw},
    {FK::f23, "F23", kText, kKeyCode, kRaw},
    {FK::f24, "F24", kText, kKeyCode, kRaw},
};

// The category mixes two event types: brightness_down and brightness_up are top case keys, the
// other fifteen are consumer keys. Two rows name their event themselves. volume_incremnt becomes
// volume_increment, and the lock key becomes al_terminal_lock_or_screensaver, since its raw value
// describes the key and not the event.
constexpr Row<MC> kMediaControls[] = {
    {MC::rewind, "backward", kSymbol, kConsumer, kRaw},
    {MC::play_or_pause, "playpause", kSymbol, kConsumer, kRaw},
    {MC::fast_forward, "forward", kSymbol, kConsumer, kRaw},
    {MC::mute, "speaker.slash", kSymbol, kConsumer, kRaw},
    {MC::volume_decrement, "speaker.wave.1", kSymbol, kConsumer, kRaw},
    {MC::volume_incremnt, "speaker.wave.3", kSymbol, kConsumer, "volume_increment"},
    {MC::lock_key_on_magic_keyboard_without_touch_id, "lock", kSymbol, kConsumer, "al_terminal_lock_or_screensaver"},
    {MC::eject, "eject", kSymbol, kConsumer, kRaw},
    {MC::brightness_down, "sun.min.fill", kSymbol, kTopCase, kRaw},
    {MC::brightness_up, "sun.max.fill", kSymbol, kTopCase, kRaw},
    // Karabiner-Elements knows the two scan keys only as consumer keys.
    {MC::scan_previous_track, "scan prev", kText, kConsumer, kRaw},
    {MC::scan_next_track, "scan next", kText, kConsumer, kRaw},
    {MC::stop, "stop", kText, kConsumer, kRaw},
    {MC::bass_boost, "bass boost", kText, kConsumer, kRaw},
    {MC::loudness, "loudness", kText, kConsumer, kRaw},
    {MC::bass_decrement, "bass decrement", kText, kConsumer, kRaw},
    {MC::bass_increment, "bass increment", kText, kConsumer, kRaw},
};

// Labels repeat those of the main keys, such as 1, / and the comma, so two drawn keys can look
// alike. The rule still tells them apart: keypad_1 is written with its raw value, the 1 of the
// digit row as 1.
constexpr Row<KP> kKeypadKeys[] = {
    {KP::keypad_num_lock, "num lock", kText, kKeyCode, kRaw},
    {KP::keypad_slash, "/", kText, kKeyCode, kRaw},
    {KP::keypad_asterisk, "*", kText, kKeyCode, kRaw},
    {KP::keypad_hyphen, "-", kText, kKeyCode, kRaw},
    {KP::keypad_plus, "+", kText, kKeyCode, kRaw},
    {KP::keypad_enter, "projective", kSymbol, kKeyCode, kRaw},
    {KP::keypad_1, "1", kText, kKeyCode, kRaw},
    {KP::keypad_2, "2", kText, kKeyCode, kRaw},
    {KP::keypad_3, "3", kText, kKeyCode, kRaw},
    {KP::keypad_4, "4", kText, kKeyCode, kRaw},
    {KP::keypad_5, "5", kText, kKeyCode, kRaw},
    {KP::keypad_6, "6", kText, kKeyCode, kRaw},
    {KP::keypad_7, "7", kText, kKeyCode, kRaw},
    {KP::keypad_8, "8", kText, kKeyCode, kRaw},
    {KP::keypad_9, "9", kText, kKeyCode, kRaw},
    {KP::keypad_0, "0", kText, kKeyCode, kRaw},
    {KP::keypad_period, ".", kText, kKeyCode, kRaw},
    {KP::keypad_equal_sign, "=", kText, kKeyCode, kRaw},
    {KP::keypad_comma, ",", kText, kKeyCode, kRaw},
};

// The rows from execute down have no label of their own and show the raw value as text. stop is a
// key_code event here, while the stop among the media controls shows the same text but is a
// consumer event.
constexpr Row<PC> kKeysInPCKeyboards[] = {
    {PC::print_screen, "printer", kSymbol, kKeyCode, kRaw},
    {PC::scroll_lock, "scroll lock", kText, kKeyCode, kRaw},
    {PC::pause, "pause", kText, kKeyCode, kRaw},
    {PC::insert, "text.insert", kSymbol, kKeyCode, kRaw},
    {PC::application, "filemenu.and.selection", kSymbol, kKeyCode, kRaw},
    {PC::help, "questionmark.circle", kSymbol, kKeyCode, kRaw},
    {PC::power, "power", kSymbol, kKeyCode, kRaw},
    {PC::execute, kRaw, kText, kKeyCode, kRaw},
    {PC::menu, kRaw, kText, kKeyCode, kRaw},
    {PC::select, kRaw, kText, kKeyCode, kRaw},
    {PC::stop, kRaw, kText, kKeyCode, kRaw},
    {PC::again, kRaw, kText, kKeyCode, kRaw},
    {PC::undo, kRaw, kText, kKeyCode, kRaw},
    {PC::cut, kRaw, kText, kKeyCode, kRaw},
    {PC::copy, kRaw, kText, kKeyCode, kRaw},
    {PC::paste, kRaw, kText, kKeyCode, kRaw},
    {PC::find, kRaw, kText, kKeyCode, kRaw},
};

constexpr Row<IK> kInternationalKeys[] = {
    {IK::international1, "_", kText, kKeyCode, kRaw},
    {IK::international2, kRaw, kText, kKeyCode, kRaw},
    {IK::international3, "\\", kText, kKeyCode, kRaw},
    {IK::international4, kRaw, kText, kKeyCode, kRaw},
    {IK::international5, kRaw, kText, kKeyCode, kRaw},
    {IK::international6, kRaw, kText, kKeyCode, kRaw},
    {IK::international7, kRaw, kText, kKeyCode, kRaw},
    {IK::international8, kRaw, kText, kKeyCode, kRaw},
    {IK::international9, kRaw, kText, kKeyCode, kRaw},
    {IK::lang1, kRaw, kText, kKeyCode, kRaw},
    {IK::lang2, kRaw, kText, kKeyCode, kRaw},
    {IK::lang3, kRaw, kText, kKeyCode, kRaw},
    {IK::lang4, kRaw, kText, kKeyCode, kRaw},
    {IK::lang5, kRaw, kText, kKeyCode, kRaw},
    {IK::lang6, kRaw, kText, kKeyCode, kRaw},
    {IK::lang7, kRaw, kText, kKeyCode, kRaw},
    {IK::lang8, kRaw, kText, kKeyCode, kRaw},
    {IK::lang9, kRaw, kText, kKeyCode, kRaw},
};

// No name may be kRaw here: the raw values lack the japanese_ prefix, and three rule names differ
// beyond that, such as japanese_pc_nfer for pc_mu_henkan. The labels are written as escapes with
// the characters repeated in the trailing comments, so the two need changing together.
constexpr Row<JA> kJapanese[] = {
    {JA::eisuu, "\u82F1\u6570", kText, kKeyCode, "japanese_eisuu"},                // 英数
    {JA::kana, "\u304B\u306A", kText, kKeyCode, "japanese_kana"},                  // かな
    {JA::pc_mu_henkan, "\u7121\u5909\u63DB", kText, kKeyCode, "japanese_pc_nfer"}, // 無変換
    {JA::pc_henkan, "\u5909\u63DB", kText, kKeyCode, "japanese_pc_xfer"},          // 変換
    {JA::pc_kana, "pc\u30AB\u30CA", kText, kKeyCode, "japanese_pc_katakana"},      // pcカナ
};

// Buttons 1 to 3 are labelled by their click and buttons 4 to 32 by their raw value. The rule name
// is the raw value in all rows, so a label can be changed without touching the rules.
constexpr Row<MB> kMouseButtons[] = {
    {MB::button1, "L click", kText, kPointing, kRaw},
    {MB::button2, "R click", kText, kPointing, kRaw},
    {MB::button3, "M click", kText, kPointing, kRaw},
    {MB::button4, kRaw, kText, kPointing, kRaw},
    {MB::button5, kRaw, kText, kPointing, kRaw},
    {MB::button6, kRaw, kText, kPointing, kRaw},
    {MB::button7, kRaw, kText, kPointing, kRaw},
    {MB::button8, kRaw, kText, kPointing, kRaw},
    {MB::button9, kRaw, kText, kPointing, kRaw},
    {MB::button10, kRaw, kText, kPointing, kRaw},
    {MB::button11, kRaw, kText, kPointing, kRaw},
    {MB::button12, kRaw, kText, kPointing, kRaw},
    {MB::button13, kRaw, kText, kPointing, kRaw},
    {MB::button14, kRaw, kText, kPointing, kRaw},
    {MB::button15, kRaw, kText, kPointing, kRaw},
    {MB::button16, kRaw, kText, kPointing, kRaw},
    {MB::button17, kRaw, kText, kPointing, kRaw},
    {MB::button18, kRaw, kText, kPointing, kRaw},
    {MB::button19, kRaw, kText, kPointing, kRaw},
    {MB::button20, kRaw, kText, kPointing, kRaw},
    {MB::button21, kRaw, kText, kPointing, kRaw},
    {MB::button22, kRaw, kText, kPointing, kRaw},
    {MB::button23, kRaw, kText, kPointing, kRaw},
    {MB::button24, kRaw, kText, kPointing, kRaw},
    {MB::button25, kRaw, kText, kPointing, kRaw},
    {MB::button26, kRaw, kText, kPointing, kRaw},
    {MB::button27, kRaw, kText, kPointing, kRaw},
    {MB::button28, kRaw, kText, kPointing, kRaw},
    {MB::button29, kRaw, kText, kPointing, kRaw},
    {MB::button30, kRaw, kText, kPointing, kRaw},
    {MB::button31, kRaw, kText, kPointing, kRaw},
    {MB::button32, kRaw, kText, kPointing, kRaw},
};

// These are generic_desktop events, a type that system_sleep is the only other key to use.
constexpr Row<DP> kDPad[] = {
    {DP::dpad_up, "pad up", kText, kDesktop, kRaw},
    {DP::dpad_down, "pad down", kText, kDesktop, kRaw},
    {DP::dpad_left, "pad left", kText, kDesktop, kRaw},
    {DP::dpad_right, "pad right", kText, kDesktop, kRaw},
};

// Where the raw value is misspelt, the rule name is the spelling Karabiner-Elements accepts
// (its own "browswer" included); the label keeps the raw value's spelling.
constexpr Row<AL> kApplicationLaunchKeys[] = {
    {AL::al_consumer_control_configuration, "Music", kText, kConsumer, kRaw},
    {AL::al_word_processor, "Pages", kText, kConsumer, kRaw},
    {AL::al_text_editor, "TextEdit", kText, kConsumer, kRaw},
    {AL::al_spreadsheet, "Numbers", kText, kConsumer, kRaw},
    {AL::al_graphics_editor, "graphics editor", kText, kConsumer, kRaw},
    {AL::al_presentation_app, "Keynote", kText, kConsumer, kRaw},
    {AL::al_database_app, "database app", kText, kConsumer, kRaw},
    {AL::al_email_reader, "Mail", kText, kConsumer, kRaw},
    {AL::al_newsreader, "newsreader", kText, kConsumer, kRaw},
    {AL::al_voicemail, "voicemail", kText, kConsumer, kRaw},
    {AL::al_contacts_or_addres_book, "contacts or addres book", kText, kConsumer, "al_contacts_or_address_book"},
    {AL::al_Calendar_Or_Schedule, "Calendar Or Schedule", kText, kConsumer, kRaw},
    {AL::al_task_or_project_manager, "task or project manager", kText, kConsumer, kRaw},
    {AL::al_log_or_journal_or_timecard, "log or journal or timecard", kText, kConsumer, kRaw},
    {AL::al_checkbook_or_finance, "checkbook or finance", kText, kConsumer, kRaw},
    {AL::al_calculator, "Calc", kText, kConsumer, kRaw},
    {AL::al_a_or_v_capture_or_playback, "a or v capture or playback", kText, kConsumer, kRaw},
    {AL::al_local_machine_browser, "Finder", kText, kConsumer, kRaw},
    {AL::al_lan_or_wan_browser, "lan or wan browser", kText, kConsumer, kRaw},
    {AL::al_internet_browser, "safari", kText, kConsumer, kRaw},
    {AL::al_remote_networking_or_isp_connect, "remote networking or isp connect", kText, kConsumer, kRaw},
    {AL::al_network_conference, "network conference", kText, kConsumer, kRaw},
    {AL::al_network_chat, "network chat", kText, kConsumer, kRaw},
    {AL::al_telephony_or_dialer, "telephony or dialer", kText, kConsumer, kRaw},
    {AL::al_logon, "logon", kText, kConsumer, kRaw},
    {AL::al_logoff, "logoff", kText, kConsumer, kRaw},
    {AL::al_control_panel, "control panel", kText, kConsumer, kRaw},
    {AL::al_command_line_processor_or_run, "command line processor or run", kText, kConsumer, kRaw},
    {AL::al_process_or_task_manager, "process or task manager", kText, kConsumer, kRaw},
    {AL::al_select_task_or_application, "select task or application", kText, kConsumer, kRaw},
    {AL::al_next_task_or_application, "next task or application", kText, kConsumer, kRaw},
    {AL::al_previous_task_or_application, "previous task or application", kText, kConsumer, kRaw},
    {AL::al_preemptive_halt_task_or_application, "preemptive halt task or application", kText, kConsumer, kRaw},
    {AL::al_integrated_help_center, "integrated help center", kText, kConsumer, kRaw},
    {AL::al_documents, "documents", kText, kConsumer, kRaw},
    {AL::al_thesaurus, "thesaurus", kText, kConsumer, kRaw},
    {AL::al_dictionary, "Dictio", kText, kConsumer, kRaw},
    {AL::al_desktop, "desktop", kText, kConsumer, kRaw},
    {AL::al_spell_check, "spell check", kText, kConsumer, kRaw},
    {AL::al_grammer_check, "grammer check", kText, kConsumer, kRaw},
    {AL::al_wireless_status, "wireless status", kText, kConsumer, kRaw},
    {AL::al_keyboard_layout, "keyboard layout", kText, kConsumer, kRaw},
    {AL::al_virus_protection, "virus protection", kText, kConsumer, kRaw},
    {AL::al_encryption, "encryption", kText, kConsumer, kRaw},
    {AL::al_screen_saver, "screen saver", kText, kConsumer, kRaw},
    {AL::al_alarms, "alarms", kText, kConsumer, kRaw},
    {AL::al_clock, "clock", kText, kConsumer, kRaw},
    {AL::al_file_browser, "file browser", kText, kConsumer, kRaw},
    {AL::al_power_status, "power status", kText, kConsumer, kRaw},
    {AL::al_image_browser, "image browser", kText, kConsumer, kRaw},
    {AL::al_audio_browser, "audio browser", kText, kConsumer, kRaw},
    {AL::al_movie_browser, "movie browser", kText, kConsumer, kRaw},
    {AL::al_digital_rights_manager, "digital rights manager", kText, kConsumer, kRaw},
    {AL::al_digital_wallet, "digital wallet", kText, kConsumer, kRaw},
    {AL::al_instant_messaging, "instant messaging", kText, kConsumer, kRaw},
    {AL::al_oem_feature_browser, "oem feature browser", kText, kConsumer, kRaw},
    {AL::al_oem_help, "oem help", kText, kConsumer, kRaw},
    {AL::al_online_community, "online community", kText, kConsumer, kRaw},
    {AL::al_entertainment_content_browser, "entertainment content browser", kText, kConsumer, kRaw},
    {AL::al_online_shopping_browser, "online shopping browser", kText, kConsumer, "al_online_shopping_browswer"},
    {AL::al_smart_card_information_or_help, "smart card information or help", kText, kConsumer, kRaw},
    {AL::al_market_monitor_or_finance_browser, "market monitor or finance browser", kText, kConsumer, kRaw},
    {AL::al_customized_corporate_news_browser, "customized corporate news browser", kText, kConsumer, kRaw},
    {AL::al_online_activity_browser, "online activity browser", kText, kConsumer, "al_online_activity_browswer"},
    {AL::al_research_or_search_browser, "research or search browser", kText, kConsumer, "al_research_or_search_browswer"},
    {AL::al_audio_player, "audio player", kText, kConsumer, kRaw},
    {AL::al_message_status, "message status", kText, kConsumer, kRaw},
    {AL::al_contact_sync, "contact sync", kText, kConsumer, kRaw},
    {AL::al_navigation, "navigation", kText, kConsumer, kRaw},
    {AL::al_contextaware_desktop_assistant, "contextaware desktop assistant", kText, kConsumer, kRaw},
};

// The prefix stays in these labels, whereas the application launch labels leave theirs out. It
// keeps ac home from being taken for the home key of the arrow group.
constexpr Row<AC> kGenericGUIApplicationControlKeys[] = {
    {AC::ac_search, "ac search", kText, kConsumer, kRaw},
    {AC::ac_home, "ac home", kText, kConsumer, kRaw},
    {AC::ac_back, "ac back", kText, kConsumer, kRaw},
    {AC::ac_forward, "ac forward", kText, kConsumer, kRaw},
    {AC::ac_refresh, "ac refresh", kText, kConsumer, kRaw},
    {AC::ac_bookmarks, "ac bookmarks", kText, kConsumer, kRaw},
    {AC::ac_zoom_out, "ac zoom out", kText, kConsumer, kRaw},
    {AC::ac_zoom_in, "ac zoom in", kText, kConsumer, kRaw},
};

// The labels are the raw values with spaces for underscores. They are written out because entry()
// does no such conversion: kRaw would show menu_pick and not menu pick.
constexpr Row<RC> kRemoteControlButtons[] = {
    {RC::menu_pick, "menu pick", kText, kConsumer, kRaw},
    {RC::menu_up, "menu up", kText, kConsumer, kRaw},
    {RC::menu_down, "menu down", kText, kConsumer, kRaw},
    {RC::menu_left, "menu left", kText, kConsumer, kRaw},
    {RC::menu_right, "menu right", kText, kConsumer, kRaw},
    {RC::menu_escape, "menu escape", kText, kConsumer, kRaw},
    {RC::menu_value_increase, "menu value increase", kText, kConsumer, kRaw},
    {RC::menu_value_decrease, "menu value decrease", kText, kConsumer, kRaw},
    {RC::data_on_screen, "data on screen", kText, kConsumer, kRaw},
    {RC::closed_caption, "closed caption", kText, kConsumer, kRaw},
    {RC::closed_caption_select, "closed caption select", kText, kConsumer, kRaw},
    {RC::vcr_or_tv, "vcr or tv", kText, kConsumer, kRaw},
    {RC::broadcast_mode, "broadcast mode", kText, kConsumer, kRaw},
    {RC::snapshot, "snapshot", kText, kConsumer, kRaw},
    {RC::still, "still", kText, kConsumer, kRaw},
    {RC::picture_in_picture_toggle, "picture in picture toggle", kText, kConsumer, kRaw},
    {RC::picture_in_picture_swap, "picture in picture swap", kText, kConsumer, kRaw},
    {RC::red_menu_button, "red menu button", kText, kConsumer, kRaw},
    {RC::green_menu_button, "green menu button", kText, kConsumer, kRaw},
    {RC::yellow_menu_button, "yellow menu button", kText, kConsumer, kRaw},
    {RC::aspect, "aspect", kText, kConsumer, kRaw},
    {RC::three_dimensional_mode_select, "three dimensional mode select", kText, kConsumer, kRaw},
};

// A table of one row, kept in the same form so that the entry() template can read it; its member
// has position 0.
constexpr Row<GD> kGenericDesktopKeys[] = {
    {GD::system_sleep, "system sleep", kText, kDesktop, kRaw},
};

// keypad_qual_sign_as400 is named as Karabiner-Elements spells it: keypad_equal_sign_as400.
constexpr Row<OT> kOthers[] = {
    {OT::keypad_qual_sign_as400, "keypad qual sign as400", kText, kKeyCode, "keypad_equal_sign_as400"},
    {OT::locking_caps_lock, "locking caps lock", kText, kKeyCode, kRaw},
    {OT::locking_num_lock, "locking num lock", kText, kKeyCode, kRaw},
    {OT::locking_scroll_lock, "locking scroll lock", kText, kKeyCode, kRaw},
    {OT::alternate_erase, "alternate erase", kText, kKeyCode, kRaw},
    {OT::sys_req_or_attention, "sys req or attention", kText, kKeyCode, kRaw},
    {OT::cancel, "cancel", kText, kKeyCode, kRaw},
    {OT::clear, "clear", kText, kKeyCode, kRaw},
    {OT::prior, "prior", kText, kKeyCode, kRaw},
    {OT::rarely_used_return, "rarely used return", kText, kKeyCode, "return"},
    {OT::separator, "separator", kText, kKeyCode, kRaw},
    {OT::out, "out", kText, kKeyCode, kRaw},
    {OT::oper, "oper", kText, kKeyCode, kRaw},
    {OT::clear_or_again, "clear or again", kText, kKeyCode, kRaw},
    {OT::cr_sel_or_props, "cr sel or props", kText, kKeyCode, kRaw},
    {OT::ex_sel, "ex sel", kText, kKeyCode, kRaw},
    {OT::fastforward, "fastforward", kText, kConsumer, kRaw},
    {OT::mute, "mute", kText, kKeyCode, kRaw},
    {OT::volume_decrement, "volume decrement", kText, kKeyCode, kRaw},
    {OT::volume_increment, "volume increment", kText, kKeyCode, kRaw},
    {OT::fn, "fn", kText, kKeyCode, kRaw},
};
// clang-format on

static_assert(detail::coversInOrder<CS>(kControlsAndSymbols));
// The tables are read by position with no comparison of the member field, so a missing or swapped
// row would give a key the label and event of another without any error at run time. These asserts
// settle it during the build, and a new table needs one too. decltype of a member access gives the
// declared type, here the plain enum without const, although the array is constexpr.
static_assert(detail::coversInOrder<decltype(kModifierKeys[0].member)>(kModifierKeys));
static_assert(detail::coversInOrder<decltype(kArrowKeys[0].member)>(kArrowKeys));
static_assert(detail::coversInOrder<decltype(kLetterKeys[0].member)>(kLetterKeys));
static_assert(detail::coversInOrder<decltype(kNumberKeys[0].member)>(kNumberKeys));
static_assert(detail::coversInOrder<decltype(kFunctionKeys[0].member)>(kFunctionKeys));
static_assert(detail::coversInOrder<decltype(kMediaControls[0].member)>(kMediaControls));
static_assert(detail::coversInOrder<decltype(kKeypadKeys[0].member)>(kKeypadKeys));
static_assert(detail::coversInOrder<decltype(kKeysInPCKeyboards[0].member)>(kKeysInPCKeyboards));
static_assert(detail::coversInOrder<decltype(kInternationalKeys[0].member)>(kInternationalKeys));
static_assert(detail::coversInOrder<decltype(kJapanese[0].member)>(kJapanese));
static_assert(detail::coversInOrder<decltype(kMouseButtons[0].member)>(kMouseButtons));
static_assert(detail::coversInOrder<decltype(kDPad[0].member)>(kDPad));
static_assert(detail::coversInOrder<decltype(kApplicationLaunchKeys[0].member)>(kApplicationLaunchKeys));
static_assert(
    detail::coversInOrder<decltype(kGenericGUIApplicationControlKeys[0].member)>(kGenericGUIApplicationControlKeys));
static_assert(detail::coversInOrder<decltype(kRemoteControlButtons[0].member)>(kRemoteControlButtons));
static_assert(detail::coversInOrder<decltype(kGenericDesktopKeys[0].member)>(kGenericDesktopKeys));
static_assert(detail::coversInOrder<decltype(kOthers[0].member)>(kOthers));

// Turns a region into the subscript of the arrays in ControlRow. This holds while JIS, ANSI and
// ISO have the values 0, 1 and 2; a fourth region would read past the arrays until each row has a
// fourth text.
constexpr std::size_t index(KeycodeRegion region) { return static_cast<std::size_t>(region); }

// A row with its kRaw markers resolved. displayInfo takes the first two fields and karabinerKey
// the last two. It does not depend on the member enum, so tables of different types can all be
// returned from one switch.
struct Entry {
    std::string_view display;
    bool isSFSymbol;
    KarabinerEventType type;
    std::string_view name;
};

// The array is taken by reference so that its length stays part of the type and E can be deduced
// from the rows. N does not guard the subscript: the key has to belong to the category of the
// table, which the switch in the other entry() sees to. A letter key at position 25, handed in
// with the four rows of kDPad, would read outside them.
template <class E, std::size_t N>
Entry entry(const Row<E> (&rows)[N], const FromKeycode& key) {
    // LK::c is the third letter, so its position is 2 and rows[2] is its row.
    const Row<E>& row = rows[key.memberIndex()];
    // The label and the name are resolved separately. button1 keeps "L click" and takes the raw
    // value as its name, the digit one keeps "1" for both, and button4 takes the raw value for
    // both.
    return {row.display.empty() ? key.rawValue() : row.display, row.isSFSymbol, row.type,
            row.name.empty() ? key.rawValue() : row.name};
}

// The entry of every category but controls and symbols.
Entry entry(const FromKeycode& key) {
    using C = FromKeycodeCategory;
    // The category is known at run time and picks a table whose type is fixed at compile time;
    // this pairing is what the template relies on. There is no default label, so a compiler that
    // warns about unhandled enumerators can point to a category added without a case.
    switch (key.category()) {
    case C::modifier_keys: return entry(kModifierKeys, key);
    // Leaves the switch, since these rows have three texts per column and choosing one takes a
    // region, which this function is not given.
    case C::controls_and_symbols: break;
    case C::arrow_keys: return entry(kArrowKeys, key);
    case C::letter_keys: return entry(kLetterKeys, key);
    // zero is the last member and has position 9, so the position is not the digit itself.
    case C::number_keys: return entry(kNumberKeys, key);
    case C::function_keys: return entry(kFunctionKeys, key);
    case C::media_controls: return entry(kMediaControls, key);
    case C::keypad_keys: return entry(kKeypadKeys, key);
    case C::keys_in_pc_keyboards: return entry(kKeysInPCKeyboards, key);
    case C::international_keys: return entry(kInternationalKeys, key);
    case C::japanese: return entry(kJapanese, key);
    case C::mouse_buttons: return entry(kMouseButtons, key);
    case C::D_pad: return entry(kDPad, key);
    case C::application_launch_keys: return entry(kApplicationLaunchKeys, key);
    case C::generic_GUI_application_control_keys: return entry(kGenericGUIApplicationControlKeys, key);
    case C::remote_control_buttons: return entry(kRemoteControlButtons, key);
    case C::generic_desktop_keys: return entry(kGenericDesktopKeys, key);
    // A mute from here is a key_code event and a mute from the media controls a consumer one; the
    // category of the key decides between the two.
    case C::others: return entry(kOthers, key);
    }
    // Unreachable: controls and symbols are answered by their own table.
    return {key.rawValue(), false, kKeyCode, key.rawValue()};
}

} // namespace

// The region picks the label: single_quotation_or_colon gives : under JIS and ' under ANSI and
// ISO, as text in each case.
DisplayInfo FromKeycode::displayInfo(ControlsAndSymbols member, KeycodeRegion region) {
    // The enumerator's value is the subscript, which relies on the enum counting up from 0 in the
    // order of the rows.
    const ControlRow& row = kControlsAndSymbols[static_cast<std::size_t>(member)];
    return {row.display[index(region)], row.isSFSymbol};
}

// Splits the keys in two: controls and symbols go to the overload above with the region, and the
// rest go through entry() and get the same label in each region.
DisplayInfo FromKeycode::displayInfo(KeycodeRegion region) const {
    // This test has to come before entry(), which has no table for the category and would answer
    // with the raw value as a plain text label.
    if (auto control = member<ControlsAndSymbols>()) return displayInfo(*control, region);
    const Entry e = entry(*this);
    return {e.display, e.isSFSymbol};
}

// Chooses the event in the same two steps as displayInfo, so the label and the rule name of a key
// come from one row. open_square_bracket shows [ in all regions but is written as close_bracket
// under JIS and open_bracket elsewhere, while open_square_bracket_jis is close_bracket whatever
// the region.
KarabinerEvent FromKeycode::karabinerKey(KeycodeRegion region) const {
    // ControlRow has no type column, so key_code is set here for all its rows.
    if (auto control = member<ControlsAndSymbols>())
        return {kKeyCode, kControlsAndSymbols[static_cast<std::size_t>(*control)].name[index(region)], {}};
    // From here on the region plays no part.
    const Entry e = entry(*this);
    // The type comes from the row, so one name can lead to different events: stop is a
    // consumer_key_code event from the media controls and a key_code event from the PC keys. The
    // empty last field stands for no implied modifiers.
    return {e.type, e.name, {}};
}

} // namespace kq
