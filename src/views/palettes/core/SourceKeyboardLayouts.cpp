#include "views/palettes/core/SourceKeyboardLayouts.h"

#include <utility>
#include <vector>

namespace kq {

std::string_view rawValue(BuiltInOrFullSize size) {
    return size == BuiltInOrFullSize::builtIn ? "builtIn" : "fullSize";
}

std::optional<BuiltInOrFullSize> builtInOrFullSizeFromRawValue(std::string_view text) {
    for (BuiltInOrFullSize size : kAllBuiltInOrFullSize) {
        if (rawValue(size) == text)
            return size;
    }
    return std::nullopt;
}

std::string label(BuiltInOrFullSize size) { return capitalizedName(rawValue(size)); }

namespace {

using F = FromKeycode;
using CS = FromKeycode::ControlsAndSymbols;
using Mod = ModifierKeys;
using L = LetterKeys;
using N = NumberKeys;
using KP = KeypadKeys;
using Arrow = FromKeycode::ArrowKeys;
using Fn = FromKeycode::FunctionKeys;
using Row = std::vector<DrawnNode>;

constexpr double kB = source_keyboard::kKeySize;
constexpr double kRowHeight = kB * key_design::kCellHeight / key_design::kUnit;

class Source {
public:
    explicit Source(SourceKeyboard& keyboard) : b_(keyboard.keys) {}

    DrawnNode lit(F code, std::string text, bool symbol, double width = 1.0, KeyShape shape = KeyShape::square) {
        return b_.key(code, std::move(text), symbol, width, shape);
    }
    // Legend from the catalogue, always for region ANSI.
    DrawnNode cat(F code, double width = 1.0, KeyShape shape = KeyShape::square) {
        const DisplayInfo info = code.displayInfo(KeycodeRegion::ANSI);
        return b_.key(code, std::string(info.display), info.isSFSymbol, width, shape);
    }
    DrawnNode named(F code, double width = 1.0) { return b_.named(code, width); }
    DrawnNode digit(N number, const char* text) { return lit(number, text, false); }

    void letters(Row& row, std::string_view letters) {
        for (char c : letters) {
            const auto letter = F::make(F::Category::letter_keys, std::string_view(&c, 1));
            row.push_back(named(*letter));
        }
    }
    void digits(Row& row) {
        static constexpr std::pair<N, const char*> kDigits[] = {
            {N::one, "1"}, {N::two, "2"},   {N::three, "3"}, {N::four, "4"}, {N::five, "5"},
            {N::six, "6"}, {N::seven, "7"}, {N::eight, "8"}, {N::nine, "9"}, {N::zero, "0"}};
        for (auto [number, text] : kDigits)
            row.push_back(digit(number, text));
    }

    // --- Pieces every layout shares ---------------------------------------------------------

    DrawnNode functionRow() {
        Row row{lit(CS::escape, "escape", true, 1.5)};
        static constexpr Fn kKeys[] = {Fn::f1, Fn::f2, Fn::f3, Fn::f4,  Fn::f5,  Fn::f6,
                                       Fn::f7, Fn::f8, Fn::f9, Fn::f10, Fn::f11, Fn::f12};
        for (Fn key : kKeys)
            row.push_back(named(key));
        return DrawnNode::row(std::move(row));
    }

    // Left arrow, the up arrow over the down arrow (half-height cells), right arrow: one row high.
    DrawnNode arrowCluster() {
        auto left = cat(Arrow::left_arrow);
        auto up = cat(Arrow::up_arrow, 1.0, KeyShape::arrow_Up);
        auto down = cat(Arrow::down_arrow, 1.0, KeyShape::arrow_Down);
        auto right = cat(Arrow::right_arrow);
        return DrawnNode::row({std::move(left), DrawnNode::column({std::move(up), std::move(down)}), std::move(right)},
                              StackAlignment::center);
    }

    Row navigationCluster() {
        auto gap = [] { return DrawnNode::gap(kB, kB); };
        Row rows;
        rows.push_back(DrawnNode::row({named(Fn::f13), named(Fn::f14), named(Fn::f15)}));
        rows.push_back(DrawnNode::row({lit(F::KeysInPCKeyboards::insert, "text.insert", true), cat(Arrow::home),
                                       cat(Arrow::page_up)}));
        rows.push_back(DrawnNode::row({lit(CS::delete_forward, "delete.right", true), cat(Arrow::end),
                                       cat(Arrow::page_down)}));
        rows.push_back(DrawnNode::row({gap(), gap(), gap()}));
        rows.push_back(DrawnNode::row({gap(), cat(Arrow::up_arrow), gap()}));
        rows.push_back(DrawnNode::row({cat(Arrow::left_arrow), cat(Arrow::down_arrow), cat(Arrow::right_arrow)}));
        return rows;
    }

    // The keypad's top-left key is the letter A, as on the keyboards it copies (no num lock key).
    Row keypad(bool isJIS) {
        Row rows;
        rows.push_back(DrawnNode::row({named(Fn::f16), named(Fn::f17), named(Fn::f18), named(Fn::f19)}));
        rows.push_back(DrawnNode::row({named(L::a), cat(KP::keypad_equal_sign), cat(KP::keypad_slash),
                                       cat(KP::keypad_asterisk)}));
        rows.push_back(DrawnNode::row({cat(KP::keypad_7), cat(KP::keypad_8), cat(KP::keypad_9), cat(KP::keypad_hyphen)}));
        rows.push_back(DrawnNode::row({cat(KP::keypad_4), cat(KP::keypad_5), cat(KP::keypad_6), cat(KP::keypad_plus)}));
        auto upper = DrawnNode::row({cat(KP::keypad_1), cat(KP::keypad_2), cat(KP::keypad_3)});
        Row zero;
        if (isJIS) {
            zero = {cat(KP::keypad_0), cat(KP::keypad_comma), cat(KP::keypad_period)};
        } else {
            zero = {cat(KP::keypad_0, 2.0), cat(KP::keypad_period)};
        }
        auto lower = DrawnNode::column({std::move(upper), DrawnNode::row(std::move(zero))});
        auto enter = cat(KP::keypad_enter, 1.0, KeyShape::enter_Tenkey);
        rows.push_back(DrawnNode::row({std::move(lower), std::move(enter)}));
        return rows;
    }

    // Two rows beside a two-row Enter key that ends the upper row: the lower row one row down,
    // from the leading edge, in front of the upper row.
    static DrawnNode tallEnterRows(Row upper, StackAlignment lowerAlignment, Row lower) {
        return DrawnNode::overlay(
            {DrawnNode::row(std::move(upper)),
             DrawnNode::column({DrawnNode::gap(kB, kRowHeight), DrawnNode::row(std::move(lower), lowerAlignment)})});
    }

    // --- Main blocks --------------------------------------------------------------------------

    Row ansiMainBlock() {
        Row number{cat(CS::grave_accent)};
        digits(number);
        number.push_back(cat(CS::hyphen));
        number.push_back(cat(CS::equal_sign_or_caret));
        number.push_back(cat(CS::delete_or_backspace, 1.5));

        Row tab{cat(CS::tab, 1.5)};
        letters(tab, "qwertyuiop");
        tab.push_back(cat(CS::open_square_bracket));
        tab.push_back(cat(CS::close_square_bracket));
        tab.push_back(cat(CS::backslash_or_yen));

        Row caps{lit(Mod::caps_lock, "capslock", true, 1.75)};
        letters(caps, "asdfghjkl");
        caps.push_back(cat(CS::semicolon));
        caps.push_back(cat(CS::single_quotation_or_colon));
        caps.push_back(cat(CS::return_or_enter, 1.75));

        Row shift{lit(Mod::left_shift, "shift", true, 2.25)};
        letters(shift, "zxcvbnm");
        shift.push_back(cat(CS::comma));
        shift.push_back(cat(CS::period));
        shift.push_back(cat(CS::slash));
        shift.push_back(lit(Mod::right_shift, "shift", true, 2.25));

        return {DrawnNode::row(std::move(number)), DrawnNode::row(std::move(tab)), DrawnNode::row(std::move(caps)),
                DrawnNode::row(std::move(shift))};
    }

    Row isoMainBlock() {
        Row number{cat(CS::section)};
        digits(number);
        number.push_back(cat(CS::hyphen));
        number.push_back(cat(CS::equal_sign_or_caret));
        number.push_back(cat(CS::delete_or_backspace, 1.5));

        Row tab{cat(CS::tab, 1.5)};
        letters(tab, "qwertyuiop");
        tab.push_back(cat(CS::open_square_bracket));
        tab.push_back(cat(CS::close_square_bracket));
        tab.push_back(cat(CS::return_or_enter, 1.0, KeyShape::enter_UK));

        Row caps{lit(Mod::caps_lock, "capslock", true, 1.75)};
        letters(caps, "asdfghjkl");
        caps.push_back(cat(CS::semicolon));
        caps.push_back(cat(CS::single_quotation_or_colon));
        caps.push_back(cat(CS::backslash_or_yen));

        Row shift{lit(Mod::left_shift, "shift", true, 1.25), cat(CS::grave_accent)};
        letters(shift, "zxcvbnm");
        shift.push_back(cat(CS::comma));
        shift.push_back(cat(CS::period));
        shift.push_back(cat(CS::slash));
        shift.push_back(lit(Mod::right_shift, "shift", true, 2.25));

        Row rows{DrawnNode::row(std::move(number))};
        rows.push_back(tallEnterRows(std::move(tab), StackAlignment::end, std::move(caps)));
        rows.push_back(DrawnNode::row(std::move(shift)));
        return rows;
    }

    Row jisMainBlock() {
        Row number{lit(N::one, "1", false, 1.25)};
        static constexpr std::pair<N, const char*> kRest[] = {{N::two, "2"},   {N::three, "3"}, {N::four, "4"},
                                                              {N::five, "5"},  {N::six, "6"},   {N::seven, "7"},
                                                              {N::eight, "8"}, {N::nine, "9"},  {N::zero, "0"}};
        for (auto [n, text] : kRest)
            number.push_back(digit(n, text));
        number.push_back(cat(CS::hyphen));
        number.push_back(cat(CS::equal_sign_or_caret));
        number.push_back(lit(F::InternationalKeys::international3, "\\", false));
        number.push_back(cat(CS::delete_or_backspace, 1.25));

        Row tab{cat(CS::tab)};
        letters(tab, "qwertyuiop");
        tab.push_back(lit(CS::commercial_at_jis, "@", false));
        tab.push_back(cat(CS::open_square_bracket));
        tab.push_back(cat(CS::return_or_enter, 1.5, KeyShape::enter_JIS));

        Row control{lit(Mod::left_control, "control", true, 1.25)};
        letters(control, "asdfghjkl");
        control.push_back(cat(CS::semicolon));
        control.push_back(cat(CS::single_quotation_or_colon));
        control.push_back(cat(CS::close_square_bracket));

        Row shift{lit(Mod::left_shift, "shift", true, 1.75)};
        letters(shift, "zxcvbnm");
        shift.push_back(cat(CS::comma));
        shift.push_back(cat(CS::period));
        shift.push_back(cat(CS::slash));
        shift.push_back(lit(F::InternationalKeys::international1, "_", false));
        shift.push_back(lit(Mod::right_shift, "shift", true, 1.75));

        Row rows{DrawnNode::row(std::move(number))};
        rows.push_back(tallEnterRows(std::move(tab), StackAlignment::start, std::move(control)));
        rows.push_back(DrawnNode::row(std::move(shift)));
        return rows;
    }

    // --- Bottom rows ----------------------------------------------------------------------------

    DrawnNode bottomRow(KeycodeRegion region, BuiltInOrFullSize size) {
        const bool builtIn = size == BuiltInOrFullSize::builtIn;
        Row row;
        if (region == KeycodeRegion::JIS) {
            row.push_back(lit(Mod::caps_lock, "capslock", true));
            row.push_back(lit(Mod::left_option, "option", true));
            row.push_back(lit(Mod::left_command, "command", true, 1.25));
            row.push_back(lit(F::Japanese::eisuu, "英数", false, 1.25));
            row.push_back(lit(CS::spacebar, "␣", false, 3.5));
            row.push_back(lit(F::Japanese::kana, "かな", false, 1.25));
            row.push_back(lit(Mod::right_command, "command", true, 1.25));
            if (!builtIn) {
                row.push_back(lit(Mod::right_option, "option", true, 1.5));
                row.push_back(lit(Mod::right_control, "control", true, 1.5));
            }
            row.push_back(lit(Mod::keyboard_fn, "globe", true));
        } else {
            row.push_back(lit(Mod::keyboard_fn, "globe", true));
            row.push_back(lit(Mod::left_control, "control", true));
            row.push_back(lit(Mod::left_option, "option", true));
            row.push_back(lit(Mod::left_command, "command", true, 1.25));
            row.push_back(lit(CS::spacebar, "␣", false, builtIn ? 5.0 : 6.0));
            row.push_back(lit(Mod::right_command, "command", true, builtIn ? 1.25 : 1.5));
            row.push_back(lit(Mod::right_option, "option", true, builtIn ? 1.0 : 1.25));
            if (!builtIn)
                row.push_back(lit(Mod::right_control, "control", true, 1.5));
        }
        if (builtIn)
            row.push_back(arrowCluster());
        return DrawnNode::row(std::move(row));
    }

    // Function row, main block, bottom row: the whole of a built-in layout, the main part of a
    // full-size one.
    DrawnNode mainPart(KeycodeRegion region, BuiltInOrFullSize size) {
        auto function = functionRow();
        Row block = region == KeycodeRegion::JIS    ? jisMainBlock()
                    : region == KeycodeRegion::ANSI ? ansiMainBlock()
                                                    : isoMainBlock();
        auto bottom = bottomRow(region, size);
        return DrawnNode::column({std::move(function), DrawnNode::column(std::move(block)), std::move(bottom)});
    }

private:
    DrawnKeyboardBuilder<F> b_;
};

} // namespace

SourceKeyboard sourceKeyboard(KeycodeRegion region, BuiltInOrFullSize size) {
    SourceKeyboard keyboard;
    keyboard.keySize = source_keyboard::kKeySize;
    Source source(keyboard);
    if (size == BuiltInOrFullSize::builtIn) {
        keyboard.root = source.mainPart(region, size);
        return keyboard;
    }
    constexpr double pad = source_keyboard::kBlockPadding;
    auto main = DrawnNode::padded(pad, source.mainPart(region, size));
    auto navigation = DrawnNode::padded(pad, DrawnNode::column(source.navigationCluster()));
    auto keypad = DrawnNode::padded(pad, DrawnNode::column(source.keypad(region == KeycodeRegion::JIS)));
    keyboard.root = DrawnNode::row({std::move(main), std::move(navigation), std::move(keypad)});
    return keyboard;
}

std::shared_ptr<CustomizeKey_from> sourcePaletteItem(const DrawnKey<FromKeycode>& key) {
    return std::make_shared<CustomizeKey_from>(key.output, key.display, key.isUsingSFSymbol, key.unitSize,
                                               key.keyShape);
}

} // namespace kq
