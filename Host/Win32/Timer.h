// The high-resolution clock and the coarse timed wait that the runner's frame timing is built on
// (QueryPerformanceCounter, GetTickCount and a waitable timer on Windows).
#pragma once

#include <cstdint>

// A monotonic counter and its ticks per second; the counter runs at 1,000,000 ticks per second.
bool QueryPerformanceCounter(int64_t* counter);
bool QueryPerformanceFrequency(int64_t* frequency);

// Milliseconds of the monotonic clock, wrapping at 2^32 like the system tick count.
uint32_t GetTickCount();

// Blocks the calling thread for a relative time given in 100-nanosecond units (the due time of a
// waitable timer); returns when the time has passed, resuming after signals.
void WaitableTimer_WaitRelative(int64_t hundredNanoseconds);

// Number of waitable-timer waits made by this process (for diagnostics and tests of the frame sleep).
int64_t WaitableTimer_WaitCount();
