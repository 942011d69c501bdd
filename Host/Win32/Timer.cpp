// The monotonic clock in microseconds and relative waits through clock_nanosleep.
#include "Host/Win32/Timer.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace
{
std::atomic<int64_t> g_WaitCount{0};

int64_t MonotonicMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
} // namespace

bool QueryPerformanceCounter(int64_t* counter)
{
    *counter = MonotonicMicroseconds();
    return true;
}

bool QueryPerformanceFrequency(int64_t* frequency)
{
    *frequency = 1000000;
    return true;
}

uint32_t GetTickCount()
{
    return static_cast<uint32_t>(MonotonicMicroseconds() / 1000);
}

void WaitableTimer_WaitRelative(int64_t hundredNanoseconds)
{
    ++g_WaitCount;
    if (hundredNanoseconds <= 0) return;
    timespec due;
    clock_gettime(CLOCK_MONOTONIC, &due);
    due.tv_sec += hundredNanoseconds / 10000000;
    due.tv_nsec += (hundredNanoseconds % 10000000) * 100;
    if (due.tv_nsec >= 1000000000)
    {
        due.tv_sec += 1;
        due.tv_nsec -= 1000000000;
    }
    // An absolute due time makes a wait resumed after a signal end at the same moment.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR)
    {
    }
}

int64_t WaitableTimer_WaitCount()
{
    return g_WaitCount.load();
}
