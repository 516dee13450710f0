/*
 * Holds the key tables of the target palettes and builds each one when it is first asked for. A
 * builder puts entries into rows and rows into titled sections; a legend is either written out
 * here or fetched from the key catalogue, and fromCatalogue records which. The accessors hand out
 * references to function-local statics, so all readers of a palette share one table. Two functions
 * work apart from the tables: filteredTargetKeys searches the whole key list, and
 * makeTargetKeyItem turns one entry into a new palette item. Order matters throughout, since the
 * layout gives its cell positions in the order of the entries.
 */
#include "views/palettes/core/TargetPaletteTables.h"

#include <cstdint>

#include "model/actions/CustomizeKey.h"
#include "views/palettes/core/PaletteText.h"

namespace kq {

namespace {

using LK = ToKeycode::LayerKeys;
using MK = ModifierKeys;
using CS = ToKeycode::ControlsAndSymbols;
using SS = ToKeycode::ShiftSymbols;
using OS = ToKeycode::OptionSymbols;
using SOS = ToKeycode::ShiftOptionSymbols;
using AK = ToKeycode::ArrowKeys;
using MC = ToKeycode::MediaControls;
using JP = ToKeycode::Japanese;
using IK = ToKeycode::InternationalKeys;
using MB = MouseButtons;
using MO = ToKeycode::MouseKeys;
using SF = ToKeycode::SoftwareFunction;
using AL = ToKeycode::ApplicationLaunchKeys;
using OT = ToKeycode::Others;

using Row = std::vector<TargetPaletteEntry>;

// A legend written out: a text, or a symbol name when `symbol` is set.
TargetPaletteEntry text(ToKeycode key, std::string display) { return {key, std::move(display), false, {}, false}; }
// The first true marks display as the name of a symbol image. The layer stays empty, as it does in
// text, so a layer key written out by hand needs withLayer on top.
TargetPaletteEntry symbol(ToKeycode key, std::string name) { return {key, std::move(name), true, {}, false}; }
// A legend asked of the catalogue when the table is built.
TargetPaletteEntry cat(ToKeycode key) { return catalogueEntry(key); }

// Works on its own copy of the entry and gives that back, so it can wrap text or symbol in one
// expression. A catalogue entry needs no wrapping, because catalogueEntry asks the key itself for
// its layer.
TargetPaletteEntry withLayer(TargetPaletteEntry entry, Layer layer) {
    entry.layerKeyNumber = layer;
    return entry;
}

// The arrangement comes last among the parameters so that it can default to plain rows, while the
// struct has it second; the braces below must follow the struct's order.
TargetPaletteSection section(std::string title, std::vector<Row> rows,
                             TargetSectionArrangement arrangement = TargetSectionArrangement::rows) {
    return {std::move(title), arrangement, std::move(rows)};
}

// The cast checks no range, so the number passed must be one that Layer has. The calls below pass
// 1 to 8.
Layer layerNumber(int n) { return static_cast<Layer>(n); }

// Fills three parallel rows in one loop, so that the nth cell of each is about layer n, then adds
// the modifiers as a row of their own: 8 + 8 + 8 + 9 = 33 cells.
TargetPalette buildLayerAndModifier() {
    Row momentary, on, off;
    for (int n = 1; n <= 8; ++n) {
        // Members run layerN, layerN_on, layerN_off.
        const auto base = static_cast<std::uint8_t>((n - 1) * 3);
        // Layer 1 gets the values 0, 1 and 2, layer 2 gets 3, 4 and 5, and layer 8 gets 21, 22 and
        // 23. The casts rest on that order of LayerKeys: a member inserted or moved there would
        // shift the keys here without a compile error.
        const ToKeycode m = static_cast<LK>(base), onKey = static_cast<LK>(base + 1),
                        offKey = static_cast<LK>(base + 2);
        momentary.push_back(withLayer(symbol(m, std::to_string(n) + ".square"), layerNumber(n)));
        // The ON and OFF legends are the same for all eight layers. What tells these cells apart
        // is output and the layer number stored beside it, so leaving out withLayer would lose the
        // number from the entry.
        on.push_back(withLayer(text(onKey, "ON"), layerNumber(n)));
        off.push_back(withLayer(text(offKey, "OFF"), layerNumber(n)));
    }
    // A left key and its right twin share a legend, so only output tells the two entries apart.
    Row modifiers = {
        symbol(MK::left_shift, "shift"),      symbol(MK::right_shift, "shift"),    symbol(MK::left_control, "control"),
        symbol(MK::right_control, "control"), symbol(MK::left_command, "command"), symbol(MK::right_command, "command"),
        symbol(MK::left_option, "option"),    symbol(MK::right_option, "option"),  symbol(MK::keyboard_fn, "globe"),
    };
    return {
        section("Momentary Layer", {momentary}),
        section("Toggle Layer ON", {on}),
        section("Toggle Layer OFF", {off}),
        section("Modifiers", {modifiers}),
    };
}

// Each section gets a single row, however long it is; breaking it into lines is left to the wrap
// width of the layout. Entries made with cat take the catalogue's keytop, while text and symbol
// give a key a legend of the palette's own.
TargetPalette buildControl() {
    Row textControl = {cat(CS::return_or_enter), cat(CS::escape), cat(CS::delete_or_backspace),
                       cat(CS::delete_forward),  cat(CS::tab),    cat(CS::spacebar)};
    Row arrow = {cat(AK::up_arrow), cat(AK::down_arrow), cat(AK::left_arrow), cat(AK::right_arrow),
                 cat(AK::page_up),  cat(AK::page_down),  cat(AK::home),       cat(AK::end)};
    // Launchpad and dashboard carry the same symbol name, so a key cannot be looked up by its
    // legend. The two Japanese legends stand in the source as plain characters, so the file has to
    // be saved and compiled as UTF-8 for them to come out as UTF-8.
    Row system = {
        symbol(MC::mission_control, "rectangle.3.group"),
        symbol(MC::spotlight, "magnifyingglass"),
        symbol(MC::dictation, "microphone"),
        symbol(MC::launchpad, "square.grid.3x2"),
        symbol(MC::dashboard, "square.grid.3x2"),
        symbol(MC::lock_key_on_magic_keyboard_without_touch_id, "lock"),
        cat(SF::sleep),
        symbol(MC::eject, "eject"),
        text(JP::eisuu, "英数"),
        text(JP::kana, "かな"),
        text(IK::lang1, "lang1"),
        text(IK::lang2, "lang2"),
    };
    Row sound = {
        symbol(MC::rewind, "backward"),
        symbol(MC::play_or_pause, "playpause"),
        symbol(MC::fast_forward, "forward"),
        symbol(MC::mute, "speaker.slash"),
        symbol(MC::volume_decrement, "speaker.wave.1"),
        symbol(MC::volume_incremnt, "speaker.wave.3"),
        text(MC::scan_previous_track, "scan prev"),
        text(MC::scan_next_track, "scan next"),
    };
    // Two different keys share sun.min.fill and two others share sun.max.fill. They are separate
    // key codes, so neither pair is a duplicate to be merged.
    Row light = {
        symbol(MC::display_brightness_decrement, "sun.min.fill"),
        symbol(MC::display_brightness_increment, "sun.max.fill"),
        symbol(MC::illumination_up, "light.max"),
        symbol(MC::illumination_down, "light.min"),
        symbol(MC::brightness_down, "sun.min.fill"),
        symbol(MC::brightness_up, "sun.max.fill"),
    };
    // These legends are independent of the key names: al_consumer_control_configuration is shown
    // as Music. Editing a legend changes what the entry displays and leaves its output as it is.
    Row launch = {
        text(AL::al_consumer_control_configuration, "Music"),
        text(AL::al_word_processor, "Pages"),
        text(AL::al_text_editor, "TextEdit"),
        text(AL::al_spreadsheet, "Numbers"),
        text(AL::al_presentation_app, "Kenote"),
        text(AL::al_email_reader, "Mail"),
        text(AL::al_calculator, "Calc"),
        text(AL::al_local_machine_browser, "Finder"),
        text(AL::al_internet_browser, "safari"),
        text(AL::al_dictionalry, "Dictio"),
    };
    Row others = {
        text(OT::expose_desktop, "expose desctop"),
        text(OT::language, "language"),
        symbol(OT::apple_top_case_display_brightness_decrement, "sun.min.fill"),
        symbol(OT::apple_top_case_display_brightness_increment, "sun.max.fill"),
        text(OT::video_mirror, "video mirror"),
        symbol(OT::illumination_toggle, "light.max"),
        // The catalogue's keytops, so these look as they do everywhere else (raising shows max).
        cat(OT::illumination_decrement),
        cat(OT::illumination_increment),
    };
    return {
        section("Text Control", {textControl}),
        section("Arrow", {arrow}),
        section("System Control", {system}),
        section("Sound", {sound}),
        section("Light", {light}),
        section("Application Launch", {launch}),
        section("Others", {others}),
    };
}

// Makes 32 buttons, two sections of three speed groups, and three single rows: 32 + 12 + 12 + 4 +
// 3 + 4 = 67 cells. In the two group sections an inner Row is one inverted T, not a line of cells.
TargetPalette buildMouse() {
    std::vector<Row> buttons(3);
    for (int n = 1; n <= 32; ++n) {
        // Legends count from 1 but the enum values from 0, so the cell labelled "button4" holds
        // the value 3. The cast relies on MouseButtons running without gaps from 0 to 31.
        const ToKeycode key = static_cast<MB>(n - 1);
        std::string label = n == 1 ? "L click" : n == 2 ? "R click" : n == 3 ? "M click" : "button" + std::to_string(n);
        // The rows take 10, 10 and 12 buttons: button 10 ends the first, 11 to 20 fill the second,
        // and 21 to 32 all go to the third. The label can be moved from because each pass makes a
        // new one.
        buttons[n <= 10 ? 0 : n <= 20 ? 1 : 2].push_back(text(key, std::move(label)));
    }
    // Each group: up, then left, down, right; slow, normal and fast side by side.
    const auto group = [](std::string_view name, ToKeycode up, ToKeycode left, ToKeycode down, ToKeycode right) {
        // The cells of a group are told apart by position, so this order must stay the up, left,
        // down, right that speedGroups stands for. All four get the same symbol name; the
        // direction is in output alone.
        return Row{symbol(up, std::string(name)), symbol(left, std::string(name)), symbol(down, std::string(name)),
                   symbol(right, std::string(name))};
    };
    constexpr std::string_view kMove = "cursorarrow.motionlines";
    constexpr std::string_view kScroll = "hand.point.up.left.and.text";
    std::vector<Row> move = {
        group(kMove, MO::mouse_up_slow, MO::mouse_left_slow, MO::mouse_down_slow, MO::mouse_right_slow),
        group(kMove, MO::mouse_up, MO::mouse_left, MO::mouse_down, MO::mouse_right),
        group(kMove, MO::mouse_up_fast, MO::mouse_left_fast, MO::mouse_down_fast, MO::mouse_right_fast),
    };
    std::vector<Row> scroll = {
        group(kScroll, MO::scroll_up_slow, MO::scroll_left_slow, MO::scroll_down_slow, MO::scroll_right_slow),
        group(kScroll, MO::scroll_up, MO::scroll_left, MO::scroll_down, MO::scroll_right),
        group(kScroll, MO::scroll_up_fast, MO::scroll_left_fast, MO::scroll_down_fast, MO::scroll_right_fast),
    };
    // Four keys with one symbol name: the factor can be told from output, not from the legend.
    Row speed = {symbol(MO::speed_multiplier0125, "tachometer"), symbol(MO::speed_multiplier025, "tachometer"),
                 symbol(MO::speed_multiplier05, "tachometer"), symbol(MO::speed_multiplier2, "tachometer")};
    Row doubleClick = {cat(SF::CGEvent_double_click_left), cat(SF::CGEvent_double_click_right),
                       cat(SF::CGEvent_double_click_center)};
    Row position = {cat(SF::set_mouse_cursor_position_to_origin_of_the_first_screen),
                    cat(SF::set_mouse_cursor_position_to_center_of_the_first_screen),
                    cat(SF::set_mouse_cursor_position_to_origin_of_the_second_screen),
                    cat(SF::set_mouse_cursor_position_to_center_of_the_second_screen)};
    // The two group sections must name their arrangement. With the default, each group would be
    // laid out as a line of four touching cells.
    return {
        section("Mouse buttons", buttons),
        section("Cursor Move", move, TargetSectionArrangement::speedGroups),
        section("Scroll", scroll, TargetSectionArrangement::speedGroups),
        section("Speed Multiplier", {speed}),
        section("Double Click", {doubleClick}),
        section("Set Mouse Cursor Position", {position}),
    };
}

// A key may stand in several sections, or twice in one: less_than is under punctuation,
// programming and math, and slash is in both programming rows. So output does not identify a cell
// here; its place in the table does. Each inner brace is one row of cells.
TargetPalette buildSymbols() {
    // Legends are stored exactly as drawn; several look like others but are other characters
    // (U+201A is not a comma, U+2039 not "<", U+00BA not the degree sign).
    std::vector<Row> punctuation = {
        {cat(CS::open_square_bracket), cat(CS::close_square_bracket), text(SS::open_curly_bracket, "{"),
         text(SS::close_curly_bracket, "}"), text(SS::open_parenthesis, "("), text(SS::close_parenthesis, ")"),
         text(SS::less_than, "<"), text(SS::greater_than, ">")},
        {cat(CS::single_quotation), text(SS::double_quotation, "\""), text(OS::left_single_quotation_mark, "\u2018"),
         text(SOS::right_single_quotation_mark, "\u2019"), text(OS::left_double_quotation_mark, "\u201C"),
         text(SOS::right_double_quotation_mark, "\u201D"),
         text(SOS::single_left_pointing_angle_quotation_mark, "\u2039"),
         text(SOS::single_right_pointing_angle_quotation_mark, "\u203A"),
         text(SOS::single_low_9_quotation_mark, "\u201A"), text(SOS::double_low_9_quotation_mark, "\u201E")},
        {text(SS::ampersand, "&"), cat(CS::section), text(OS::pilcrow, "\u00B6"), text(OS::bullet, "\u2022"),
         text(OS::feminine_ordinal_indicator, "\u00AA"), text(OS::masculine_ordinal_indicator, "\u00BA"),
         text(OS::copy_right, "\u00A9"), text(SS::commercial_at, "@"), text(OS::trade_mark, "\u2122"),
         text(OS::registered_trademark, "\u00AE")},
        {cat(CS::semicolon), text(SS::colon, ":"), cat(CS::comma), cat(CS::period),
         text(OS::holizontal_ellipsis, "\u2026"), text(SS::exclamation, "!"), text(OS::inverted_exclamation, "\u00A1"),
         text(SS::question, "?"), text(SOS::inverted_question_mark, "\u00BF")},
    };
    std::vector<Row> programming = {
        {cat(CS::hyphen), text(SS::plus, "+"), text(SS::percent, "%"), text(SS::asterisk, "*"), cat(CS::slash),
         cat(CS::equal_sign), text(SS::exclamation, "!"), text(SS::vertical_bar, "|"), text(SS::ampersand, "&"),
         text(SS::less_than, "<"), text(SS::greater_than, ">")},
        {cat(CS::slash), cat(CS::backslash), cat(CS::open_square_bracket), cat(CS::close_square_bracket),
         text(SS::open_curly_bracket, "{"), text(SS::close_curly_bracket, "}"), text(SS::open_parenthesis, "("),
         text(SS::close_parenthesis, ")"), text(SS::question, "?"), cat(CS::semicolon), text(SS::colon, ":"),
         text(SS::dollar, "$"), text(SS::caret, "^"), text(SS::tilde, "~")},
    };
    // The two yen and backslash keys are told apart by their legends: yen_or_backslash shows the
    // yen sign and backslash_or_yen the backslash. The legend of angstrom, U+00E5, is the small
    // letter a with a ring, not the capital.
    std::vector<Row> unit = {
        {text(SS::dollar, "$"), text(OS::cent, "\u00A2"), text(OS::pound, "\u00A3"),
         text(OS::yen_or_backslash, "\u00A5"), text(OS::backslash_or_yen, "\\"), text(OS::angstrom, "\u00E5"),
         text(OS::f_with_hook, "\u0192"), text(OS::omega, "\u03A9"), text(SOS::euro, "\u20AC"),
         text(SOS::degree, "\u00B0")},
    };
    // Sigma is drawn with U+2211, the summation sign, and delta with U+2206, the increment sign.
    // The Greek capitals U+03A3 and U+0394 look much the same but are other characters; pi,
    // U+03C0, is the Greek letter itself.
    std::vector<Row> math = {
        {cat(CS::hyphen), text(SS::plus, "+"), text(SOS::plus_minus, "\u00B1"), cat(CS::slash), text(SS::asterisk, "*"),
         text(SS::percent, "%"), text(SS::caret, "^"), text(SS::exclamation, "!")},
        {cat(CS::equal_sign), text(OS::not_equal, "\u2260"), text(OS::almost_equal, "\u2248"), text(SS::less_than, "<"),
         text(SS::greater_than, ">"), text(OS::less_than_or_equal_to, "\u2264"),
         text(OS::greater_than_or_equal_to, "\u2265"), text(OS::sigma, "\u2211"), text(OS::pi, "\u03C0"),
         text(OS::delta, "\u2206"), text(OS::square_root, "\u221A"), text(OS::curly_d, "\u2202")},
    };
    // An accent legend is a dotted circle followed by the combining accent: two code points.
    std::vector<Row> ligature = {
        {text(SOS::caron, "\u02C7"), text(SOS::macron, "\u00AF"), text(SOS::breve, "\u02D8"),
         text(OS::eszett, "\u00DF"), text(OS::oe_ligature, "\u0153"), text(SOS::capital_oe_ligature, "\u0152"),
         text(OS::o_with_stroke, "\u00F8"), text(SOS::capital_o_with_stroke, "\u00D8"), text(OS::ae_ligature, "\u00E6"),
         text(SOS::capital_ae_ligature, "\u00C6"), text(SOS::fi_ligature, "\uFB01"), text(SOS::fl_ligature, "\uFB02")},
        {text(OS::grave_accent, "\u25CC\u0300"), text(SOS::only_grave_accent, "`"),
         text(SOS::capital_o_with_grave, "\u00D2"), text(OS::acute_accent, "\u25CC\u0301"),
         text(SOS::double_acute_accent, "\u02DD"), text(SOS::capital_a_acute, "\u00C1"),
         text(SOS::capital_u_with_acute, "\u00DA"), text(SOS::capital_o_with_acute_accent, "\u00D3")},
        {text(OS::diaeresis, "\u25CC\u0308"), text(SOS::only_diaeresis, "\u00A8"),
         text(SOS::capital_i_with_diaeresis, "\u00CF"), text(OS::circumflex, "\u25CC\u0302"),
         text(SOS::only_circumflex, "\u02C6"), text(SOS::capital_a_with_circumflex, "\u00C2"),
         text(SOS::capital_i_with_circumflex, "\u00CE"), text(SOS::capital_o_with_circumflex, "\u00D4"),
         text(OS::small_tilde, "\u25CC\u0303"), text(SOS::only_small_tilde, "\u02DC")},
    };
    return {
        section("Punctuation mark", punctuation),
        section("Programing", programming),
        section("Unit", unit),
        section("Math", math),
        section("Ligature and Accent", ligature),
    };
}

} // namespace

// Adds up the rows one by one, so rows of uneven length count correctly: the mouse buttons give 10
// + 10 + 12 = 32. A section without rows gives 0.
std::size_t TargetPaletteSection::cellCount() const {
    std::size_t count = 0;
    for (const auto& row : rows) count += row.size();
    return count;
}

// Counts cells, not distinct keys: a key that stands in three sections counts three times.
std::size_t cellCount(const TargetPalette& palette) {
    std::size_t count = 0;
    for (const auto& section : palette) count += section.cellCount();
    return count;
}

// The region is fixed to ANSI, so the legend does not depend on which keyboard is in use. The
// display text is copied into a std::string, which lets the entry own its legend for as long as a
// table keeps it.
TargetPaletteEntry catalogueEntry(ToKeycode key) {
    const DisplayInfo info = key.displayInfo(KeycodeRegion::ANSI);
    return {key, std::string(info.display), info.isSFSymbol, key.layerKeyNumber(), true};
}

// The local static is built on the first call, once even if several threads arrive together, and
// lasts until the program ends. Callers may therefore hold on to the reference and to the entries
// in it.
const TargetPalette& layerAndModifierPalette() {
    static const TargetPalette palette = buildLayerAndModifier();
    return palette;
}

// This builder asks the catalogue through cat, so the catalogue has to be usable by the time of
// the first call. The legends it gives then are kept for the rest of the run.
const TargetPalette& targetControlPalette() {
    static const TargetPalette palette = buildControl();
    return palette;
}

const TargetPalette& targetMousePalette() {
    static const TargetPalette palette = buildMouse();
    return palette;
}

const TargetPalette& symbolsPalette() {
    static const TargetPalette palette = buildSymbols();
    return palette;
}

// Takes the full key list as its own vector and erases the misses, so the keys left keep their
// order. The string searched is the catalogue's ANSI display, not the legends written out above.
// The symbol flag is not looked at: where the catalogue shows a symbol, it is the symbol's name
// that is matched.
std::vector<ToKeycode> filteredTargetKeys(std::string_view searchText) {
    std::vector<ToKeycode> keys = ToKeycode::allKeys();
    if (searchText.empty()) return keys;
    std::erase_if(keys, [&](ToKeycode key) {
        return !containsIgnoringCase(key.displayInfo(KeycodeRegion::ANSI).display, searchText);
    });
    return keys;
}

// The item receives the key, legend, symbol flag and layer; fromCatalogue stays behind in the
// table. Each call allocates a new object, so two cells made from one entry do not share an item.
std::shared_ptr<CustomizeKey_to> makeTargetKeyItem(const TargetPaletteEntry& entry) {
    return std::make_shared<CustomizeKey_to>(entry.output, entry.display, entry.isSFSymbol, entry.layerKeyNumber);
}

} // namespace kq
