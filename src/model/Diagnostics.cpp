#include "model/Diagnostics.h"

#include <iostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kq {

namespace {

// The log: standard error, never the standard output, which tools and scripts may read.
std::ostream* diagnosticStream = &std::clog;

// The lines held by the batches open on this thread: each distinct line once, in the order it
// first came, with how many times it came.
struct HeldLines {
    int openBatches = 0;
    std::vector<std::pair<std::string, std::size_t>> lines;
    std::unordered_map<std::string, std::size_t> index; // line -> its place in `lines`

    void add(std::string_view line) {
        auto [at, added] = index.try_emplace(std::string(line), lines.size());
        if (added) lines.emplace_back(at->first, 1);
        else ++lines[at->second].second;
    }
    // The held lines as text, a repeated one once with its count; nothing is held afterwards.
    std::string take() {
        std::string text;
        for (const auto& [line, count] : lines) {
            text += line;
            if (count > 1) text += (line.empty() ? "(" : " (") + std::to_string(count) + " times)";
            text += '\n';
        }
        // Also gives the memory back.
        std::vector<std::pair<std::string, std::size_t>>().swap(lines);
        std::unordered_map<std::string, std::size_t>().swap(index);
        return text;
    }
};
thread_local HeldLines held;

} // namespace

void printDiagnostic(std::string_view line) {
    if (!diagnosticStream) return;
    if (held.openBatches > 0) {
        held.add(line);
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
    const std::string text = held.take();
    if (text.empty() || !diagnosticStream) return;
    try {
        diagnosticStream->write(text.data(), static_cast<std::streamsize>(text.size()));
        diagnosticStream->flush();
    } catch (...) {
        // Diagnostics never stop the work they describe.
    }
}

std::string DiagnosticBatch::takeHeld() { return held.take(); }

} // namespace kq
