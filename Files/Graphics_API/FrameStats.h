// What each part of a frame asks of the device: draw calls, vertices, fragments, clears, copies, texture data
// sent and pixels read back, split by the pass that asked. Off unless a measuring run switches it on; then
// every pass boundary flushes the batch so that each draw is counted in the pass that made it.
#pragma once

#include <cstdint>

enum FramePass
{
    FRAME_PASS_OTHER,
    FRAME_PASS_PRE_DRAW,
    FRAME_PASS_CLEAR,
    FRAME_PASS_DRAW_EVENTS, // Draw Begin and Draw End
    FRAME_PASS_BACKGROUNDS,
    FRAME_PASS_INSTANCES, // instances and tiles
    FRAME_PASS_PARTICLES,
    FRAME_PASS_FOREGROUNDS,
    FRAME_PASS_POST_DRAW,
    FRAME_PASS_APP_SURFACE,
    FRAME_PASS_GUI,
    FRAME_PASS_CURSOR,
    FRAME_PASS_PRESENT,
    FRAME_PASS_COUNT
};

struct FramePassStats
{
    uint64_t drawCalls;
    uint64_t vertices;
    uint64_t fragments;
    uint64_t clears;
    uint64_t clearPixels;
    uint64_t copies;
    uint64_t copyPixels;
    uint64_t uploadBytes;
    uint64_t readbackPixels;
};

extern bool g_FrameStatsOn;

// Counting with fragments waits for each draw: for measuring runs only.
void FrameStats_Enable(bool on);
void FrameStats_PassSlow(FramePass pass);
inline void FrameStats_Pass(FramePass pass)
{
    if (g_FrameStatsOn) FrameStats_PassSlow(pass);
}
// The totals since the last take, by pass; the counters start again from zero.
void FrameStats_Take(FramePassStats (&out)[FRAME_PASS_COUNT]);
const char* FrameStats_PassName(FramePass pass);
