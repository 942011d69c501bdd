// The debug overlay: timing bars of the frame's stages, the frame-rate line, the hidden menu band with its
// switches, and the frame-rate statistics reported at exit. Drawn with the built-in glyph sheet.
#pragma once

#include "Files/Base/FrameTimers.h"

#include <cstdint>

constexpr int32_t DEBUG_OVERLAY_MENU = 0x1;
constexpr int32_t DEBUG_OVERLAY_BARS = 0x2;
constexpr int32_t DEBUG_OVERLAY_SWITCHES = 0x8;
constexpr int32_t DEBUG_OVERLAY_AUDIO = 0x10;
constexpr int32_t DEBUG_OVERLAY_AUDIO_SYNC = 0x20;

void DebugOverlay_Init();
// Frees the glyph sheet with the device it was made on; the next graphics start makes it again.
void DebugOverlay_Shutdown();
void DebugOverlay_BeginFrame();
void DebugOverlay_EndFrame();
void DebugOverlay_ReportFPS();
// Registers the device's calls of the overlay (start, scene begin and end, shut-down, the frame-rate report)
// as display services (Files/Base/FrameServices.h).
void DebugOverlay_RegisterDisplayServices();
// A left-button release at (x, y) in a click space of width x height: the hidden sequences and switches.
void DebugOverlay_HandleClick(int32_t x, int32_t y, int32_t width, int32_t height);
// Back to the statistics of a new run (the exit report and fps_real start again).
void DebugOverlay_ResetStatistics();
// Where a moment of the frame lies on a bar drawn across 'width' pixels.
float DebugOverlay_BarX(uint64_t time, uint64_t frameStart, int32_t width);

// Drawing helpers, also used by the audio debug views. Colours are device ARGB words.
int32_t DebugOverlay_Print(int32_t x, int32_t y, uint32_t shadow, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void DebugOverlay_PrintPlain(int32_t x, int32_t y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void DebugOverlay_PrintCentred(int32_t y, int32_t span, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int32_t DebugOverlay_TextWidth(const char* text, int32_t length);
void DebugOverlay_FillRect(float x, float y, float width, float height, uint32_t colour);
float DebugOverlay_GetLineHeight();
