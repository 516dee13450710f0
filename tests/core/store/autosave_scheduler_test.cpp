#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "store/AutosaveScheduler.h"

using namespace kq;
using namespace std::chrono_literals;

namespace {

const Uuid a = *Uuid::parse("00000000-0000-4000-8000-00000000000A");
const Uuid b = *Uuid::parse("00000000-0000-4000-8000-00000000000B");

AutosaveScheduler::TimePoint t(std::chrono::milliseconds offset) { return AutosaveScheduler::TimePoint(1h) + offset; }

} // namespace

TEST(AutosaveScheduler, SavesOnceAfterTheLastEditOfABurst) {
    AutosaveScheduler scheduler; // 1 s quiet, 3 s at most
    EXPECT_FALSE(scheduler.nextDeadline());
    for (int key = 0; key < 5; ++key) scheduler.markDirty(a, t(key * 150ms));
    // Last edit at 600 ms: not due before 1600 ms.
    EXPECT_TRUE(scheduler.due(t(1599ms)).empty());
    EXPECT_EQ(scheduler.nextDeadline(), t(1600ms));
    EXPECT_EQ(scheduler.takeDue(t(1600ms)), std::vector<Uuid>{a});
    EXPECT_FALSE(scheduler.isDirty(a));
    EXPECT_TRUE(scheduler.takeDue(t(5000ms)).empty());
}

TEST(AutosaveScheduler, ContinuousEditingCannotPostponeASaveForever) {
    AutosaveScheduler scheduler;
    std::vector<std::chrono::milliseconds> saves;
    // An edit every 200 ms for 10 s; the scheduler is polled every 50 ms.
    for (auto now = 0ms; now <= 10'000ms; now += 50ms) {
        if (now % 200ms == 0ms) scheduler.markDirty(a, t(now));
        if (!scheduler.takeDue(t(now)).empty()) saves.push_back(now);
    }
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves.front(), 3000ms);
    for (std::size_t i = 1; i < saves.size(); ++i) EXPECT_LE(saves[i] - saves[i - 1], 3200ms);

    // The moment a save may wait no longer (a save put off while the user's input is answered
    // waits at most until then): the oldest unsaved edit of any configuration, three seconds on.
    AutosaveScheduler two;
    EXPECT_FALSE(two.longestDelayDeadline());
    two.markDirty(b, t(500ms));
    two.markDirty(b, t(2000ms));
    two.markDirty(a, t(2500ms));
    EXPECT_EQ(two.longestDelayDeadline(), t(3500ms));
    EXPECT_EQ(two.takeDue(t(3000ms)), std::vector<Uuid>{b});
    EXPECT_EQ(two.longestDelayDeadline(), t(5500ms));
}

TEST(AutosaveScheduler, ConfigurationsAreTrackedSeparately) {
    AutosaveScheduler scheduler;
    scheduler.markDirty(a, t(0ms));
    scheduler.markDirty(b, t(800ms));
    EXPECT_EQ(scheduler.nextDeadline(), t(1000ms));
    EXPECT_EQ(scheduler.takeDue(t(1000ms)), std::vector<Uuid>{a});
    EXPECT_EQ(scheduler.due(t(1800ms)), std::vector<Uuid>{b});

    // A deleted configuration is not saved; a quit saves everything else at once.
    scheduler.markDirty(a, t(1900ms));
    scheduler.forget(b);
    scheduler.markDirty(b, t(1950ms));
    scheduler.forget(b);
    EXPECT_EQ(scheduler.flushAll(), std::vector<Uuid>{a});
    EXPECT_FALSE(scheduler.anyDirty());
    EXPECT_TRUE(scheduler.flushAll().empty());
}

TEST(AutosaveScheduler, AnEditAfterASaveStartsANewWait) {
    AutosaveScheduler scheduler;
    scheduler.markDirty(a, t(0ms));
    ASSERT_EQ(scheduler.takeDue(t(2900ms)).size(), 1u);
    scheduler.markDirty(a, t(3000ms));
    // The cap counts from the first edit after the save, not from the very first edit.
    EXPECT_EQ(scheduler.nextDeadline(), t(4000ms));
}
