#pragma once

// UTF-8 text built from code points.

#include <string>

namespace kq {

// Appends the UTF-8 form of a code point (below 0x110000, no surrogate).
void appendUtf8(std::string& out, char32_t code);

} // namespace kq
