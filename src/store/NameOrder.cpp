/*
 * Walks both names from the left with an index of its own in each, because equal numbers may
 * differ in length. The first differing number or folded byte decides, then the shorter name, and
 * last the exact bytes.
 */
#include "store/NameOrder.h"

#include <cstddef>

namespace kq {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Unsigned, so that UTF-8 bytes from 0x80 up sort after ASCII and in code point order.
unsigned char folded(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Compares the digit runs starting at a[i] and b[j] by value and advances past them. Leading
// zeros do not count, so "007" equals "7" here (the exact-bytes fallback orders them).
int compareNumbers(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j) {
    while (i < a.size() && a[i] == '0' && i + 1 < a.size() && isDigit(a[i + 1])) ++i;
    while (j < b.size() && b[j] == '0' && j + 1 < b.size() && isDigit(b[j + 1])) ++j;
    std::size_t ei = i;
    std::size_t ej = j;
    while (ei < a.size() && isDigit(a[ei])) ++ei;
    while (ej < b.size() && isDigit(b[ej])) ++ej;
    // With leading zeros gone the longer run is the larger number, so nothing is converted and no
    // length overflows: "10" beats "9" by 2 digits to 1.
    const std::size_t la = ei - i;
    const std::size_t lb = ej - j;
    int result = la < lb ? -1 : (la > lb ? 1 : a.substr(i, la).compare(b.substr(j, lb)));
    i = ei;
    j = ej;
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

} // namespace

int compareNamesNaturally(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (const int c = compareNumbers(a, i, b, j); c != 0) return c;
            continue;
        }
        const unsigned char ca = folded(a[i]);
        const unsigned char cb = folded(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // Reached by "a007" and "a7", where '0' < '7' puts "a007" first; only identical names give 0.
    const int exact = a.compare(b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

} // namespace kq
