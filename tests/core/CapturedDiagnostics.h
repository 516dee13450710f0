#pragma once

// Diagnostic lines captured in a string for the lifetime of the object, with the number of times
// the stream was flushed.

#include <sstream>
#include <string>

#include "model/Diagnostics.h"

namespace kq::test {

class CapturedDiagnostics {
public:
    CapturedDiagnostics() : previous_(setDiagnosticStream(&stream_)) {}
    ~CapturedDiagnostics() { setDiagnosticStream(previous_); }
    CapturedDiagnostics(const CapturedDiagnostics&) = delete;
    CapturedDiagnostics& operator=(const CapturedDiagnostics&) = delete;

    std::string text() const { return buffer_.str(); }
    int flushes() const { return buffer_.flushes; }
    std::ostream& stream() { return stream_; }

private:
    struct CountingBuffer : std::stringbuf {
        int flushes = 0;
        int sync() override {
            ++flushes;
            return std::stringbuf::sync();
        }
    };
    CountingBuffer buffer_;
    std::ostream stream_{&buffer_};
    std::ostream* previous_;
};

} // namespace kq::test
