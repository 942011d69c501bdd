// What the device layer calls of its neighbours: the batcher, device textures, texture slots and primitives
// beside it, surfaces, vertex buffers, readback, input, the window built-ins, the profiler and the debug
// overlay, by the names their modules give them. A module's own header replaces its block here when it lands.
#pragma once

#include "Host/D3D9/D3D9Types.h"

#include <cstdint>

#include "Files/Base/Profiler.h"
#include "Files/Graphics_API/Colour.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"

#include "Files/Graphics_API/VertexBuffer.h"

// Input and the window layer.
#include "Files/IO/Gamepad.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"

// Platform services, profiler and debug overlay.
void OS_RequestPauseEvent();
#include "Files/Debug/DebugOverlay.h"

// The owners of device textures made outside the texture pages: the built-in font and the particle shapes.
#include "Files/Font/Graphics_Text.h"
#include "Files/Particle/Particle_Main.h"
