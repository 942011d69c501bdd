/*
 * Uses the microsecond counter as the yardstick for a wait's length and for the millisecond tick,
 * and checks that waits of zero or less still raise the wait count.
 */
#include "Host/Win32/Timer.h"

#include <gtest/gtest.h>

namespace
{
TEST(TimerClock, CounterIsMonotonicInMicroseconds)
{
    int64_t frequency = 0;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 1000000);
    int64_t a = 0, b = 0;
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    WaitableTimer_WaitRelative(10000); // 1 ms
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    // A lower bound only, since a wait may overrun: 1 ms is 1000 counts.
    EXPECT_GE(b - a, 1000);
}

TEST(TimerClock, TickCountFollowsTheCounter)
{
    // The tick, in milliseconds of the counter, lies between the counter's readings before and after it.
    int64_t before = 0, after = 0;
    QueryPerformanceCounter(&before);
    const uint32_t tick = GetTickCount();
    QueryPerformanceCounter(&after);
    const uint32_t first = static_cast<uint32_t>(before / 1000), last = static_cast<uint32_t>(after / 1000);
    // Unsigned distances from first survive the 32-bit wrap: first 4294967295 and tick 0 give 1.
    EXPECT_LE(static_cast<uint32_t>(tick - first), static_cast<uint32_t>(last - first)) << "tick " << tick;
}

TEST(TimerClock, ANonPositiveWaitReturnsAtOnceButCounts)
{
    // Earlier waits may have counted already, so only the growth is compared.
    int64_t before = WaitableTimer_WaitCount();
    WaitableTimer_WaitRelative(0);
    WaitableTimer_WaitRelative(-5);
    EXPECT_EQ(WaitableTimer_WaitCount(), before + 2);
}
} // namespace
