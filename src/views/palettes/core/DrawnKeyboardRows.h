#pragma once

// The rows and blocks the source and the target keyboards have in common, built over either key
// type. Where the two keyboards show a key differently, the caller hands in a maker for it; the
// makers run at the key's place in the row, so the key table keeps the rows' writing order.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keycodes/KeycodeRegion.h"
#include "model/document/KeyShape.h"
#include "views/palettes/core/DrawnKeyboard.h"

namespace kq {

template <class Code>
class DrawnKeyboardRows {
public:
    using Row = std::vector<DrawnNode>;
    using Maker = std::function<DrawnNode()>;

    // The keys of the main block that differ between the keyboards.
    struct MainBlockKeys {
        Maker equalSign;            // after the hyphen, ANSI and ISO
        Maker backslash;            // ends the tab row (ANSI) or the caps lock row (ISO)
        Maker quote;                // after the semicolon, ANSI and ISO
        Maker jisCaret;             // after the hyphen, JIS
        Maker jisAt;                // after P, JIS
        Maker jisColon;             // after the semicolon, JIS
        StackAlignment isoLowerRow; // how the row under the tall Enter key lines up
        StackAlignment jisLowerRow;
    };

    DrawnKeyboardRows(std::vector<DrawnKey<Code>>& keys, double keySize) : b_(keys), keySize_(keySize) {}

    DrawnNode lit(Code code, std::string text, bool symbol, double width = 1.0, KeyShape shape = KeyShape::square) {
        return b_.key(code, std::move(text), symbol, width, shape);
    }
    // Legend from the catalogue, always for region ANSI.
    DrawnNode cat(Code code, double width = 1.0, KeyShape shape = KeyShape::square) {
        const DisplayInfo info = code.displayInfo(KeycodeRegion::ANSI);
        return b_.key(code, std::string(info.display), info.isSFSymbol, width, shape);
    }
    DrawnNode named(Code code, double width = 1.0) { return b_.named(code, width); }

    void letters(Row& row, std::string_view letters) {
        for (char c : letters) {
            const auto letter = Code::make(Code::Category::letter_keys, std::string_view(&c, 1));
            row.push_back(named(*letter));
        }
    }
    // "2" to "0"; the first digit's width varies by region.
    void digitsFromTwo(Row& row) {
        static constexpr std::pair<NumberKeys, const char*> kDigits[] = {
            {NumberKeys::two, "2"},   {NumberKeys::three, "3"}, {NumberKeys::four, "4"},
            {NumberKeys::five, "5"},  {NumberKeys::six, "6"},   {NumberKeys::seven, "7"},
            {NumberKeys::eight, "8"}, {NumberKeys::nine, "9"},  {NumberKeys::zero, "0"}};
        for (auto [number, text] : kDigits) row.push_back(lit(number, text, false));
    }

    // F1 to F12 after the escape key already in the row.
    void functionKeys(Row& row) {
        using Fn = typename Code::FunctionKeys;
        static constexpr Fn kKeys[] = {Fn::f1, Fn::f2, Fn::f3, Fn::f4,  Fn::f5,  Fn::f6,
                                       Fn::f7, Fn::f8, Fn::f9, Fn::f10, Fn::f11, Fn::f12};
        for (Fn key : kKeys) row.push_back(named(key));
    }

    // Left arrow, the up arrow over the down arrow (half-height cells), right arrow: one row high.
    DrawnNode arrowCluster() {
        using Arrow = typename Code::ArrowKeys;
        auto left = cat(Arrow::left_arrow);
        auto up = cat(Arrow::up_arrow, 1.0, KeyShape::arrow_Up);
        auto down = cat(Arrow::down_arrow, 1.0, KeyShape::arrow_Down);
        auto right = cat(Arrow::right_arrow);
        return DrawnNode::row({std::move(left), DrawnNode::column({std::move(up), std::move(down)}), std::move(right)},
                              StackAlignment::center);
    }

    Row navigationCluster(const Maker& deleteForward) {
        using Arrow = typename Code::ArrowKeys;
        using Fn = typename Code::FunctionKeys;
        const double b = keySize_;
        auto gap = [b] { return DrawnNode::gap(b, b); };
        Row rows;
        rows.push_back(DrawnNode::row({named(Fn::f13), named(Fn::f14), named(Fn::f15)}));
        rows.push_back(DrawnNode::row(
            {lit(Code::KeysInPCKeyboards::insert, "text.insert", true), cat(Arrow::home), cat(Arrow::page_up)}));
        rows.push_back(DrawnNode::row({deleteForward(), cat(Arrow::end), cat(Arrow::page_down)}));
        rows.push_back(DrawnNode::row({gap(), gap(), gap()}));
        rows.push_back(DrawnNode::row({gap(), cat(Arrow::up_arrow), gap()}));
        rows.push_back(DrawnNode::row({cat(Arrow::left_arrow), cat(Arrow::down_arrow), cat(Arrow::right_arrow)}));
        return rows;
    }

    // The keypad's top-left key is the letter A, as on the keyboards it copies (no num lock key).
    Row keypad(bool isJIS) {
        using Fn = typename Code::FunctionKeys;
        using KP = KeypadKeys;
        Row rows;
        rows.push_back(DrawnNode::row({named(Fn::f16), named(Fn::f17), named(Fn::f18), named(Fn::f19)}));
        rows.push_back(DrawnNode::row(
            {named(LetterKeys::a), cat(KP::keypad_equal_sign), cat(KP::keypad_slash), cat(KP::keypad_asterisk)}));
        rows.push_back(
            DrawnNode::row({cat(KP::keypad_7), cat(KP::keypad_8), cat(KP::keypad_9), cat(KP::keypad_hyphen)}));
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
    DrawnNode tallEnterRows(Row upper, StackAlignment lowerAlignment, Row lower) const {
        const double rowHeight = keySize_ * key_design::kCellHeight / key_design::kUnit;
        return DrawnNode::overlay(
            {DrawnNode::row(std::move(upper)), DrawnNode::column({DrawnNode::gap(keySize_, rowHeight),
                                                                  DrawnNode::row(std::move(lower), lowerAlignment)})});
    }

    Row mainBlock(KeycodeRegion region, const MainBlockKeys& keys) {
        if (region == KeycodeRegion::JIS) return jisMainBlock(keys);
        return ansiOrIsoMainBlock(region == KeycodeRegion::ISO, keys);
    }

    // Full size adds the right option and control keys; built in ends in the arrow keys.
    DrawnNode bottomRow(KeycodeRegion region, bool builtIn, const std::function<DrawnNode(double)>& spacebar) {
        using Mod = ModifierKeys;
        Row row;
        if (region == KeycodeRegion::JIS) {
            row.push_back(lit(Mod::caps_lock, "capslock", true));
            row.push_back(lit(Mod::left_option, "option", true));
            row.push_back(lit(Mod::left_command, "command", true, 1.25));
            row.push_back(lit(Code::Japanese::eisuu, "英数", false, 1.25));
            row.push_back(spacebar(3.5));
            row.push_back(lit(Code::Japanese::kana, "かな", false, 1.25));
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
            row.push_back(spacebar(builtIn ? 5.0 : 6.0));
            row.push_back(lit(Mod::right_command, "command", true, builtIn ? 1.25 : 1.5));
            row.push_back(lit(Mod::right_option, "option", true, builtIn ? 1.0 : 1.25));
            if (!builtIn) row.push_back(lit(Mod::right_control, "control", true, 1.5));
        }
        if (builtIn) row.push_back(arrowCluster());
        return DrawnNode::row(std::move(row));
    }

private:
    Row ansiOrIsoMainBlock(bool iso, const MainBlockKeys& keys) {
        using CS = typename Code::ControlsAndSymbols;
        using Mod = ModifierKeys;
        Row number{cat(iso ? CS::section : CS::grave_accent), lit(NumberKeys::one, "1", false)};
        digitsFromTwo(number);
        number.push_back(cat(CS::hyphen));
        number.push_back(keys.equalSign());
        number.push_back(cat(CS::delete_or_backspace, 1.5));

        Row tab{cat(CS::tab, 1.5)};
        letters(tab, "qwertyuiop");
        tab.push_back(cat(CS::open_square_bracket));
        tab.push_back(cat(CS::close_square_bracket));
        tab.push_back(iso ? cat(CS::return_or_enter, 1.0, KeyShape::enter_UK) : keys.backslash());

        Row caps{lit(Mod::caps_lock, "capslock", true, 1.75)};
        letters(caps, "asdfghjkl");
        caps.push_back(cat(CS::semicolon));
        caps.push_back(keys.quote());
        caps.push_back(iso ? keys.backslash() : cat(CS::return_or_enter, 1.75));

        Row shift{lit(Mod::left_shift, "shift", true, iso ? 1.25 : 2.25)};
        if (iso) shift.push_back(cat(CS::grave_accent));
        letters(shift, "zxcvbnm");
        shift.push_back(cat(CS::comma));
        shift.push_back(cat(CS::period));
        shift.push_back(cat(CS::slash));
        shift.push_back(lit(Mod::right_shift, "shift", true, 2.25));

        if (!iso)
            return {DrawnNode::row(std::move(number)), DrawnNode::row(std::move(tab)), DrawnNode::row(std::move(caps)),
                    DrawnNode::row(std::move(shift))};
        Row rows{DrawnNode::row(std::move(number))};
        rows.push_back(tallEnterRows(std::move(tab), keys.isoLowerRow, std::move(caps)));
        rows.push_back(DrawnNode::row(std::move(shift)));
        return rows;
    }

    Row jisMainBlock(const MainBlockKeys& keys) {
        using CS = typename Code::ControlsAndSymbols;
        using Mod = ModifierKeys;
        Row number{lit(NumberKeys::one, "1", false, 1.25)};
        digitsFromTwo(number);
        number.push_back(cat(CS::hyphen));
        number.push_back(keys.jisCaret());
        number.push_back(lit(Code::InternationalKeys::international3, "\\", false));
        number.push_back(cat(CS::delete_or_backspace, 1.25));

        Row tab{cat(CS::tab)};
        letters(tab, "qwertyuiop");
        tab.push_back(keys.jisAt());
        tab.push_back(cat(CS::open_square_bracket));
        tab.push_back(cat(CS::return_or_enter, 1.5, KeyShape::enter_JIS));

        Row control{lit(Mod::left_control, "control", true, 1.25)};
        letters(control, "asdfghjkl");
        control.push_back(cat(CS::semicolon));
        control.push_back(keys.jisColon());
        control.push_back(cat(CS::close_square_bracket));

        Row shift{lit(Mod::left_shift, "shift", true, 1.75)};
        letters(shift, "zxcvbnm");
        shift.push_back(cat(CS::comma));
        shift.push_back(cat(CS::period));
        shift.push_back(cat(CS::slash));
        shift.push_back(lit(Code::InternationalKeys::international1, "_", false));
        shift.push_back(lit(Mod::right_shift, "shift", true, 1.75));

        Row rows{DrawnNode::row(std::move(number))};
        rows.push_back(tallEnterRows(std::move(tab), keys.jisLowerRow, std::move(control)));
        rows.push_back(DrawnNode::row(std::move(shift)));
        return rows;
    }

    DrawnKeyboardBuilder<Code> b_;
    double keySize_;
};

} // namespace kq
