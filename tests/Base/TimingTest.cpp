/*
 * Checks the microsecond clock and the sleep built on it. A sleep longer than g_SleepMargin
 * milliseconds makes one timer wait and spins for the rest; a shorter one only spins. The timer's
 * wait counter, read before and after, tells the two apart.
 */
#include "Files/Base/RunConfig.h"
#include "Files/Base/Timing.h"
#include "Host/Win32/Timer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
class Timing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Timing_Init();
        g_SleepMargin = 10;
    }
    // The margin is a global, so a test that changes it must not pass its value on.
    void TearDown() override { g_SleepMargin = 10; }
};

TEST_F(Timing, ClockStartsAtInitAndNeverRunsBackwards)
{
    // The clock starts at Timing_Init: its first reading is at most the time measured around the start.
    const auto before = std::chrono::steady_clock::now();
    Timing_Init();
    uint64_t first = Timing_Time();
    const auto passed = std::chrono::steady_clock::now() - before;
    // Both times are cut to whole microseconds, so two are allowed for rounding.
    EXPECT_LE(first, uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(passed).count()) + 2);
    uint64_t previous = first;
    for (int i = 0; i < 1000; ++i)
    {
        uint64_t now = Timing_Time();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST_F(Timing, NonPositiveSleepReturnsWithoutWaiting)
{
    int64_t waits = WaitableTimer_WaitCount();
    Timing_Sleep(0);
    Timing_Sleep(-100000);
    EXPECT_EQ(WaitableTimer_WaitCount(), waits);
}

TEST_F(Timing, ASleepWithinTheMarginOnlySpins)
{
    int64_t waits = WaitableTimer_WaitCount();
    uint64_t start = Timing_Time();
    Timing_Sleep(8000);
    EXPECT_GE(Timing_Time() - start, 8000u);
    EXPECT_EQ(WaitableTimer_WaitCount(), waits);
}

TEST_F(Timing, ALongerSleepWaitsOnceThenSpinsToTheEnd)
{
    int64_t waits = WaitableTimer_WaitCount();
    uint64_t start = Timing_Time();
    Timing_Sleep(25000);
    EXPECT_GE(Timing_Time() - start, 25000u);
    EXPECT_EQ(WaitableTimer_WaitCount(), waits + 1);

    // Without a margin the whole sleep but the sub-millisecond rest is the coarse wait.
    g_SleepMargin = 0;
    // With margin 0, 3500 microseconds split into a 3 millisecond wait and a spin of 500.
    start = Timing_Time();
    Timing_Sleep(3500);
    EXPECT_GE(Timing_Time() - start, 3500u);
    EXPECT_EQ(WaitableTimer_WaitCount(), waits + 2);
}
} // namespace
