#include "model/Diagnostics.h"

#include <iostream>

namespace kq {

namespace {
std::ostream* diagnosticStream = &std::cout;
} // namespace

void printDiagnostic(std::string_view line) {
    if (diagnosticStream) *diagnosticStream << line << std::endl;
}

std::ostream* setDiagnosticStream(std::ostream* stream) {
    std::ostream* previous = diagnosticStream;
    diagnosticStream = stream;
    return previous;
}

} // namespace kq
