// The frame's timing bars and its rate figures. Any module may time a stage of the frame; the debug overlay
// (Files/Debug/DebugOverlay.h) opens the frame at the scene's start and draws the bars at its end.
#pragma once

#include <cstdint>

struct DebugTimingBar
{
    uint64_t start, end;
    uint32_t colour;
    const char* name;
};

// A new frame: the bars of the last one go and "Total" opens, to be closed when the frame ends.
void FrameTimers_Begin();
// Every bar still open ends now; the frame stays open until FrameTimers_Close.
void FrameTimers_EndOpenBars();
void FrameTimers_Close();
bool FrameTimers_IsOpen();
const DebugTimingBar* FrameTimers_Bars(int32_t* count);
uint64_t FrameTimers_FrameStart();

// A bar opened inside the frame (a frame is opened first when none is), closed by the matching pop.
void DebugOverlay_PushTimer(const char* name, uint32_t colour);
void DebugOverlay_PopTimer();

// The statistics of one ended frame of that many microseconds (present included); returns its whole rate.
int32_t DebugOverlay_RecordFrame(int64_t frameMicros);
// Frames presented so far; the TrueType glyph cache stamps its cells with it.
int32_t DebugOverlay_GetFrameNumber();
void FrameTimers_CountFrame();
// The last frame's rate (fps_real).
float DebugOverlay_GetLastRate();
// The slowest, fastest and running average whole rates, and how many frames have ended.
struct FrameRateFigures
{
    int32_t minimum, maximum, average, framesEnded;
};
FrameRateFigures FrameTimers_Figures();
// Back to the figures of a new run.
void FrameTimers_ResetFigures();
