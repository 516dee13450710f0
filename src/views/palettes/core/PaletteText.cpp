/*
 * Builds tooltip texts for key codes and answers the palettes' search test. The tooltip functions
 * prefer the given help text and otherwise assemble a textual form, taking the enumeration's name
 * from tables generated at compile time. The search decodes both strings to code points, folds
 * their case and compares them position by position. No state is kept between calls.
 */
#include "views/palettes/core/PaletteText.h"

#include <array>
#include <vector>

namespace kq {
namespace {

// Expands once per category into that enumeration's name and a comma, so the array's length
// follows the category list. textualForm looks names up by categoryIndex(), which therefore has to
// count in the list's order.
#define KQ_PALETTE_ENUM_NAME(category, Enum) MemberEnumTraits<FromKeycode::Enum>::name,
constexpr std::array kFromEnumNames{KQ_FROM_CATEGORIES(KQ_PALETTE_ENUM_NAME)};
#undef KQ_PALETTE_ENUM_NAME
#define KQ_PALETTE_ENUM_NAME(category, Enum) MemberEnumTraits<ToKeycode::Enum>::name,
constexpr std::array kToEnumNames{KQ_TO_CATEGORIES(KQ_PALETTE_ENUM_NAME)};
#undef KQ_PALETTE_ENUM_NAME

std::string textual(std::string_view category, std::string_view enumName, std::string_view member) {
    std::string out;
    // The 12 covers the fixed characters: "(Keyquilt." is 10, the second dot and the closing
    // bracket one each.
    out.reserve(category.size() + enumName.size() + member.size() + 12);
    out.append(category).append("(Keyquilt.").append(enumName).append(".").append(member).append(")");
    return out;
}

// Decodes UTF-8 leniently: a malformed byte stands for itself (as a code point no real
// character uses), so nothing is skipped and nothing matches by accident.
std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The number of continuation bytes the lead byte announces, or -1 for a byte that cannot
        // start a character.
        const int extra = lead < 0x80             ? 0
                          : (lead & 0xE0) == 0xC0 ? 1
                          : (lead & 0xF0) == 0xE0 ? 2
                          : (lead & 0xF8) == 0xF0 ? 3
                                                  : -1;
        bool ok = extra >= 0 && i + extra < n;
        // The mask keeps the lead byte's payload bits, and each continuation byte adds six more.
        // For C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives 0xE9.
        char32_t cp = extra == 0 ? lead : lead & (0x7F >> (extra + 1));
        for (int k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (next & 0x3F);
        }
        // Only the lead byte is consumed on failure, so decoding resumes at the next byte and a
        // good character after a broken sequence is still found.
        if (!ok) {
            out.push_back(0xDC00 + lead);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

// Maps one code point to one code point, so folding never changes a text's length. The excluded
// 0xD7 is the multiplication sign, which would otherwise turn into the division sign at 0xF7.
char32_t folded(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;    // Latin-1 capitals
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32; // Greek capitals
    if (c >= 0x410 && c <= 0x42F) return c + 32;               // Cyrillic capitals
    // This Cyrillic block has its small letters 80 further on, not 32: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 32; // full-width Latin capitals
    return c;
}

} // namespace

std::string blanksForUnderscores(std::string_view caseName) {
    std::string out(caseName);
    for (char& c : out)
        if (c == '_') c = ' ';
    return out;
}

std::string textualForm(const FromKeycode& key) {
    return textual(key.categoryKey(), kFromEnumNames[key.categoryIndex()], key.rawValue());
}

std::string textualForm(const ToKeycode& key) {
    return textual(key.categoryKey(), kToEnumNames[key.categoryIndex()], key.rawValue());
}

std::string cellToolTip(const std::optional<std::string>& helpText, const FromKeycode& output) {
    return helpText ? *helpText : "keycode: " + textualForm(output);
}

std::string cellToolTip(const std::optional<std::string>& helpText, const ToKeycode& output) {
    return helpText ? *helpText : "keycode: " + textualForm(output);
}

bool containsIgnoringCase(std::string_view text, std::string_view search) {
    if (search.empty()) return true;
    // Comparing code points rather than bytes keeps a match from starting in the middle of a
    // character and lets folding reach letters beyond ASCII.
    std::vector<char32_t> haystack = codePoints(text);
    std::vector<char32_t> needle = codePoints(search);
    for (char32_t& c : haystack) c = folded(c);
    for (char32_t& c : needle) c = folded(c);
    if (needle.size() > haystack.size()) return false;
    for (std::size_t start = 0; start + needle.size() <= haystack.size(); ++start) {
        std::size_t k = 0;
        while (k < needle.size() && haystack[start + k] == needle[k]) ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

} // namespace kq
