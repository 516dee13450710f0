#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace kq {

// Writes one diagnostic line to the log (standard error): how a model operation that refuses its
// input tells about it (nothing reaches the caller). Lines are not flushed one by one.
void printDiagnostic(std::string_view line);

// Where diagnostic lines go from now on; null drops them. Returns the previous stream. For tools
// whose standard output carries data (the rule-file command) and for benchmarks.
std::ostream* setDiagnosticStream(std::ostream* stream);

// While one is alive, the lines printed on this thread are held and written in one piece, with a
// single flush, when the outermost batch ends. For work that prints many lines in a row, such as
// building a rule file (tens of thousands of lines for a large configuration). A line that came
// more than once is written once, where it first came, with its count: "return nil (2100 times)".
class DiagnosticBatch {
public:
    DiagnosticBatch();
    ~DiagnosticBatch();
    DiagnosticBatch(const DiagnosticBatch&) = delete;
    DiagnosticBatch& operator=(const DiagnosticBatch&) = delete;

    // The lines held on this thread so far, which are then no longer held: a worker hands them to
    // the window's thread to print, so that only one thread writes to the stream.
    static std::string takeHeld();
};

} // namespace kq
