#pragma once

// A key recorder over a fake event source and a fake scheduler with its own clock, so that 15 s
// timeouts and 0.6 s walks run at once, and a small configuration to record into.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "../CapturedDiagnostics.h"
#include "../model/document/LayoutFixtures.h"
#include "model/document/Configuration.h"
#include "recorder/core/KeyRecorder.h"

namespace kq::test {

class FakeEventSource : public RecorderEventSource {
public:
    bool listening = false;
    bool escapeOnly = false; // only Escape comes, in a walk's pause
    int starts = 0;
    void startListening() override {
        listening = true;
        escapeOnly = false;
        ++starts;
    }
    void stopListening() override { listening = escapeOnly = false; }
    void listenForEscape() override {
        listening = false;
        escapeOnly = true;
    }
};

class FakeScheduler : public RecorderScheduler {
public:
    double now = 0.0;

    void startTimeout(double seconds, std::function<void()> fire) override {
        timeoutAt_ = now + seconds;
        timeout_ = std::move(fire);
    }
    void cancelTimeout() override {
        timeoutAt_.reset();
        timeout_ = {};
    }
    void runAfter(double seconds, std::function<void()> work) override {
        pending_.push_back(Pending{now + seconds, next_++, std::move(work)});
    }

    bool timeoutRunning() const { return timeoutAt_.has_value(); }
    std::size_t pendingWork() const { return pending_.size(); }

    // Moves the clock on by `seconds`, running the timeout and the work that come due on the way,
    // in time order.
    void advance(double seconds) {
        const double until = now + seconds + 1e-9;
        for (;;) {
            const double workAt = pending_.empty() ? std::numeric_limits<double>::infinity()
                                                   : std::ranges::min_element(pending_, {}, &Pending::order)->at;
            const double fireAt = timeoutAt_.value_or(std::numeric_limits<double>::infinity());
            const double at = std::min(workAt, fireAt);
            if (at > until) break;
            now = std::max(now, at);
            if (fireAt <= workAt) {
                auto fire = std::exchange(timeout_, {});
                timeoutAt_.reset();
                fire();
            } else {
                auto first = std::ranges::min_element(pending_, {}, &Pending::order);
                auto work = std::move(first->work);
                pending_.erase(first);
                work();
            }
        }
        now = until;
    }

private:
    struct Pending {
        double at;
        std::uint64_t sequence;
        std::function<void()> work;
        std::pair<double, std::uint64_t> order() const { return {at, sequence}; }
    };
    std::optional<double> timeoutAt_;
    std::function<void()> timeout_;
    std::vector<Pending> pending_;
    std::uint64_t next_ = 0;
};

// Virtual key codes of the tables.
namespace vk {
inline constexpr std::uint16_t a = 0, s = 1, d = 2, f = 3, q = 12, w = 13, e = 14, r = 15;
inline constexpr std::uint16_t one = 18, escape = 53, backspace = 51, left = 123, f1 = 122;
} // namespace vk

namespace flag = modifier_flag;

class RecorderTest : public ::testing::Test {
protected:
    RecorderTest() { shown = configuration; }

    // A configuration with one key in its main block: `key`, selected.
    std::shared_ptr<KeyboardKey> key = test::key(letter('k'));
    std::shared_ptr<Configuration> configuration = std::make_shared<Configuration>(
        "Recording", keymap(device(Devices::other, rows({})), device(Devices::main, rows({{key}})),
                            device(Devices::mouse, rows({})), DeviceSet{Devices::main}));
    // What the editor shows; tests switch it.
    std::shared_ptr<Configuration> shown;

    FakeEventSource source;
    FakeScheduler scheduler;
    CapturedDiagnostics diagnostics;
    std::unique_ptr<KeyRecorder> recorder = std::make_unique<KeyRecorder>(source, scheduler, [this] { return shown; });

    Selections& selections() { return *configuration->selections(); }

    void press(std::uint16_t keyCode, EventFlags flags = 0) { recorder->keyDown({keyCode, flags}); }
    void modifiers(EventFlags flags) { recorder->flagsChanged(flags); }
    // A modifier key pressed and let go while `held` stays down.
    void tap(EventFlags modifier, EventFlags held = 0) {
        modifiers(held | modifier);
        modifiers(held);
    }
    void click() { recorder->mouseDown(); }
    void pause() { scheduler.advance(KeyRecorder::kWalkDelay); }
    void wait(double seconds) { scheduler.advance(seconds); }

    bool armed() const { return recorder->isMonitoring() && source.listening && scheduler.timeoutRunning(); }
    // In a walk's pause: nothing armed, only Escape listened for.
    bool paused() const {
        return !recorder->isMonitoring() && !source.listening && source.escapeOnly && !scheduler.timeoutRunning();
    }
    bool idle() const {
        return !recorder->isMonitoring() && !source.listening && !source.escapeOnly && !scheduler.timeoutRunning();
    }
};

inline std::string rawOf(const ToKeycode& code) { return std::string(code.rawValue()); }
inline std::string rawOf(const FromKeycode& code) { return std::string(code.rawValue()); }

// The six flags as "MSCKOF" (isWithModifier, isWithShift, isWithControl, isWithCommand,
// isWithOption, isWithFunction), '-' for each flag that is off.
inline std::string flagsOf(const WithModifier& m) {
    std::string out;
    out += m.isWithModifier() ? 'M' : '-';
    out += m.isWithShift() ? 'S' : '-';
    out += m.isWithControl() ? 'C' : '-';
    out += m.isWithCommand() ? 'K' : '-';
    out += m.isWithOption() ? 'O' : '-';
    out += m.isWithFunction() ? 'F' : '-';
    return out;
}

} // namespace kq::test
