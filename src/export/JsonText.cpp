#include "export/JsonText.h"

#include <charconv>
#include <cstdint>
#include <regex>

#include <nlohmann/json.hpp>

namespace kq {

std::string jsonEscaped(std::string_view text) {
    const std::string quoted =
        nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

std::optional<std::string> wholeNumberText(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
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
    return nlohmann::json::parse(wrapped, nullptr, false);
}

} // namespace

bool isListOfJSONObjects(std::string_view text) {
    const nlohmann::json parsed = parsedList(text);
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

namespace {

std::size_t joinedSize(std::string_view open, std::span<const std::string> texts, std::string_view separator,
                       std::string_view close) {
    std::size_t size = open.size() + close.size();
    for (const std::string& text : texts)
        if (!text.empty()) size += text.size() + separator.size();
    return size;
}

void appendJoined(std::string& out, std::string_view open, std::span<const std::string> texts,
                  std::string_view separator, std::string_view close) {
    out += open;
    bool first = true;
    for (const std::string& text : texts) {
        if (text.empty()) continue;
        if (!first) out += separator;
        out += text;
        first = false;
    }
    out += close;
}

} // namespace

std::size_t EnclosedTexts::size() const { return joinedSize(open, texts, separator, close); }

void EnclosedTexts::appendTo(std::string& out) const { appendJoined(out, open, texts, separator, close); }

std::string EnclosedTexts::text() const { return enclosedJoin(open, texts, separator, close); }

std::string joinNonEmpty(std::span<const std::string> texts, std::string_view separator) {
    return enclosedJoin({}, texts, separator, {});
}

std::string enclosedJoin(std::string_view open, std::span<const std::string> texts, std::string_view separator,
                         std::string_view close) {
    // Rules run to megabytes: one allocation instead of a growing copy.
    std::string out;
    out.reserve(joinedSize(open, texts, separator, close));
    appendJoined(out, open, texts, separator, close);
    return out;
}

} // namespace kq
