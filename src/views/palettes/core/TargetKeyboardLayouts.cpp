#include "views/palettes/core/TargetKeyboardLayouts.h"

#include <string>
#include <utility>
#include <vector>

namespace kq {

namespace {

using T = ToKeycode;
using CS = ToKeycode::ControlsAndSymbols;
using Mod = ModifierKeys;
using L = LetterKeys;
using N = NumberKeys;
using KP = KeypadKeys;
using Arrow = ToKeycode::ArrowKeys;
using Fn = ToKeycode::FunctionKeys;
using Row = std::vector<DrawnNode>;

constexpr double kB = target_keyboard::kKeySize;
constexpr double kRowHeight = kB * key_design::kCellHeight / key_design::kUnit;

class Target {
public:
    explicit Target(TargetKeyboard& keyboard) : b_(keyboard.keys) {}

    DrawnNode lit(T code, std::string text, bool symbol, double width = 1.0, KeyShape shape = KeyShape::square) {
        return b_.key(code, std::move(text), symbol, width, shape);
    }
    DrawnNode cat(T code, double width = 1.0, KeyShape shape = KeyShape::square) {
        const DisplayInfo info = code.displayInfo(KeycodeRegion::ANSI);
        return b_.key(code, std::string(info.display), info.isSFSymbol, width, shape);
    }
    DrawnNode named(T code, double width = 1.0) { return b_.named(code, width); }

    void letters(Row& row, std::string_view letters) {
        for (char c : letters) {
            const auto letter = T::make(T::Category::letter_keys, std::string_view(&c, 1));
            row.push_back(named(*letter));
        }
    }
    // "2" to "0"; the first digit's width varies by region.
    void digitsFromTwo(Row& row) {
        static constexpr std::pair<N, const char*> kDigits[] = {{N::two, "2"},   {N::three, "3"}, {N::four, "4"},
                                                                {N::five, "5"},  {N::six, "6"},   {N::seven, "7"},
                                                                {N::eight, "8"}, {N::nine, "9"},  {N::zero, "0"}};
        for (auto [number, text] : kDigits)
            row.push_back(lit(number, text, false));
    }

    DrawnNode functionRow() {
        Row row{cat(CS::escape, 1.5)};
        static constexpr Fn kKeys[] = {Fn::f1, Fn::f2, Fn::f3, Fn::f4,  Fn::f5,  Fn::f6,
                                       Fn::f7, Fn::f8, Fn::f9, Fn::f10, Fn::f11, Fn::f12};
        for (Fn key : kKeys)
            row.push_back(named(key));
        row.push_back(lit(T::MediaControls::lock_key_on_magic_keyboard_without_touch_id, "lock", true));
        return DrawnNode::row(std::move(row));
    }

    Row navigationCluster() {
        auto gap = [] { return DrawnNode::gap(kB, kB); };
        Row rows;
        rows.push_back(DrawnNode::row({named(Fn::f13), named(Fn::f14), named(Fn::f15)}));
        rows.push_back(DrawnNode::row({lit(T::KeysInPCKeyboards::insert, "text.insert", true), cat(Arrow::home),
                                       cat(Arrow::page_up)}));
        rows.push_back(DrawnNode::row({cat(CS::delete_forward), cat(Arrow::end), cat(Arrow::page_down)}));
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

    static DrawnNode tallEnterRows(Row upper, Row lower) {
        return DrawnNode::overlay(
            {DrawnNode::row(std::move(upper)),
             DrawnNode::column({DrawnNode::gap(kB, kRowHeight), DrawnNode::row(std::move(lower))})});
    }

    Row alphanumericANSI() {
        Row number{cat(CS::grave_accent), lit(N::one, "1", false)};
        digitsFromTwo(number);
        number.push_back(cat(CS::hyphen));
        number.push_back(cat(CS::equal_sign));
        number.push_back(cat(CS::delete_or_backspace, 1.5));

        Row tab{cat(CS::tab, 1.5)};
        letters(tab, "qwertyuiop");
        tab.push_back(cat(CS::open_square_bracket));
        tab.push_back(cat(CS::close_square_bracket));
        tab.push_back(cat(CS::backslash));

        Row caps{lit(Mod::caps_lock, "capslock", true, 1.75)};
        letters(caps, "asdfghjkl");
        caps.push_back(cat(CS::semicolon));
        caps.push_back(cat(CS::single_quotation));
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

    Row alphanumericISO() {
        Row number{cat(CS::section), lit(N::one, "1", false)};
        digitsFromTwo(number);
        number.push_back(cat(CS::hyphen));
        number.push_back(cat(CS::equal_sign));
        number.push_back(cat(CS::delete_or_backspace, 1.5));

        Row tab{cat(CS::tab, 1.5)};
        letters(tab, "qwertyuiop");
        tab.push_back(cat(CS::open_square_bracket));
        tab.push_back(cat(CS::close_square_bracket));
        tab.push_back(cat(CS::return_or_enter, 1.0, KeyShape::enter_UK));

        Row caps{lit(Mod::caps_lock, "capslock", true, 1.75)};
        letters(caps, "asdfghjkl");
        caps.push_back(cat(CS::semicolon));
        caps.push_back(cat(CS::single_quotation));
        caps.push_back(cat(CS::backslash));

        Row shift{lit(Mod::left_shift, "shift", true, 1.25), cat(CS::grave_accent)};
        letters(shift, "zxcvbnm");
        shift.push_back(cat(CS::comma));
        shift.push_back(cat(CS::period));
        shift.push_back(cat(CS::slash));
        shift.push_back(lit(Mod::right_shift, "shift", true, 2.25));

        Row rows{DrawnNode::row(std::move(number))};
        rows.push_back(tallEnterRows(std::move(tab), std::move(caps)));
        rows.push_back(DrawnNode::row(std::move(shift)));
        return rows;
    }

    Row alphanumericJIS() {
        Row number{lit(N::one, "1", false, 1.25)};
        digitsFromTwo(number);
        number.push_back(cat(CS::hyphen));
        number.push_back(lit(T::ShiftSymbols::caret, "^", false));
        number.push_back(lit(T::InternationalKeys::international3, "\\", false));
        number.push_back(cat(CS::delete_or_backspace, 1.25));

        Row tab{cat(CS::tab)};
        letters(tab, "qwertyuiop");
        tab.push_back(lit(T::ShiftSymbols::commercial_at, "@", false));
        tab.push_back(cat(CS::open_square_bracket));
        tab.push_back(cat(CS::return_or_enter, 1.5, KeyShape::enter_JIS));

        Row control{lit(Mod::left_control, "control", true, 1.25)};
        letters(control, "asdfghjkl");
        control.push_back(cat(CS::semicolon));
        control.push_back(lit(T::ShiftSymbols::colon, ":", false));
        control.push_back(cat(CS::close_square_bracket));

        Row shift{lit(Mod::left_shift, "shift", true, 1.75)};
        letters(shift, "zxcvbnm");
        shift.push_back(cat(CS::comma));
        shift.push_back(cat(CS::period));
        shift.push_back(cat(CS::slash));
        shift.push_back(lit(T::InternationalKeys::international1, "_", false));
        shift.push_back(lit(Mod::right_shift, "shift", true, 1.75));

        Row rows{DrawnNode::row(std::move(number))};
        rows.push_back(tallEnterRows(std::move(tab), std::move(control)));
        rows.push_back(DrawnNode::row(std::move(shift)));
        return rows;
    }

    DrawnNode bottomRowANSIISO() {
        return DrawnNode::row({lit(Mod::keyboard_fn, "globe", true), lit(Mod::left_control, "control", true),
                               lit(Mod::left_option, "option", true), lit(Mod::left_command, "command", true, 1.25),
                               cat(CS::spacebar, 6.0), lit(Mod::right_command, "command", true, 1.5),
                               lit(Mod::right_option, "option", true, 1.25),
                               lit(Mod::right_control, "control", true, 1.5)});
    }

    DrawnNode bottomRowJIS() {
        return DrawnNode::row({lit(Mod::caps_lock, "capslock", true), lit(Mod::left_option, "option", true),
                               lit(Mod::left_command, "command", true, 1.25),
                               lit(T::Japanese::eisuu, "英数", false, 1.25), cat(CS::spacebar, 3.5),
                               lit(T::Japanese::kana, "かな", false, 1.25),
                               lit(Mod::right_command, "command", true, 1.25),
                               lit(Mod::right_option, "option", true, 1.5),
                               lit(Mod::right_control, "control", true, 1.5), lit(Mod::keyboard_fn, "globe", true)});
    }

    DrawnNode mainColumn(KeycodeRegion region) {
        auto function = functionRow();
        Row block = region == KeycodeRegion::JIS    ? alphanumericJIS()
                    : region == KeycodeRegion::ANSI ? alphanumericANSI()
                                                    : alphanumericISO();
        auto bottom = region == KeycodeRegion::JIS ? bottomRowJIS() : bottomRowANSIISO();
        return DrawnNode::column({std::move(function), DrawnNode::column(std::move(block)), std::move(bottom)});
    }

private:
    DrawnKeyboardBuilder<T> b_;
};

} // namespace

TargetKeyboard targetKeyboard(KeycodeRegion region) {
    TargetKeyboard keyboard;
    keyboard.keySize = target_keyboard::kKeySize;
    Target target(keyboard);
    constexpr double pad = target_keyboard::kColumnPadding;
    auto main = DrawnNode::padded(pad, target.mainColumn(region));
    auto navigation = DrawnNode::padded(pad, DrawnNode::column(target.navigationCluster()));
    auto keypad = DrawnNode::padded(pad, DrawnNode::column(target.keypad(region == KeycodeRegion::JIS)));
    keyboard.root = DrawnNode::row({std::move(main), std::move(navigation), std::move(keypad)});
    return keyboard;
}

std::shared_ptr<CustomizeKey_to> targetPaletteItem(const DrawnKey<ToKeycode>& key) {
    return std::make_shared<CustomizeKey_to>(key.output, key.display, key.isUsingSFSymbol, std::nullopt,
                                             key.unitSize, key.keyShape);
}

} // namespace kq
