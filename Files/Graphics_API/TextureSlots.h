// The texture table: textures named by small integer slots, and the textured-quad writers through which
// sprite frames, backgrounds, glyphs and surfaces reach the vertex batcher.
#pragma once

#include <cstdint>

class CBitmap32;
struct DeviceTexture;
struct TexturePageEntry;

struct TextureSlot
{
    DeviceTexture* texture;
    int16_t usedWidth;
    int16_t usedHeight;
    float texelWidth;  // 1 / the device texture's real width
    float texelHeight; // 1 / the device texture's real height
    uint8_t inUse;
    // Tells this texture from a later one made in the same slot.
    uint64_t serial;
};

int32_t Texture_Create(int32_t width, int32_t height, bool renderTarget);
int32_t Texture_AddDeviceTexture(DeviceTexture* texture, int32_t width, int32_t height);
int32_t Texture_CreateFromPixels(int32_t width, int32_t height, const void* data, int32_t size);
int32_t Texture_CreateFromImage(const void* data, int32_t size, int32_t flags);
// A slot holding a copy of the bitmap's pixels; -1 for an invalid bitmap or when no texture can be made.
int32_t Texture_CreateFromBitmap(const CBitmap32* bitmap);
// The loader's form (its texture hook): a TXTR image limited by the container bytes that follow it; the
// third argument is always 0 and bit 0 of the record's flags comes last.
int32_t Texture_CreateFromImage(const uint8_t* image, uint32_t limit, int32_t reserved, bool flagBit0);
int32_t Texture_CreateForFont(int32_t width, int32_t height, const uint8_t* glyphSheet);
void Texture_Free(int32_t index);
bool Texture_Exists(int32_t index);
// The serial of the texture in the slot; 0 when the slot holds none.
uint64_t Texture_GetSerial(int32_t index);
int32_t Texture_GetCount();
TextureSlot* Texture_GetSlot(int32_t index);
// The slot to draw from: none when its texture could not be made at all (an image that decodes as none, a size
// the device refuses) or the device refused it when it was made on demand, at its first draw, here. Such a slot
// holds no picture: drawn, it would be an untextured white rectangle.
TextureSlot* Texture_GetDrawableSlot(int32_t index);
DeviceTexture* Texture_GetDeviceTexture(int32_t index);
float Texture_GetUsedWidth(int32_t index);
float Texture_GetUsedHeight(int32_t index);
void Texture_Preload(int32_t index);
void Texture_SetPriority(int32_t index, int32_t priority);
void Texture_FlushAll();
void Texture_ClearTable();
void Texture_FreeAll();
void Texture_Shutdown();

// Texture values handed to the game name either a slot (its index, -1 for none) or a texture-page entry of
// the container. An entry is named by a handle: its index in the container's entry table tagged with this
// base, so that a handle can never be mistaken for a slot and nothing but a listed entry is ever reached.
constexpr int32_t TPAGE_HANDLE_BASE = 0x40000000;
int32_t TPage_GetHandle(const TexturePageEntry* entry);
TexturePageEntry* TPage_FromHandle(int64_t value);

// Engine colour (red in the low byte) and a real alpha to a device ARGB word.
uint32_t Colour_MakeARGBAlpha(uint32_t colour, float alpha);

// shader_enable_corner_id: the marked writers tag each corner's colour so that a shader can tell them apart.
void Texture_SetCornerId(bool on);
bool Texture_GetCornerId();

// Quad writers: false for an invalid index or entry (nothing can be drawn from it), else true, also for a
// part that clips to nothing and so queues nothing. Angles in radians.
bool Texture_AddQuad(DeviceTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                     float y4, float uLeft, float vTop, float uRight, float vBottom, uint32_t c1, uint32_t c2,
                     uint32_t c3, uint32_t c4);
bool Texture_Draw(int32_t index, float x, float y);
bool TPage_Draw(TexturePageEntry* entry, float x, float y);
bool TPage_DrawPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                   float y4, uint32_t colour, float alpha);
bool Texture_DrawExt(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                     float angle, uint32_t colour, float alpha);
bool TPage_DrawExt(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                   float angle, uint32_t colour, float alpha);
bool Texture_DrawPart(int32_t index, float left, float top, float width, float height, float x, float y, float xScale,
                      float yScale, float angle, uint32_t colour, float alpha);
bool TPage_DrawPart(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                    float xScale, float yScale, float angle, uint32_t colour, float alpha);
bool Texture_DrawGeneral(int32_t index, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha);
bool TPage_DrawGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                       float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                       float alpha);
bool Texture_DrawTiled(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                       bool tileHorizontally, bool tileVertically, float viewLeft, float viewTop, float viewWidth,
                       float viewHeight, uint32_t colour, float alpha);
// Narrows the area of Texture_DrawTiled to the tile positions whose tile of the slot can reach what the view
// shows (Graphics_ClipTiledArea); false when none can.
bool Texture_ClipTiledArea(int32_t index, float xOrigin, float yOrigin, float xScale, float yScale, float* viewLeft,
                           float* viewTop, float* viewWidth, float* viewHeight);
// Tiles over the current view bounds.
bool TPage_DrawTiled(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                     float yScale, bool tileHorizontally, bool tileVertically, uint32_t colour, float alpha);
