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

// Manipulators written one after another into the text they end up in, separated, each remembered
// by its place: a rule holds tens of thousands of them, and the document runs to megabytes, so none
// is kept in a text of its own to be copied again when the rule is joined.
class WrittenTexts {
public:
    // Texts go to the end of `out`, after what it holds.
    WrittenTexts(std::string& out, std::string_view separator);

    // Appends a text (after the separator unless it is the first); an empty one is left out.
    void add(std::string_view text);
    // Appends the text that `write` writes straight into the text it is given (after the separator
    // unless it is the first). When `write` returns false or throws, nothing is added.
    template <typename Write>
    bool addWith(Write&& write) {
        const std::size_t before = out_.size();
        if (!places_.empty()) out_ += separator_;
        const std::size_t at = out_.size();
        bool written = false;
        try {
            written = write(out_);
        } catch (...) {
            out_.resize(before);
            throw;
        }
        if (!written) {
            out_.resize(before);
            return false;
        }
        places_.push_back({at, out_.size() - at});
        return true;
    }
    std::size_t count() const { return places_.size(); }
    // What has been added, from the first text to the last, with the separators.
    std::string_view written() const;
    // Puts the texts for which `first` holds before the others, each group keeping its order.
    void putFirst(const std::vector<bool>& first);
    // Takes back everything added, leaving `out` as it was.
    void discard();

private:
    struct Place {
        std::size_t at, size;
    };
    std::string& out_;
    std::string_view separator_;
    std::size_t start_;
    std::vector<Place> places_;
};

// The non-empty texts joined by `separator`.
std::string joinNonEmpty(std::span<const std::string> texts, std::string_view separator);

} // namespace kq
