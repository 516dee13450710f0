#include "model/Limits.h"

namespace kq {

namespace {
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += !isContinuation(c);
    return count;
}

std::string_view firstCharacters(std::string_view text, std::size_t characters) {
    // Fewer bytes than characters wanted: no cut possible.
    if (text.size() <= characters) return text;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isContinuation(text[i])) continue;
        if (seen == characters) return text.substr(0, i);
        ++seen;
    }
    return text;
}

bool shortenShownText(std::string& text) {
    const std::string_view kept = firstCharacters(text, maxShownTextLength);
    if (kept.size() == text.size()) return false;
    text.resize(kept.size());
    return true;
}

std::string countLimitText(std::size_t limit, std::string_view what) {
    return "A configuration holds at most " + std::to_string(limit) + " " + std::string(what) + ".";
}

std::string tooLongText(std::string_view what, std::size_t characters, std::size_t limit) {
    return std::string(what) + " is too long: " + std::to_string(characters) + " characters, at most " +
           std::to_string(limit) + ".";
}

std::string shortenedTextNotice() {
    return "This text holds at most " + std::to_string(maxShownTextLength) + " characters: the rest was left out.";
}

} // namespace kq
