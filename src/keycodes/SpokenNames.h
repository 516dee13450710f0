#pragma once

// Keys, palette cells and steps as a person says them, for screen readers and tooltips: a symbol
// image is named by what its key does ("arrow.right.to.line" is "Tab"), never by its own name.

#include <string>
#include <string_view>

namespace kq {

// What a person calls the symbol image `symbol`; for a name the table lacks, its words
// ("a.b.fill" → "A b"), so that no dotted name is ever heard.
std::string spokenSymbolName(std::string_view symbol);
// Whether the table names `symbol` (rather than its words standing in).
bool hasSpokenSymbolName(std::string_view symbol);

// A legend as a person says it: a symbol by its spoken name, a text as it reads ("␣" is "Space").
std::string spokenLegend(std::string_view display, bool isSymbol);

// A key code's member name as a person says it ("open_square_bracket_jis" is "Open square bracket
// jis", "button4" "Button 4"): what tells apart two keys of one legend.
std::string spokenMemberName(std::string_view member);

// A key as a person says it, from its legend and its key code's member name (`left_shift`): the
// spoken legend, with the side or the keypad where the key has a twin ("Left Shift", "Keypad 1"),
// and for a symbol several keys share (the pointer moves), the member in words.
std::string spokenKeyName(std::string_view display, bool isSymbol, std::string_view member);

} // namespace kq
