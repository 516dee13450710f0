// The model's diagnostic lines (the log, std::clog) are held while a test runs and written to
// standard error only when it fails, at its end: a passing run prints GoogleTest's own lines
// alone, and a failing one shows the lines of that test beside its failure, not the tens of
// thousands of every other test in its process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "../helpers/HeldLog.h"
#include "model/Diagnostics.h"

namespace kq::test {
namespace {

class DiagnosticsOnFailure final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        log_.hold(std::string(test.test_suite_name()) + '.' + test.name());
    }

    void OnTestEnd(const ::testing::TestInfo& test) override {
        log_.release();
        const std::string text = log_.take();
        if (test.result()->Failed() && !text.empty())
            std::cerr << HeldLog::shown(std::string(test.test_suite_name()) + '.' + test.name(), text) << std::flush;
    }

    HeldLog log_;
};

// GoogleTest's main() runs the tests after every static object of the program is made.
[[maybe_unused]] const bool diagnosticsHeld = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DiagnosticsOnFailure);
    return true;
}();

} // namespace
} // namespace kq::test

// Prints a line of the log, and fails when KEYQUILT_FAIL_ON_PURPOSE is set (aborts when it is
// "abort"): the run of tests/helpers/log_on_failure.cmake checks that the line shows then, and
// only then.
TEST(TestLog, ShownOnlyOnFailure) {
    kq::printDiagnostic("A line of the log");
    const char* const fail = std::getenv("KEYQUILT_FAIL_ON_PURPOSE");
    if (fail && std::string_view(fail) == "abort") std::abort();
    if (fail) ADD_FAILURE() << "failed on purpose";
}
