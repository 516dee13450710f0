// The model's diagnostic lines (the log, std::clog) are held while a test runs and written to
// standard error only when it fails, at its end: a passing run prints GoogleTest's own lines
// alone, and a failing one shows the lines of that test beside its failure, not the tens of
// thousands of every other test in its process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <utility>

#include "model/Diagnostics.h"

namespace kq::test {
namespace {

// Holds what is written to it, from any thread (the store writes from a thread of its own).
class HeldText final : public std::streambuf {
public:
    std::string take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(text_, {});
    }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        const std::lock_guard lock(mutex_);
        text_.append(text, static_cast<std::size_t>(count));
        return count;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const std::lock_guard lock(mutex_);
        text_ += traits_type::to_char_type(c);
        return c;
    }

private:
    std::mutex mutex_;
    std::string text_;
};

class DiagnosticsOnFailure final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { logWas_ = std::clog.rdbuf(&held_); }

    void OnTestEnd(const ::testing::TestInfo& test) override {
        std::clog.rdbuf(logWas_);
        const std::string text = held_.take();
        if (test.result()->Failed() && !text.empty())
            std::cerr << "The log of " << test.test_suite_name() << '.' << test.name() << ":\n" << text << std::flush;
    }

    HeldText held_;
    std::streambuf* logWas_ = nullptr;
};

// GoogleTest's main() runs the tests after every static object of the program is made.
[[maybe_unused]] const bool diagnosticsHeld = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DiagnosticsOnFailure);
    return true;
}();

} // namespace
} // namespace kq::test

// Prints a line of the log, and fails when KEYQUILT_FAIL_ON_PURPOSE is set: the run of
// tests/helpers/log_on_failure.cmake checks that the line shows then, and only then.
TEST(TestLog, ShownOnlyOnFailure) {
    kq::printDiagnostic("A line of the log");
    if (std::getenv("KEYQUILT_FAIL_ON_PURPOSE")) ADD_FAILURE() << "failed on purpose";
}
