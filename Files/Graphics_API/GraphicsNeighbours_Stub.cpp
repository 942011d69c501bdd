// Least stand-ins for the neighbours of the device layer that have not landed (surfaces, vertex buffers,
// readback, input, window built-ins, gamepads, profiler, debug overlay); owners delete theirs.
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsNeighbours.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <string>

void VertexBuffer_FreeAll() {}
