#pragma once

#include <string_view>

namespace kq {

// Writes one diagnostic line to the standard output: how a model operation that refuses its
// input tells about it (nothing reaches the caller).
void printDiagnostic(std::string_view line);

} // namespace kq
