// The debug overlay: timing bars of the frame's stages, the frame-rate line, the hidden menu band with its
// switches, and the frame-rate statistics reported at exit. Drawn with the built-in glyph sheet.
#pragma once

#include <cstdint>

constexpr int32_t DEBUG_OVERLAY_MENU = 0x1;
constexpr int32_t DEBUG_OVERLAY_BARS = 0x2;
constexpr int32_t DEBUG_OVERLAY_SWITCHES = 0x8;
constexpr int32_t DEBUG_OVERLAY_AUDIO = 0x10;
constexpr int32_t DEBUG_OVERLAY_AUDIO_SYNC = 0x20;

void DebugOverlay_Init();
void DebugOverlay_BeginFrame();
void DebugOverlay_EndFrame();
void DebugOverlay_PushTimer(const char* name, uint32_t colour);
void DebugOverlay_PopTimer();
void DebugOverlay_ReportFPS();
// Frames presented so far; the TrueType glyph cache stamps its cells with it.
int32_t DebugOverlay_GetFrameNumber();
// The last frame's rate (fps_real).
float DebugOverlay_GetLastRate();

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
