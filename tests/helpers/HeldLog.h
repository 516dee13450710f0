#pragma once

// The model's log (std::clog) held in memory from any thread (the store writes from a thread of
// its own), for a test run to show only when it fails. A run that aborts (a failed check of the
// sanitizers, an uncaught exception) shows it on its way out.

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

namespace kq::test {

class HeldLog final : public std::streambuf {
public:
    // Points std::clog here until `release`, which points it back; `name` heads the log when shown.
    void hold(std::string name) {
        name_ = std::move(name);
        logWas_ = std::clog.rdbuf(this);
        held() = this;
        static const bool handled = [] {
            struct sigaction action {};
            action.sa_handler = &showOnAbort;
            sigemptyset(&action.sa_mask);
            sigaction(SIGABRT, &action, &abortWas());
            return true;
        }();
        (void)handled;
    }
    void release() {
        held() = nullptr;
        std::clog.rdbuf(logWas_);
    }

    // What was written since the last take.
    std::string take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(text_, {});
    }

    // The text under the heading "The log of NAME:", for standard error.
    static std::string shown(std::string_view name, std::string_view text) {
        return "The log of " + std::string(name) + ":\n" + std::string(text);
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
    static HeldLog*& held() {
        static HeldLog* log = nullptr;
        return log;
    }
    static struct sigaction& abortWas() {
        static struct sigaction action {};
        return action;
    }
    // The process is going down: the lock is not taken, as the aborting thread may hold it.
    static void showOnAbort(int) {
        if (HeldLog* log = held(); log && !log->text_.empty()) {
            const std::string text = shown(log->name_, log->text_);
            [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
        }
        sigaction(SIGABRT, &abortWas(), nullptr);
        std::raise(SIGABRT);
    }

    std::mutex mutex_;
    std::string text_;
    std::string name_;
    std::streambuf* logWas_ = nullptr;
};

} // namespace kq::test
