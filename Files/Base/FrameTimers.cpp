// The frame's timing bars, kept in a fixed table, and its rate figures.
#include "Files/Base/FrameTimers.h"

#include "Files/Base/Timing.h"

#include <climits>

namespace
{
constexpr int32_t kMaxBars = 1024;

DebugTimingBar s_Bars[kMaxBars];
int32_t s_BarCount = 0;
int32_t s_Open[kMaxBars];
int32_t s_OpenDepth = 0;
// Bars pushed past the limit and not yet popped: their pops close nothing.
int32_t s_DroppedDepth = 0;
uint64_t s_FrameStart = 0;
bool s_FrameOpen = false;

FrameRateFigures s_Figures{INT32_MAX, INT32_MIN, 30, 0};
float s_LastRate = 0.0f;
int32_t s_FrameNumber = 0;
} // namespace

void FrameTimers_Begin()
{
    s_OpenDepth = 0;
    s_DroppedDepth = 0;
    s_FrameOpen = true;
    s_FrameStart = Timing_Time();
    s_BarCount = 0;
    DebugOverlay_PushTimer("Total", 0xFF000080u);
}

void FrameTimers_EndOpenBars()
{
    if (!s_FrameOpen) FrameTimers_Begin();
    // A frame that stops at a stage leaves the run loop's bar open inside "Total", whose length is the
    // frame's time.
    const uint64_t now = Timing_Time();
    while (s_OpenDepth > 0)
        s_Bars[s_Open[--s_OpenDepth]].end = now;
    s_DroppedDepth = 0;
}

void FrameTimers_Close()
{
    s_FrameOpen = false;
}

bool FrameTimers_IsOpen()
{
    return s_FrameOpen;
}

const DebugTimingBar* FrameTimers_Bars(int32_t* count)
{
    *count = s_BarCount;
    return s_Bars;
}

uint64_t FrameTimers_FrameStart()
{
    return s_FrameStart;
}

void DebugOverlay_PushTimer(const char* name, uint32_t colour)
{
    if (!s_FrameOpen) FrameTimers_Begin();
    if (s_BarCount >= kMaxBars)
    {
        ++s_DroppedDepth;
        return;
    }
    DebugTimingBar& bar = s_Bars[s_BarCount];
    bar.start = bar.end = Timing_Time();
    bar.colour = colour;
    bar.name = name;
    s_Open[s_OpenDepth++] = s_BarCount++;
}

void DebugOverlay_PopTimer()
{
    if (s_DroppedDepth > 0)
    {
        --s_DroppedDepth;
        return;
    }
    // The frame's own bar ("Total", the first) ends with the frame alone. A pop that would reach it closes a bar
    // opened before the frame began: a frame presented inside a stage (a redraw while sleeping, leaving full
    // screen for a dialog) ended that stage's bar with it, and the stage's close comes in the next frame.
    if (s_OpenDepth <= 1) return;
    s_Bars[s_Open[--s_OpenDepth]].end = Timing_Time();
}

int32_t DebugOverlay_RecordFrame(int64_t frameMicros)
{
    const float rate = frameMicros > 0 ? 1000000.0f / float(frameMicros) : 0.0f;
    s_LastRate = rate;
    const int32_t whole = rate < float(INT32_MAX) ? int32_t(rate) : INT32_MAX;
    // The first hundred frames (loading, the first room) would only spoil the figures.
    if (s_Figures.framesEnded > 100)
    {
        if (whole < s_Figures.minimum) s_Figures.minimum = whole;
        if (whole > s_Figures.maximum) s_Figures.maximum = whole;
        s_Figures.average = int32_t((int64_t(whole) + s_Figures.average) / 2);
    }
    ++s_Figures.framesEnded;
    return whole;
}

int32_t DebugOverlay_GetFrameNumber()
{
    return s_FrameNumber;
}

void FrameTimers_CountFrame()
{
    ++s_FrameNumber;
}

float DebugOverlay_GetLastRate()
{
    return s_LastRate;
}

FrameRateFigures FrameTimers_Figures()
{
    return s_Figures;
}

void FrameTimers_ResetFigures()
{
    s_Figures = {INT32_MAX, INT32_MIN, 30, 0};
    s_LastRate = 0.0f;
}
