// What the device layer calls of its neighbours: the batcher, device textures, texture slots and primitives
// beside it, surfaces, vertex buffers, readback, input, the window built-ins, the profiler and the debug
// overlay, by the names their modules give them. A module's own header replaces its block here when it lands.
#pragma once

#include "Host/D3D9/D3D9Types.h"

#include <cstdint>

#include "Files/Debug/Profiler.h"
#include "Files/Graphics_API/Colour.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"

// Vertex buffers.
void VertexBuffer_FreeAll();

// Input: the window procedure writes the pending state.
void IO_OnKeyDown(int32_t code, int32_t repeat);
void IO_OnKeyUp(int32_t code);
void IO_OnChar(int32_t unit);
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
void IO_OnWheelUp(bool* handled);
void IO_OnWheelDown(bool* handled);
void IO_SetPendingMousePosition(int32_t x, int32_t y);
void Gamepad_Scan();

// Window built-ins.
void Window_SetFullscreen(bool on);
void Window_SetCaption(const char* text, bool force);
const char* Window_GetCaption();

// Platform services, profiler and debug overlay.
void OS_RequestPauseEvent();
void DebugOverlay_Init();
void DebugOverlay_BeginFrame();
void DebugOverlay_EndFrame();
void DebugOverlay_ReportFPS();
