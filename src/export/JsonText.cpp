/*
 * Turns values into text that can go inside generated JSON, checks other values before they do,
 * and joins pieces with separators. The list checks wrap their input in brackets and let the JSON
 * library decide, while a pattern passes a linear scan before it reaches the regular expression
 * compiler. WrittenTexts appends to a string owned by its caller and remembers offsets into it, so
 * that string has to outlive it and must not be shifted in between.
 */
#include "export/JsonText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <regex>

#include <nlohmann/json.hpp>

namespace kq {

std::string jsonEscaped(std::string_view text) {
    // The library writes the literal with its quotes, which are cut off below: a"b is dumped as 6
    // characters, "a\"b", and 4 remain. Without the replace handler, dump would throw on bytes
    // that are not UTF-8.
    const std::string quoted =
        nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

std::optional<std::string> wholeNumberText(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::nullopt;
    // The check above guarantees a non-blank character, so the last position exists: for " 042 "
    // first is 1, last is 3, and 3 characters remain.
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only digits get this far, so what fails here is overflow: 18446744073709551616 is one too
    // many for 64 bits.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return std::to_string(value);
}

namespace {

// The regular expression compiler recurses once per element of a sequence and per level of
// parentheses, so a long enough pattern overflows the stack and kills the application. Patterns
// are short in practice (a bundle identifier, a language, an alternation of a few dozen of them);
// beyond these bounds the compiler is not asked at all.
constexpr std::size_t kLongestPattern = 4096;
constexpr int kDeepestGroups = 256;

bool withinCompilerBounds(std::string_view text) {
    if (text.size() > kLongestPattern) return false;
    int depth = 0;
    bool inClass = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            ++i; // the escaped character stands for itself
        } else if (inClass) {
            inClass = c != ']';
        } else if (c == '[') {
            inClass = true;
        } else if (c == '(') {
            if (++depth > kDeepestGroups) return false;
        } else if (c == ')') {
            --depth;
        }
    }
    return true;
}

} // namespace

bool isValidPattern(std::string_view text) {
    if (!withinCompilerBounds(text)) return false;
    try {
        std::regex pattern(text.begin(), text.end(), std::regex::ECMAScript);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// "[" + text + "]" parsed; discarded when it is not JSON.
nlohmann::json parsedList(std::string_view text) {
    std::string wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped += '[';
    wrapped += text;
    wrapped += ']';
    // With exceptions turned off, bad input such as "{}],[{}" comes back as a discarded value
    // instead of a throw.
    return nlohmann::json::parse(wrapped, nullptr, false);
}

} // namespace

bool isListOfJSONObjects(std::string_view text) {
    const nlohmann::json parsed = parsedList(text);
    // Empty or blank text becomes an empty array, which parses, so the emptiness test is what
    // refuses it.
    if (parsed.is_discarded() || !parsed.is_array() || parsed.empty()) return false;
    for (const auto& element : parsed)
        if (!element.is_object()) return false;
    return true;
}

bool anyListedObjectHas(std::string_view text, std::string_view name) {
    const nlohmann::json parsed = parsedList(text);
    if (parsed.is_discarded() || !parsed.is_array()) return false;
    for (const auto& element : parsed)
        if (element.is_object() && element.contains(name)) return true;
    return false;
}

void appendSeparated(std::string& out, std::string_view separator, std::string_view text) {
    if (text.empty()) return;
    out += separator;
    out += text;
}

// No piece may view `out` itself, since reserve can move its buffer before the pieces are read.
void appendAll(std::string& out, std::initializer_list<std::string_view> pieces) {
    std::size_t size = out.size();
    for (std::string_view piece : pieces) size += piece.size();
    out.reserve(size);
    for (std::string_view piece : pieces) out += piece;
}

std::string concat(std::initializer_list<std::string_view> pieces) {
    std::string out;
    appendAll(out, pieces);
    return out;
}

WrittenTexts::WrittenTexts(std::string& out, std::string_view separator)
    : out_(out), separator_(separator), start_(out.size()) {}

void WrittenTexts::add(std::string_view text) {
    if (text.empty()) return;
    // Decided by the recorded places, not by whether `out_` holds text, so no separator follows
    // what was there before.
    if (!places_.empty()) out_ += separator_;
    places_.push_back({out_.size(), text.size()});
    out_ += text;
}

std::string_view WrittenTexts::written() const { return std::string_view(out_).substr(start_); }

// Needs one entry in `first` per added text, in the order of adding. With a, b, c and {false,
// true, false} the result is b, a, c.
void WrittenTexts::putFirst(const std::vector<bool>& first) {
    const auto firsts = static_cast<std::size_t>(std::count(first.begin(), first.end(), true));
    if (firsts == 0 || firsts == places_.size()) return; // already in order
    // The copy is needed because discard cuts these texts out of `out_` and add writes over their
    // place.
    const std::string texts(written());
    const std::vector<Place> places = std::move(places_);
    discard();
    for (const bool group : {true, false})
        for (std::size_t i = 0; i < places.size(); ++i)
            if (first[i] == group) add(std::string_view(texts).substr(places[i].at - start_, places[i].size));
}

void WrittenTexts::discard() {
    out_.resize(start_);
    places_.clear();
}

std::string joinNonEmpty(std::span<const std::string> texts, std::string_view separator) {
    std::size_t size = 0;
    for (const std::string& text : texts)
        if (!text.empty()) size += text.size() + separator.size();
    std::string out;
    out.reserve(size);
    WrittenTexts joined(out, separator);
    for (const std::string& text : texts) joined.add(text);
    return out;
}

} // namespace kq
