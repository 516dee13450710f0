#pragma once

// What the fuzz targets share: a check that aborts with a message, so that libFuzzer records the
// input that broke a promise of the code under test (not only the inputs that crash it).

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "model/Diagnostics.h"

namespace kq::fuzz {

[[noreturn]] inline void broken(std::string_view what) {
    std::fprintf(stderr, "broken promise: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline void check(bool holds, std::string_view what) {
    if (!holds) broken(what);
}

// Diagnostic lines (refused drops, bad timings) would flood the fuzzer's output.
inline void quietDiagnostics() { setDiagnosticStream(nullptr); }

} // namespace kq::fuzz
