// Surfaces: off-screen render-target images known to the game by id, the surface target stack, drawing
// surfaces and reading one back into a bitmap. The application surface is an ordinary surface whose id
// the screen draw keeps.
#pragma once

#include <cstdint>
#include <vector>

class TBitmap;

struct SurfaceEntry
{
    int32_t id;
    int32_t texture; // texture slot
    int32_t width;
    int32_t height;
};

// The id that names no surface.
constexpr int32_t SURFACE_NONE = -17899859;
// Sides outside 1..SURFACE_MAX_SIDE cannot be held by a device texture.
constexpr int32_t SURFACE_MAX_SIDE = 8192;

// The application surface's id (SURFACE_NONE when it does not exist) and its recorded size (0 until the
// game or the window sizes it).
extern int32_t g_ApplicationSurface;
extern int32_t g_ApplicationSurfaceWidth;
extern int32_t g_ApplicationSurfaceHeight;

// With id < 0 a new id is taken; with an existing id that entry is made again (resizing). -1 on failure.
int32_t Surface_Create(int32_t width, int32_t height, int32_t id);
bool Surface_Exists(int32_t id);
SurfaceEntry* Surface_Find(int32_t id);
int32_t Surface_GetWidth(int32_t id);
int32_t Surface_GetHeight(int32_t id);
int32_t Surface_GetTexture(int32_t id);
bool Surface_Free(int32_t id, bool force);
SurfaceEntry* Surface_FreeTexture(int32_t id);
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
void Surface_FreeAll();
// Shut-down of a game: every surface goes and the ids start again, so that the next game's first surface is 0;
// the application surface's size and a resize asked for it go too.
void Surface_Shutdown();
// The ids of every surface, in table order.
std::vector<int32_t> Surface_Ids();

bool Surface_SetTarget(int32_t index, int32_t id);
bool Surface_ResetTarget();
// Target id 0: -1 while drawing goes to the back buffer.
int32_t Surface_GetTarget();
// Records on the surface stack.
int32_t Surface_StackDepth();
// The device's target stack was emptied (end and start of a frame, device reset, release): the surface records
// go too, and the target ids become those saved by the first record, which the device now has again.
void Surface_UnwindStack();
// Around a device reset that keeps the surfaces (leaving full screen in the middle of a frame): remember the
// surface stack, then make the device draw into the same surfaces again with the same records to return by.
void Surface_HoldStack();
void Surface_ResumeStack();

void Surface_Draw(int32_t id, float x, float y);
void Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha);
void Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha);
bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha);
void Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha);
void Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool tileH, bool tileV, float left,
                       float top, float width, float height, uint32_t colour, float alpha);

// A new 32-bit bitmap of the rectangle, or null.
TBitmap* Surface_ToBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
