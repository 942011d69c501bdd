// What the device layer calls of its neighbours: the batcher, device textures, texture slots and primitives
// beside it, surfaces, vertex buffers, readback, input, the window built-ins, the profiler and the debug
// overlay, by the names their modules give them. A module's own header replaces its block here when it lands.
#pragma once

#include "Host/D3D9/D3D9Types.h"

#include <cstdint>

#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"

// Colour helpers and readback.
uint32_t Colour_ToARGB(uint32_t colour, uint32_t alphaByte);
void Graphics_SetDeviceViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// A new engine-memory block of width x height 32-bit pixels read from the back buffer or the current
// target; width and height come back cut to what could be read. Null when nothing was read.
void* Graphics_ReadBackBuffer(int32_t limitWidth, int32_t limitHeight, int32_t x, int32_t y, int32_t* width,
                              int32_t* height);

// Surfaces and vertex buffers.
void Surface_FreeAll();
void VertexBuffer_FreeAll();

// Input and the window layer.
#include "Files/IO/Gamepad.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"

// Platform services, profiler and debug overlay.
void OS_RequestPauseEvent();
class Profiler
{
public:
    static void BeginMarker(int32_t kind, int32_t id);
    static void EndMarker();
};
void DebugOverlay_Init();
void DebugOverlay_BeginFrame();
void DebugOverlay_EndFrame();
void DebugOverlay_ReportFPS();
