/*
 * Percent-encodes a path byte by byte, once for the file URL and again when that URL becomes a
 * query value. A space thus becomes %20, then %2520, while a slash is kept the first time and
 * becomes %2F the second.
 */
#include "export/ImportURL.h"

namespace kq {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string percentEncoded(std::string_view text, bool keepSlash) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Plain char may be signed: a byte such as 0xC3 would shift to a negative index into kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || (keepSlash && c == '/')) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

} // namespace

std::string fileURL(std::string_view absolutePath) { return "file://" + percentEncoded(absolutePath, true); }

std::string karabinerImportURL(std::string_view absolutePath) {
    return "karabiner://karabiner/assets/complex_modifications/import?url=" +
           percentEncoded(fileURL(absolutePath), false);
}

} // namespace kq
