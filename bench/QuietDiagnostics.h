#pragma once

// Drops diagnostic lines for the lifetime of the object, so that a benchmark measures the work and
// not the terminal that shows its lines.

#include "model/Diagnostics.h"

class QuietDiagnostics {
public:
    QuietDiagnostics() : previous_(kq::setDiagnosticStream(nullptr)) {}
    ~QuietDiagnostics() { kq::setDiagnosticStream(previous_); }
    QuietDiagnostics(const QuietDiagnostics&) = delete;
    QuietDiagnostics& operator=(const QuietDiagnostics&) = delete;

private:
    std::ostream* previous_;
};
