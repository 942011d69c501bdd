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
    EXPECT_GE(b - a, 1000);
}

TEST(TimerClock, TickCountFollowsTheCounter)
{
    int64_t counter = 0;
    QueryPerformanceCounter(&counter);
    uint32_t tick = GetTickCount();
    EXPECT_LE(static_cast<uint32_t>(tick - static_cast<uint32_t>(counter / 1000)), 2u);
}

TEST(TimerClock, ANonPositiveWaitReturnsAtOnceButCounts)
{
    int64_t before = WaitableTimer_WaitCount();
    WaitableTimer_WaitRelative(0);
    WaitableTimer_WaitRelative(-5);
    EXPECT_EQ(WaitableTimer_WaitCount(), before + 2);
}
} // namespace
