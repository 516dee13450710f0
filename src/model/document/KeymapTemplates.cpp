/*
 * Builds the layouts that a new configuration starts from. Rows are written key by key with a
 * small chaining builder, gathered into blocks, then into devices and finally into a keymap in
 * which only the main device is in use. Region, size and the function row choose the keys of the
 * main block, while the scratch layout ignores all three. Each call makes new key objects, so two
 * layouts share no keys. Widths are in key units, and most full rows of a main block add up to
 * 14.5.
 */
#include "model/document/KeymapTemplates.h"

#include <string_view>

#include "model/document/Configuration.h"

namespace kq {
namespace {

using Keys = Rows::Keys;
using CS = FromKeycode::ControlsAndSymbols;
using Arrow = FromKeycode::ArrowKeys;
using Fn = FromKeycode::FunctionKeys;
using Mod = ModifierKeys;
using Pad = KeypadKeys;

// A row written key by key, left to right.
class Row {
public:
    // Makes a new key object on each call and returns the row for chaining. The region only
    // reaches the key's constructor, where it picks the keytop; it changes neither code nor width.
    Row& key(FromKeycode code, double width = 1.0, KeyShape shape = KeyShape::square,
             KeycodeRegion region = KeycodeRegion::ANSI) {
        keys_.push_back(std::make_shared<KeyboardKey>(code, width, shape, false, region));
        return *this;
    }
    // A key whose keytop follows the JIS region.
    Row& jis(FromKeycode code) { return key(code, 1.0, KeyShape::square, KeycodeRegion::JIS); }
    // A key cannot be built without a code, so a gap carries the letter a as a filler and is told
    // apart by the isSpacer flag alone.
    Row& spacer(double width = 1.0) {
        keys_.push_back(std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::a), width, KeyShape::square, true,
                                                      KeycodeRegion::ANSI));
        return *this;
    }
    // Consecutive letters, e.g. "qwertyuiop".
    Row& letters(std::string_view text) {
        // Relies on LetterKeys counting from a = 0 in alphabetical order, so 'c' gives 2. The text
        // must be lowercase letters only, since the cast checks nothing.
        for (char c : text) key(FromKeycode(static_cast<LetterKeys>(c - 'a')));
        return *this;
    }
    // "one" to "zero"; with `from` = 2, "two" to "zero".
    Row& digits(int from = 1) {
        // Zero comes last, as on the keyboard: n = 1 casts 0 for "one" and n = 10 casts 9 for
        // "zero". Starting from 2 yields nine keys.
        for (int n = from; n <= 10; ++n) key(FromKeycode(static_cast<NumberKeys>(n - 1)));
        return *this;
    }
    // Both ends are included and count from 1: 13 to 15 casts the values 12, 13 and 14, three
    // keys.
    Row& functionKeys(int first, int last) {
        for (int n = first; n <= last; ++n) key(FromKeycode(static_cast<Fn>(n - 1)));
        return *this;
    }

    // Hands the keys over; a row is read once.
    operator Keys() { return std::move(keys_); }

private:
    // Emptied by the conversion to Keys, so a second conversion of the same row would not give the
    // keys again.
    Keys keys_;
};

// Rows are named by role, not by number, because leaving out the function row moves the others up
// by one index.
enum class MainRow { function, number, tab, caps, shift, fullBottom, builtinBottom };

// The ANSI and ISO boards differ in the first number key, the ends of the tab and caps rows and
// the start of the shift row. A changed width must be balanced within its row: the number row is 1
// + 10 + 1 + 1 + 1.5 = 14.5 units.
Keys ansiOrISORow(MainRow row, bool iso) {
    switch (row) {
    case MainRow::function: return Row().key(CS::escape, 1.5).functionKeys(1, 12);
    case MainRow::number:
        return Row()
            .key(iso ? CS::section : CS::grave_accent)
            .digits()
            .key(CS::hyphen)
            .key(CS::equal_sign_or_caret)
            .key(CS::delete_or_backspace, 1.5);
    // Both variants end with a one-unit key and come to 14.5 units. On ISO that key is return,
    // with its own outline, and backslash moves to the caps row.
    case MainRow::tab: {
        Row r;
        r.key(CS::tab, 1.5).letters("qwertyuiop").key(CS::open_square_bracket).key(CS::close_square_bracket);
        if (iso) return r.key(CS::return_or_enter, 1.0, KeyShape::enter_UK);
        return r.key(CS::backslash_or_yen);
    }
    // ANSI adds up to 1.75 + 9 + 1 + 1 + 1.75 = 14.5. ISO stops at 13.75, as its return key is
    // already in the tab row above and must not be added twice.
    case MainRow::caps: {
        Row r;
        r.key(Mod::caps_lock, 1.75).letters("asdfghjkl").key(CS::semicolon).key(CS::single_quotation_or_colon);
        if (iso) return r.key(CS::backslash_or_yen);
        return r.key(CS::return_or_enter, 1.75);
    }
    // ISO splits the 2.25 units of the left shift into a 1.25 shift and a one-unit grave accent,
    // which its number row has given up to the section key. The row stays at 14.5 either way.
    case MainRow::shift: {
        Row r;
        if (iso) r.key(Mod::left_shift, 1.25).key(CS::grave_accent);
        else r.key(Mod::left_shift, 2.25);
        return r.letters("zxcvbnm").key(CS::comma).key(CS::period).key(CS::slash).key(Mod::right_shift, 2.25);
    }
    case MainRow::fullBottom:
        return Row()
            .key(Mod::keyboard_fn)
            .key(Mod::left_control)
            .key(Mod::left_option)
            .key(Mod::left_command, 1.25)
            .key(CS::spacebar, 6.0)
            .key(Mod::right_command, 1.5)
            .key(Mod::right_option, 1.25)
            .key(Mod::right_control, 1.5);
    // Adds up to 11.5 units, three fewer than the full bottom row: the spacebar and right command
    // are narrower, and right control is absent.
    case MainRow::builtinBottom:
        return Row()
            .key(Mod::keyboard_fn)
            .key(Mod::left_control)
            .key(Mod::left_option)
            .key(Mod::left_command, 1.25)
            .key(CS::spacebar, 5.0)
            .key(Mod::right_command, 1.25)
            .key(Mod::right_option);
    }
    // Reached only for a value outside the enum; the row is then empty.
    return {};
}

// The function flag matters here beyond the presence of the function row: it also picks a key of
// the number row.
Keys jisRow(MainRow row, bool includeFunction) {
    using Japanese = FromKeycode::Japanese;
    using International = FromKeycode::InternationalKeys;
    switch (row) {
    case MainRow::function: return ansiOrISORow(MainRow::function, false);
    // There is no key left of "one", so that key is 1.25 wide and the digits go on from "two":
    // 1.25 + 9 + 3 + 1.25 = 14.5 units.
    case MainRow::number: {
        Row r;
        r.key(NumberKeys::one, 1.25).digits(2).jis(CS::hyphen).jis(CS::equal_sign_or_caret);
        if (includeFunction) r.jis(International::international3);
        else r.jis(CS::backslash_or_yen);
        return r.key(CS::delete_or_backspace, 1.25);
    }
    // Return is 1.5 wide here and has its own outline; the caps row below has no return key and
    // ends at 13.25 units, 1.25 short of this row.
    case MainRow::tab:
        return Row()
            .key(CS::tab)
            .letters("qwertyuiop")
            .key(CS::commercial_at_jis)
            .key(CS::open_square_bracket_jis)
            .key(CS::return_or_enter, 1.5, KeyShape::enter_JIS);
    case MainRow::caps:
        return Row()
            .key(Mod::left_control, 1.25)
            .letters("asdfghjkl")
            .key(CS::semicolon)
            .jis(CS::single_quotation_or_colon)
            .key(CS::close_square_bracket_jis);
    case MainRow::shift:
        return Row()
            .key(Mod::left_shift, 1.75)
            .letters("zxcvbnm")
            .key(CS::comma)
            .key(CS::period)
            .key(CS::slash)
            .key(International::international1)
            .key(Mod::right_shift, 1.75);
    case MainRow::fullBottom:
    // The shared keys take 10.5 units. With fn last the built-in row is 11.5, and the two extra
    // keys of 1.5 bring the full-size row to 14.5, the same totals as on the ANSI board.
    case MainRow::builtinBottom: {
        Row r;
        r.key(Mod::caps_lock)
            .key(Mod::left_option)
            .key(Mod::left_command, 1.25)
            .key(Japanese::eisuu, 1.25)
            .key(CS::spacebar, 3.5)
            .key(Japanese::kana, 1.25)
            .key(Mod::right_command, 1.25);
        // The full-size board has a right option and control the built-in one lacks.
        if (row == MainRow::fullBottom) r.key(Mod::right_option, 1.5).key(Mod::right_control, 1.5);
        return r.key(Mod::keyboard_fn);
    }
    }
    return {};
}

// Fixes the order of the rows for all regions; the callback supplies the keys for each role and is
// called once per row.
template <class MakeRow>
std::shared_ptr<Rows> mainRows(bool includeFunction, KeyboardSize size, MakeRow&& make) {
    Rows::RowLists rows;
    if (includeFunction) {
        // With a function row, the size decides the bottom row and the flag handed to Rows::make.
        // It has no effect on the other rows.
        const bool builtin = size == KeyboardSize::builtinSize;
        rows[0] = make(MainRow::function);
        rows[1] = make(MainRow::number);
        rows[2] = make(MainRow::tab);
        rows[3] = make(MainRow::caps);
        rows[4] = make(MainRow::shift);
        rows[5] = make(builtin ? MainRow::builtinBottom : MainRow::fullBottom);
        return Rows::make(std::move(rows), builtin, RowIndex::row6);
    }
    // Without a function row the lists start at the number row and rows[4] is the last one filled,
    // hence row5 below. The bottom row is the built-in one whatever the size.
    rows[0] = make(MainRow::number);
    rows[1] = make(MainRow::tab);
    rows[2] = make(MainRow::caps);
    rows[3] = make(MainRow::shift);
    rows[4] = make(MainRow::builtinBottom);
    return Rows::make(std::move(rows), true, RowIndex::row5);
}

std::shared_ptr<DeviceRows> device(Devices section, std::shared_ptr<Rows> main, std::shared_ptr<Rows> sub,
                                   std::shared_ptr<Rows> tenkey, KeyboardSize size, bool isBuiltinKeyboard) {
    return std::make_shared<DeviceRows>(section, std::move(main), std::move(sub), std::move(tenkey), size,
                                        isBuiltinKeyboard);
}

// The other and mouse devices get their rows but are not in the set of devices in use, so walks
// over the keymap pass them by until they are added. The set is a new object for each keymap.
std::shared_ptr<Keymap> keymapOf(std::shared_ptr<DeviceRows> other, std::shared_ptr<DeviceRows> main,
                                 std::shared_ptr<DeviceRows> mouse, KeycodeRegion region) {
    return std::make_shared<Keymap>(std::move(other), std::move(main), std::move(mouse), region,
                                    std::make_shared<DeviceSections>(DeviceSet{Devices::main}));
}

} // namespace

std::string_view displayName(KeyboardProduct product) {
    switch (product) {
    case KeyboardProduct::basic: return "Basic";
    case KeyboardProduct::builtin_keyboard: return "MacBook Builtin Keyboard";
    case KeyboardProduct::scratch: return "Totally from scratch";
    }
    return "Basic";
}

// This becomes the name of the new configuration itself, unlike displayName, which is worded
// separately.
std::string_view configurationName(KeyboardProduct product) {
    switch (product) {
    case KeyboardProduct::basic: return "Basic Config";
    case KeyboardProduct::builtin_keyboard: return "MacBook Config";
    case KeyboardProduct::scratch: return "Scratch Config";
    }
    return "Basic Config";
}

std::shared_ptr<Rows> makeANSIMainRows(bool includeFunction, KeyboardSize size) {
    return mainRows(includeFunction, size, [](MainRow row) { return ansiOrISORow(row, false); });
}

std::shared_ptr<Rows> makeISOMainRows(bool includeFunction, KeyboardSize size) {
    return mainRows(includeFunction, size, [](MainRow row) { return ansiOrISORow(row, true); });
}

std::shared_ptr<Rows> makeJISMainRows(bool includeFunction, KeyboardSize size) {
    return mainRows(includeFunction, size, [includeFunction](MainRow row) { return jisRow(row, includeFunction); });
}

// The arrow rows have the same indexes as the shift and bottom rows of the main block: 4 and 5
// with a function row, 3 and 4 without. The list just above them stays empty on purpose of that
// match, so a row added here must not shift them.
std::shared_ptr<Rows> makeSubRows(bool includeFunction) {
    using PC = FromKeycode::KeysInPCKeyboards;
    Rows::RowLists rows;
    // The return type is deduced as Row, not Row&, so the lambda hands back a copy and no
    // reference to the temporary survives.
    auto insertRow = [] { return Row().key(PC::insert).key(Arrow::home).key(Arrow::page_up); };
    auto deleteRow = [] { return Row().key(CS::delete_forward).key(Arrow::end).key(Arrow::page_down); };
    auto bottomArrows = [] { return Row().key(Arrow::left_arrow).key(Arrow::down_arrow).key(Arrow::right_arrow); };
    if (includeFunction) {
        rows[0] = Row().functionKeys(13, 15);
        rows[1] = insertRow();
        rows[2] = deleteRow();
        rows[4] = Row().spacer().key(Arrow::up_arrow);
        rows[5] = bottomArrows();
    } else {
        rows[0] = insertRow();
        rows[1] = deleteRow();
        rows[3] = Row().spacer().key(Arrow::up_arrow).spacer();
        rows[4] = bottomArrows();
    }
    return Rows::make(std::move(rows), false, RowIndex::row6);
}

// Collects the lines first and numbers them afterwards, so the optional function line moves the
// rest down by one: the clear line is rows[1] with it and rows[0] without. There are six lines at
// most, filling rows[0] to rows[5].
std::shared_ptr<Rows> makeTenkeyRows(bool includeFunction, bool isJIS) {
    std::vector<Keys> lines;
    if (includeFunction) lines.push_back(Row().functionKeys(16, 19));
    lines.push_back(Row()
                        .key(FromKeycode::Others::clear)
                        .key(Pad::keypad_equal_sign)
                        .key(Pad::keypad_slash)
                        .key(Pad::keypad_asterisk));
    lines.push_back(Row().key(Pad::keypad_7).key(Pad::keypad_8).key(Pad::keypad_9).key(Pad::keypad_hyphen));
    lines.push_back(Row().key(Pad::keypad_4).key(Pad::keypad_5).key(Pad::keypad_6).key(Pad::keypad_plus));
    lines.push_back(Row()
                        .key(Pad::keypad_1)
                        .key(Pad::keypad_2)
                        .key(Pad::keypad_3)
                        .key(Pad::keypad_enter, 1.0, KeyShape::enter_Tenkey));
    // Both forms take three units, one less than the lines above, where the enter key with its own
    // outline stands in the fourth column. JIS fits a comma by halving the zero key.
    if (isJIS) lines.push_back(Row().key(Pad::keypad_0).key(Pad::keypad_comma).key(Pad::keypad_period));
    else lines.push_back(Row().key(Pad::keypad_0, 2.0).key(Pad::keypad_period));

    Rows::RowLists rows;
    for (std::size_t i = 0; i < lines.size(); ++i) rows[i] = std::move(lines[i]);
    return Rows::make(std::move(rows), false, RowIndex::row6);
}

std::shared_ptr<Rows> makeMouseRows() {
    Rows::RowLists rows;
    rows[0] = Row().key(MouseButtons::button1).key(MouseButtons::button2);
    // The half-unit gap centres the one-unit button under the two above: 0.5 + 1 + 0.5 = 2.
    rows[1] = Row().spacer(0.5).key(MouseButtons::button3);
    rows[2] = Row().spacer();
    rows[3] = Row().spacer();
    return Rows::make(std::move(rows), false, RowIndex::row6);
}

// Every block is built by its own call, even where two have the same keys. A key remembers one
// owning block per row number, so a key object shared between blocks could not name both.
std::shared_ptr<Keymap> makeTemplateKeymap(KeycodeRegion region, bool includeFunction, KeyboardSize size,
                                           bool isBuiltinKeyboard) {
    const bool isJIS = region == KeycodeRegion::JIS;
    // The tenkey rows serve as the main block here too. The chosen size and the built-in flag go
    // to the main device only.
    auto other = device(Devices::other, makeTenkeyRows(includeFunction, isJIS), makeSubRows(includeFunction),
                        makeTenkeyRows(includeFunction, isJIS), KeyboardSize::builtinSize, false);

    std::shared_ptr<Rows> mainBlock;
    switch (region) {
    case KeycodeRegion::JIS: mainBlock = makeJISMainRows(includeFunction, size); break;
    case KeycodeRegion::ANSI: mainBlock = makeANSIMainRows(includeFunction, size); break;
    case KeycodeRegion::ISO: mainBlock = makeISOMainRows(includeFunction, size); break;
    }
    auto main = device(Devices::main, std::move(mainBlock), makeSubRows(includeFunction),
                       makeTenkeyRows(includeFunction, isJIS), size, isBuiltinKeyboard);

    auto mouse =
        device(Devices::mouse, makeMouseRows(), makeDefaultRows(), makeDefaultRows(), KeyboardSize::builtinSize, false);
    // The keymap's region is the one chosen: the export and the palettes follow it.
    return keymapOf(std::move(other), std::move(main), std::move(mouse), region);
}

std::shared_ptr<Keymap> basicKeymap(KeyboardSize size, KeycodeRegion region, bool includeFunction) {
    return makeTemplateKeymap(region, includeFunction, size, false);
}

// Differs from basicKeymap only in the flag for the main device. The size is still the caller's,
// so a full size gives the full bottom row here as well.
std::shared_ptr<Keymap> builtinKeymap(KeyboardSize size, KeycodeRegion region, bool includeFunction) {
    return makeTemplateKeymap(region, includeFunction, size, true);
}

// Gives each device a single letter key to start from, in the first row of its main block, and
// default rows for the other two blocks.
std::shared_ptr<Keymap> scratchKeymap() {
    auto make = [](Devices section) {
        Rows::RowLists rows;
        rows[0] = Row().key(LetterKeys::a);
        return device(section, Rows::make(std::move(rows), false, RowIndex::row6), makeDefaultRows(), makeDefaultRows(),
                      KeyboardSize::builtinSize, false);
    };
    // The lambda runs once per device, so the three keys are separate objects with ids of their
    // own.
    auto other = make(Devices::other);
    auto main = make(Devices::main);
    auto mouse = make(Devices::mouse);
    return keymapOf(std::move(other), std::move(main), std::move(mouse), KeycodeRegion::ANSI);
}

std::shared_ptr<Keymap> templateKeymap(KeyboardProduct product, KeyboardSize size, KeycodeRegion region,
                                       bool includeFunction) {
    switch (product) {
    case KeyboardProduct::basic: return basicKeymap(size, region, includeFunction);
    case KeyboardProduct::builtin_keyboard: return builtinKeymap(size, region, includeFunction);
    // Size, region and the function flag are dropped here: a scratch layout is ANSI even if JIS
    // was asked for.
    case KeyboardProduct::scratch: return scratchKeymap();
    }
    return scratchKeymap();
}

// The parameters come in another order than in templateKeymap, with region before size.
std::shared_ptr<Configuration> makeTemplateConfiguration(KeyboardProduct product, KeycodeRegion region,
                                                         KeyboardSize size, bool includeFunction) {
    return std::make_shared<Configuration>(std::string(configurationName(product)),
                                           templateKeymap(product, size, region, includeFunction));
}

} // namespace kq
