#pragma once

#include <iosfwd>
#include <string_view>

namespace kq {

// Writes one diagnostic line to the standard output: how a model operation that refuses its
// input tells about it (nothing reaches the caller).
void printDiagnostic(std::string_view line);

// Where diagnostic lines go from now on; null drops them. Returns the previous stream. For tools
// whose standard output carries data (the rule-file command) and for benchmarks.
std::ostream* setDiagnosticStream(std::ostream* stream);

} // namespace kq
