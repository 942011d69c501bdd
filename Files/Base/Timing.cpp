// The microsecond clock over the performance counter and the frame sleep with its margin.
#include "Files/Base/Timing.h"

#include "Files/Base/Messages.h"
#include "Files/Base/RunConfig.h"
#include "Host/Win32/Timer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
// The end of a frame sleep that is spun outright, in microseconds: more than a rest may overrun by.
constexpr uint64_t kSpunTail = 300;

int64_t g_Frequency;
int64_t g_Start;
uint64_t g_TickBase; // tick-count clock: microseconds accumulated over wraps of the 32-bit count
uint32_t g_LastTick;
} // namespace

void Timing_Init()
{
    int64_t frequency = 0;
    int64_t counter = 0;
    if (QueryPerformanceFrequency(&frequency) && frequency > 0 && QueryPerformanceCounter(&counter))
    {
        g_Frequency = frequency;
        g_Start = counter;
        return;
    }
    g_Frequency = 0;
    g_LastTick = GetTickCount();
    g_TickBase = 0;
    g_Start = static_cast<int64_t>(g_LastTick) * 1000;
}

uint64_t Timing_Time()
{
    if (g_Frequency != 0)
    {
        int64_t counter = 0;
        QueryPerformanceCounter(&counter);
        if (g_Frequency == 1000000) return static_cast<uint64_t>(counter - g_Start);
        // Multiplication first keeps the precision; 128 bits keep it from overflowing on long runs.
        unsigned __int128 elapsed = static_cast<unsigned __int128>(counter - g_Start) * 1000000u;
        return static_cast<uint64_t>(elapsed / static_cast<uint64_t>(g_Frequency));
    }
    // The 32-bit tick count wraps every 49.7 days: carry the wraps so the clock never runs backwards.
    uint32_t tick = GetTickCount();
    if (tick < g_LastTick) g_TickBase += 0x100000000ull * 1000;
    g_LastTick = tick;
    return g_TickBase + static_cast<uint64_t>(tick) * 1000 - static_cast<uint64_t>(g_Start);
}

void Timing_Sleep(int64_t us)
{
    if (us <= 0) return;
    if (us > 3000000) us = 3000000;
    uint64_t start = Timing_Time();
    uint64_t end = start + static_cast<uint64_t>(us);
    int64_t ms = (us - static_cast<int64_t>(g_SleepMargin) * 1000) / 1000;
    if (ms > 0) WaitableTimer_WaitRelative(ms * 10000);
    for (;;)
    {
        Run_ProcessMessages();
        uint64_t now = Timing_Time();
        if (now >= end || now < start) break;
        // The margin is there for a coarse system timer; this one wakes within a fraction of a millisecond, so
        // the pump rests between its turns and only the last moments are spun: the frame still starts on time,
        // and a screen with nothing to do leaves the processor idle.
        const uint64_t left = end - now;
        if (left > kSpunTail)
            std::this_thread::sleep_for(std::chrono::microseconds(std::min<uint64_t>(left - kSpunTail, 1000)));
    }
}
