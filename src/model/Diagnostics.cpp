#include "model/Diagnostics.h"

#include <iostream>
#include <string>

namespace kq {

namespace {

std::ostream* diagnosticStream = &std::cout;

// The lines held by the batches open on this thread.
struct HeldLines {
    int openBatches = 0;
    std::string text;
};
thread_local HeldLines held;

} // namespace

void printDiagnostic(std::string_view line) {
    if (!diagnosticStream) return;
    if (held.openBatches > 0) {
        held.text += line;
        held.text += '\n';
        return;
    }
    diagnosticStream->write(line.data(), static_cast<std::streamsize>(line.size()));
    diagnosticStream->put('\n');
}

std::ostream* setDiagnosticStream(std::ostream* stream) {
    std::ostream* previous = diagnosticStream;
    diagnosticStream = stream;
    return previous;
}

DiagnosticBatch::DiagnosticBatch() { ++held.openBatches; }

DiagnosticBatch::~DiagnosticBatch() {
    if (--held.openBatches > 0) return;
    std::string text;
    text.swap(held.text); // also gives the memory back
    if (text.empty() || !diagnosticStream) return;
    try {
        diagnosticStream->write(text.data(), static_cast<std::streamsize>(text.size()));
        diagnosticStream->flush();
    } catch (...) {
        // Diagnostics never stop the work they describe.
    }
}

std::string DiagnosticBatch::takeHeld() {
    std::string text;
    text.swap(held.text);
    return text;
}

} // namespace kq
