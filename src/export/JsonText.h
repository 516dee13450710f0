#pragma once

// Small text helpers of the rule generator: JSON string escaping, the checks that keep values
// Karabiner-Elements would refuse out of the rule file, and joining of template pieces.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kq {

// The text as the inside of a JSON string literal (no surrounding quotes): quotes, backslashes
// and control characters escaped, other characters kept; bytes that are not UTF-8 become U+FFFD.
std::string jsonEscaped(std::string_view text);

// A non-negative decimal whole number, surrounding blanks ignored, written as a JSON number
// (no sign, no leading zeros). No value for anything else, or a number beyond 64 bits.
std::optional<std::string> wholeNumberText(std::string_view text);

// Whether the text compiles as an ECMAScript regular expression. Patterns longer than 4096 bytes
// or with parentheses nested more than 256 deep are refused without compiling: the compiler would
// run out of stack on them.
bool isValidPattern(std::string_view text);

// Whether "[" + text + "]" parses as a non-empty JSON array whose elements are all objects.
bool isListOfJSONObjects(std::string_view text);

// Whether an object of the list "[" + text + "]" has the member `name`; false when the text does
// not parse.
bool anyListedObjectHas(std::string_view text, std::string_view name);

// Appends `separator` and `text`, the separator only when the text is not empty.
void appendSeparated(std::string& out, std::string_view separator, std::string_view text);

// Appends the pieces, growing `out` once.
void appendAll(std::string& out, std::initializer_list<std::string_view> pieces);
// The pieces as one text, allocated once.
std::string concat(std::initializer_list<std::string_view> pieces);

// Non-empty texts joined by a separator between an opening and a closing text, kept apart until
// they are written: a rule holds tens of thousands of manipulators, and the document is written
// into one buffer sized ahead instead of joining each rule and then the rules.
struct EnclosedTexts {
    std::string open;
    std::vector<std::string> texts;
    std::string_view separator;
    std::string close;

    // The size of the written text.
    std::size_t size() const;
    void appendTo(std::string& out) const;
    std::string text() const;
};

// The non-empty texts joined by `separator`.
std::string joinNonEmpty(std::span<const std::string> texts, std::string_view separator);
// The same between `open` and `close`.
std::string enclosedJoin(std::string_view open, std::span<const std::string> texts, std::string_view separator,
                         std::string_view close);

} // namespace kq
