/*
 * Measures and cuts UTF-8 text and builds the messages shown when a limit is passed. Characters
 * are counted by their lead bytes, and the cutting functions work from the same test, so a cut in
 * valid UTF-8 never splits a character. The message functions only format the numbers they are
 * given; comparing a value with its limit is left to the caller.
 */
#include "model/Limits.h"

namespace kq {

namespace {
// In UTF-8 each byte after a character's first has the top bits 10, so masking with 0xC0 leaves
// 0x80.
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
        // Cuts at the lead byte of the first character too many, so the last one kept still has
        // all its bytes.
        if (seen == characters) return text.substr(0, i);
        ++seen;
    }
    return text;
}

bool shortenShownText(std::string& text) {
    const std::string_view kept = firstCharacters(text, maxShownTextLength);
    // `kept` is a prefix view into `text`, so equal byte sizes mean that nothing was cut.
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

std::string userJSONTooLongNotice(std::size_t characters) {
    return "This JSON text holds at most " + std::to_string(maxUserJSONLength) + " characters.\nThis would make it " +
           std::to_string(characters) + ", so it was left out whole: JSON is never cut.";
}

std::string elidedInMiddle(std::string_view text, std::size_t characters) {
    if (text.size() <= characters || characterCount(text) <= characters) return std::string(text);
    // Must come before the split below: with 0, `characters - 1 - head` would wrap around, as the
    // type is unsigned.
    if (characters == 0) return {};
    const std::size_t head = characters / 2;
    // One character is set aside for the ellipsis: 10 gives a head of 5 and a tail of 4.
    const std::size_t tail = characters - 1 - head;
    const std::string_view start = firstCharacters(text, head);
    // The last `tail` characters: skip all but them from the end.
    std::size_t at = text.size();
    for (std::size_t seen = 0; at > 0 && seen < tail;) {
        --at;
        // Only lead bytes count, so the loop stops at the start of a character.
        if (!isContinuation(text[at])) ++seen;
    }
    return std::string(start) + "\u2026" + std::string(text.substr(at));
}

std::string sizeInMiB(std::uintmax_t bytes) {
    constexpr std::uintmax_t mebibyte = 1024u * 1024u;
    // Tenths of a MiB, rounded up.
    const std::uintmax_t tenths = (bytes * 10 + mebibyte - 1) / mebibyte;
    // One byte over 64 MiB gives 641 tenths, shown as "64.1 MiB".
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

std::string limitInMiB(std::uintmax_t bytes) {
    constexpr std::uintmax_t mebibyte = 1024u * 1024u;
    return bytes % mebibyte == 0 ? std::to_string(bytes / mebibyte) + " MiB" : sizeInMiB(bytes);
}

std::string overBudgetText(std::uintmax_t bytes, std::uintmax_t budget) {
    return "The configuration would take " + sizeInMiB(bytes) + ", more than the " + limitInMiB(budget) +
           " a configuration may take.";
}

std::string shortenedTextNotice() {
    return "This text holds at most " + std::to_string(maxShownTextLength) + " characters: the rest was left out.";
}

} // namespace kq
