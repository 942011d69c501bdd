// The texture table and the textured-quad writers.
#include "Files/Graphics_API/TextureSlots.h"

#include "Files/Graphics/Graphics_Bitmap32.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Textures.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
TextureSlot** g_Slots = nullptr;
int32_t g_SlotCount = 0;
bool g_CornerId = false;

constexpr uint32_t kCornerBits = 0x00010001u;
// Top-left, top-right, bottom-right, bottom-left: red's low bit and blue's low bit.
constexpr uint32_t kCornerMarks[4] = {0x00000000u, 0x00000001u, 0x00010000u, 0x00010001u};

uint32_t Mark(uint32_t colour, int corner)
{
    return g_CornerId ? (colour & ~kCornerBits) | kCornerMarks[corner] : colour;
}

uint32_t SwapRedBlue(uint32_t colour)
{
    return (colour & 0xFF00FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu);
}

uint32_t AlphaByteRounded(float alpha)
{
    // An alpha that is no number (an instance's image_alpha of 0 / 0) is none.
    const float a = std::nearbyint(alpha * 255.0f);
    return !(a > 0.0f) ? 0u : (a >= 255.0f ? 255u : static_cast<uint32_t>(a));
}

uint32_t AlphaByteTruncated(float alpha)
{
    const float a = alpha * 255.0f;
    return !(a > 0.0f) ? 0u : (a >= 255.0f ? 255u : static_cast<uint32_t>(a));
}

TextureSlot* ValidSlot(int32_t index)
{
    if (index < 0 || index >= g_SlotCount) return nullptr;
    ZV_ASSERT(g_Slots[index] != nullptr, "every slot below the count holds its record from the moment it is added");
    return g_Slots[index]->inUse != 0 ? g_Slots[index] : nullptr;
}

// The slot an entry draws from; zero drawn sizes become 1 in the entry itself, as drawing expects.
TextureSlot* EntrySlot(TexturePageEntry* entry)
{
    if (entry == nullptr) return nullptr;
    TextureSlot* slot = Texture_GetDrawableSlot(TexturePage_Slot(entry));
    if (slot == nullptr) return nullptr;
    if (entry->drawnW == 0) entry->drawnW = 1;
    if (entry->drawnH == 0) entry->drawnH = 1;
    return slot;
}

// The lowest slot that may be free: every slot below it is in use. A strip of thousands of frames takes its
// slots one after another, so each search starts where the last one ended.
int32_t s_FirstFree = 0;
// The records the slot table has room for; it doubles when full.
int32_t s_SlotCapacity = 0;
// The serial of the texture made last, in any slot.
uint64_t s_LastSerial = 0;

int32_t AllocSlot()
{
    for (int32_t i = s_FirstFree; i < g_SlotCount; ++i)
    {
        ZV_ASSERT(g_Slots[i] != nullptr, "every slot below the count holds its record from the moment it is added");
        if (g_Slots[i]->inUse == 0)
        {
            s_FirstFree = i + 1;
            return i;
        }
    }
    if (g_SlotCount == s_SlotCapacity)
    {
        s_SlotCapacity = s_SlotCapacity == 0 ? 64 : 2 * s_SlotCapacity;
        MemoryManager::SetLength(&g_Slots, sizeof(TextureSlot*) * static_cast<size_t>(s_SlotCapacity), __FILE__,
                                 __LINE__);
    }
    g_Slots[g_SlotCount] =
        static_cast<TextureSlot*>(MemoryManager::Alloc(sizeof(TextureSlot), __FILE__, __LINE__, true));
    s_FirstFree = g_SlotCount + 1;
    return g_SlotCount++;
}

int32_t NewSlot(DeviceTexture* texture, int32_t usedWidth, int32_t usedHeight, float texelWidth, float texelHeight)
{
    const int32_t index = AllocSlot();
    TextureSlot* slot = g_Slots[index];
    slot->texture = texture;
    // The used size is held in 16 bits: a larger one asked of a texture that could not be made stays the
    // largest, never wrapping round to a negative size.
    slot->usedWidth = static_cast<int16_t>(std::clamp(usedWidth, 0, int32_t{INT16_MAX}));
    slot->usedHeight = static_cast<int16_t>(std::clamp(usedHeight, 0, int32_t{INT16_MAX}));
    slot->texelWidth = texelWidth;
    slot->texelHeight = texelHeight;
    slot->inUse = 1;
    slot->serial = ++s_LastSerial;
    return index;
}

float Reciprocal(int32_t size)
{
    return size > 0 ? 1.0f / static_cast<float>(size) : 1.0f;
}

struct Corners
{
    float x[4];
    float y[4];
};

// The rectangle (left, top)-(right, bottom) relative to (x, y), turned by angle when it is not negligible.
Corners MakeCorners(float x, float y, float left, float top, float right, float bottom, float angle, float threshold)
{
    Corners c;
    const float px[4] = {left, right, right, left};
    const float py[4] = {top, top, bottom, bottom};
    if (std::fabs(angle) < threshold)
    {
        for (int i = 0; i < 4; ++i)
        {
            c.x[i] = x + px[i];
            c.y[i] = y + py[i];
        }
        return c;
    }
    const float s = std::sin(angle), co = std::cos(angle);
    for (int i = 0; i < 4; ++i)
    {
        c.x[i] = x + px[i] * co + py[i] * s;
        c.y[i] = y - px[i] * s + py[i] * co;
    }
    return c;
}

void Put(VertexPosColourUV* v, float x, float y, float z, uint32_t colour, float u, float tv)
{
    v->x = x;
    v->y = y;
    v->z = z;
    v->colour = colour;
    v->u = u;
    v->v = tv;
}

// Six vertices of one quad in the given corner order (indices into top-left, top-right, bottom-right,
// bottom-left).
bool WriteQuad(DeviceTexture* texture, const Corners& c, float u0, float v0, float u1, float v1,
               const uint32_t colours[4], const int order[6])
{
    auto* v =
        static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, texture, BATCH_FORMAT_POS_COLOUR_UV, 6));
    if (v == nullptr) return false;
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    const float z = Graphics_GetDepth();
    for (int i = 0; i < 6; ++i)
    {
        const int k = order[i];
        Put(v + i, c.x[k], c.y[k], z, colours[k], us[k], vs[k]);
    }
    return true;
}

constexpr int kOrderStandard[6] = {0, 1, 2, 2, 3, 0};
constexpr int kOrderPart[6] = {0, 1, 3, 1, 2, 3};
constexpr int kOrderTiled[6] = {3, 0, 1, 1, 2, 3};

void MarkedColours(uint32_t colour, uint32_t out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = Mark(colour, i);
}

// The part (left, top, width, height) of an entry, given in frame coordinates, clipped to its drawn
// rectangle; the drawing point moves with what is cut off at the left and top.
struct EntryPart
{
    float leftEdge, topEdge, width, height, x, y;
};

bool ClipEntryPart(const TexturePageEntry* e, float left, float top, float width, float height, float x, float y,
                   float xScale, float yScale, float angle, EntryPart* part)
{
    // A part placed at no number lies nowhere in the frame; kept, its texture coordinates would be no numbers
    // either and sample anything on the page, another image's pixels among them.
    if (std::isnan(left) || std::isnan(top)) return false;
    // The point moves along the part's own turned and scaled axes, as MakeCorners places the corners, and by
    // no less than the cut: a trimmed frame draws its pixels where the whole frame has them.
    const float s = std::sin(angle), c = std::cos(angle);
    if (e->offsetX > left)
    {
        const float d = e->offsetX - left;
        width -= d;
        part->leftEdge = 0;
        x += d * xScale * c;
        y -= d * xScale * s;
    }
    else
    {
        part->leftEdge = left - e->offsetX;
    }
    if (e->offsetY > top)
    {
        const float d = e->offsetY - top;
        height -= d;
        part->topEdge = 0;
        x += d * yScale * s;
        y += d * yScale * c;
    }
    else
    {
        part->topEdge = top - e->offsetY;
    }
    // Never past the entry's own rectangle: beyond it the texture page holds other images.
    if (width > e->drawnW - part->leftEdge) width = e->drawnW - part->leftEdge;
    if (height > e->drawnH - part->topEdge) height = e->drawnH - part->topEdge;
    part->width = width;
    part->height = height;
    part->x = x;
    part->y = y;
    return width > 0 && height > 0;
}

void EntryPartUV(const TexturePageEntry* e, const TextureSlot* slot, const EntryPart& p, float* u0, float* v0,
                 float* u1, float* v1)
{
    const float rx = static_cast<float>(e->sourceW) / e->drawnW;
    const float ry = static_cast<float>(e->sourceH) / e->drawnH;
    *u0 = (e->x + rx * p.leftEdge) * slot->texelWidth;
    *u1 = *u0 + rx * p.width * slot->texelWidth;
    *v0 = (e->y + ry * p.topEdge) * slot->texelHeight;
    *v1 = *v0 + ry * p.height * slot->texelHeight;
}
} // namespace

uint32_t Colour_MakeARGBAlpha(uint32_t colour, float alpha)
{
    return AlphaByteTruncated(alpha) << 24 | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
}

void Texture_SetCornerId(bool on)
{
    g_CornerId = on;
}
bool Texture_GetCornerId()
{
    return g_CornerId;
}

int32_t Texture_Create(int32_t width, int32_t height, bool renderTarget)
{
    DeviceTexture* texture =
        DeviceTexture_Create(width, height, renderTarget ? DEVTEX_CREATE_RENDER_TARGET : 0, DEVTEX_KIND_A8R8G8B8);
    if (texture == nullptr) return NewSlot(nullptr, width, height, 1.0f, 1.0f);
    // A texture capped below the size asked for uses all of itself, as one made from pixels does.
    return NewSlot(texture, std::min(width, texture->Width()), std::min(height, texture->Height()),
                   Reciprocal(texture->Width()), Reciprocal(texture->Height()));
}

int32_t Texture_AddDeviceTexture(DeviceTexture* texture, int32_t width, int32_t height)
{
    return NewSlot(texture, width, height, Reciprocal(width), Reciprocal(height));
}

int32_t Texture_CreateFromPixels(int32_t width, int32_t height, const void* data, int32_t size)
{
    DeviceTextureInfo info{};
    DeviceTexture* texture;
    if (width > 0 && height > 0 && int64_t{width} * height * 4 == size)
        texture = DeviceTexture_CreateFromPixels(static_cast<const uint32_t*>(data), width, height, &info);
    else
        texture = DeviceTexture_CreateFromImage(data, size, &info, DEVTEX_KIND_FROM_FILE);
    if (texture == nullptr) return NewSlot(nullptr, width, height, 1.0f, 1.0f);
    // A texture capped below the image shows the part of it that fits, as a bitmap's does.
    return NewSlot(texture, std::min(width, info.width), std::min(height, info.height), Reciprocal(info.width),
                   Reciprocal(info.height));
}

int32_t Texture_CreateFromBitmap(const CBitmap32* bitmap)
{
    if (bitmap == nullptr || !bitmap->IsValid()) return -1;
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    DeviceTextureInfo info{};
    DeviceTexture* texture = DeviceTexture_CreateFromPixels(bitmap->Pixels(), w, h, &info);
    if (texture == nullptr) return -1;
    // A capped texture shows the part of the image that fits.
    return NewSlot(texture, std::min(w, texture->Width()), std::min(h, texture->Height()), Reciprocal(info.width),
                   Reciprocal(info.height));
}

int32_t Texture_CreateFromImage(const void* data, int32_t size, int32_t flags)
{
    DeviceTextureInfo info{};
    DeviceTexture* texture = DeviceTexture_CreateFromImage(data, size, &info, DEVTEX_KIND_FROM_FILE);
    if (texture == nullptr) return NewSlot(nullptr, 0, 0, 1.0f, 1.0f);
    return NewSlot(texture, info.width, info.height, Reciprocal(info.width), Reciprocal(info.height));
}

int32_t Texture_CreateFromImage(const uint8_t* image, uint32_t limit, int32_t reserved, bool flagBit0)
{
    const int32_t size = limit > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(limit);
    return Texture_CreateFromImage(static_cast<const void*>(image), size, flagBit0 ? 1 : 0);
}

int32_t Texture_CreateForFont(int32_t width, int32_t height, const uint8_t* glyphSheet)
{
    if (width <= 0 || height <= 0 || glyphSheet == nullptr) return -1;
    const size_t count = static_cast<size_t>(width) * height;
    auto* pixels = static_cast<uint32_t*>(MemoryManager::Alloc(count * 4, __FILE__, __LINE__, false));
    for (size_t i = 0; i < count; ++i)
        pixels[i] = uint32_t{glyphSheet[i]} << 24 | 0x00FFFFFFu;
    int32_t index = Texture_Create(width, height, false);
    if (!DeviceTexture_WritePixels(Texture_GetDeviceTexture(index), 0, width, height, pixels))
    {
        Texture_Free(index);
        index = -1;
    }
    MemoryManager::Free(pixels);
    return index;
}

void Texture_Free(int32_t index)
{
    TextureSlot* slot = ValidSlot(index);
    if (slot == nullptr) return;
    DeviceTexture_Free(slot->texture);
    slot->texture = nullptr;
    slot->inUse = 0;
    s_FirstFree = std::min(s_FirstFree, index);
}

bool Texture_Exists(int32_t index)
{
    return ValidSlot(index) != nullptr;
}

uint64_t Texture_GetSerial(int32_t index)
{
    const TextureSlot* slot = ValidSlot(index);
    return slot != nullptr ? slot->serial : 0;
}
int32_t Texture_GetCount()
{
    return g_SlotCount;
}
TextureSlot* Texture_GetSlot(int32_t index)
{
    return ValidSlot(index);
}

TextureSlot* Texture_GetDrawableSlot(int32_t index)
{
    TextureSlot* slot = ValidSlot(index);
    return slot != nullptr && DeviceTexture_Drawable(slot->texture) ? slot : nullptr;
}

DeviceTexture* Texture_GetDeviceTexture(int32_t index)
{
    const TextureSlot* slot = ValidSlot(index);
    return slot != nullptr ? slot->texture : nullptr;
}

float Texture_GetUsedWidth(int32_t index)
{
    const TextureSlot* slot = ValidSlot(index);
    return slot != nullptr ? slot->usedWidth * slot->texelWidth : 1.0f;
}

float Texture_GetUsedHeight(int32_t index)
{
    const TextureSlot* slot = ValidSlot(index);
    return slot != nullptr ? slot->usedHeight * slot->texelHeight : 1.0f;
}

// The device keeps every texture resident: preloading means making a texture that waits for first use.
void Texture_Preload(int32_t index)
{
    if (const TextureSlot* slot = ValidSlot(index); slot != nullptr) DeviceTexture_EnsureCreated(slot->texture);
}

// Residency priorities only steer a managed pool's eviction, which this device never does.
void Texture_SetPriority(int32_t index, int32_t priority) {}

void Texture_FlushAll()
{
    DeviceTexture_EvictAll();
}

void Texture_ClearTable()
{
    for (int32_t i = 0; i < g_SlotCount; ++i)
        MemoryManager::Free(g_Slots[i]);
    MemoryManager::Free(g_Slots);
    g_Slots = nullptr;
    g_SlotCount = 0;
    s_SlotCapacity = 0;
    s_FirstFree = 0;
}

void Texture_FreeAll()
{
    // Surfaces name slots by index: none may outlive the table.
    Surface_FreeAll();
    for (int32_t i = 0; i < g_SlotCount; ++i)
    {
        ZV_ASSERT(g_Slots[i] != nullptr, "every slot below the count holds its record from the moment it is added");
        if (g_Slots[i]->inUse != 0) DeviceTexture_Free(g_Slots[i]->texture);
    }
    Texture_ClearTable();
}

void Texture_Shutdown()
{
    Texture_FreeAll();
}

int32_t TPage_GetHandle(const TexturePageEntry* entry)
{
    const int32_t count = TexturePages_Count();
    if (entry == nullptr || count <= 0) return -1;
    // Entries normally lie back to back: try the index their distance gives before searching.
    const TexturePageEntry* first = TexturePages_Get(0);
    const intptr_t distance = reinterpret_cast<intptr_t>(entry) - reinterpret_cast<intptr_t>(first);
    if (distance >= 0 && distance % static_cast<intptr_t>(sizeof(TexturePageEntry)) == 0)
    {
        const intptr_t index = distance / static_cast<intptr_t>(sizeof(TexturePageEntry));
        if (index < count && TexturePages_Get(static_cast<int32_t>(index)) == entry)
            return TPAGE_HANDLE_BASE + static_cast<int32_t>(index);
    }
    for (int32_t i = 0; i < count; ++i)
        if (TexturePages_Get(i) == entry) return TPAGE_HANDLE_BASE + i;
    return -1;
}

TexturePageEntry* TPage_FromHandle(int64_t value)
{
    if (value < TPAGE_HANDLE_BASE || value - TPAGE_HANDLE_BASE >= TexturePages_Count()) return nullptr;
    return TexturePages_Get(static_cast<int32_t>(value - TPAGE_HANDLE_BASE));
}

bool Texture_AddQuad(DeviceTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                     float y4, float uLeft, float vTop, float uRight, float vBottom, uint32_t c1, uint32_t c2,
                     uint32_t c3, uint32_t c4)
{
    const Corners c{{x1, x2, x3, x4}, {y1, y2, y3, y4}};
    const uint32_t colours[4] = {c1, c2, c3, c4};
    return WriteQuad(texture, c, uLeft, vTop, uRight, vBottom, colours, kOrderStandard);
}

bool Texture_Draw(int32_t index, float x, float y)
{
    const TextureSlot* slot = Texture_GetDrawableSlot(index);
    if (slot == nullptr) return false;
    uint32_t colours[4];
    MarkedColours(Draw_GetAlphaByte() << 24 | 0x00FFFFFFu, colours);
    const Corners c = MakeCorners(x, y, 0, 0, slot->usedWidth, slot->usedHeight, 0, 1);
    return WriteQuad(slot->texture, c, 0, 0, slot->usedWidth * slot->texelWidth, slot->usedHeight * slot->texelHeight,
                     colours, kOrderStandard);
}

bool TPage_Draw(TexturePageEntry* entry, float x, float y)
{
    const TextureSlot* slot = EntrySlot(entry);
    if (slot == nullptr) return false;
    uint32_t colours[4];
    MarkedColours(Draw_GetAlphaByte() << 24 | 0x00FFFFFFu, colours);
    const float left = x + entry->offsetX, top = y + entry->offsetY;
    const Corners c = MakeCorners(left, top, 0, 0, entry->drawnW, entry->drawnH, 0, 1);
    return WriteQuad(slot->texture, c, entry->x * slot->texelWidth, entry->y * slot->texelHeight,
                     (entry->x + entry->sourceW) * slot->texelWidth, (entry->y + entry->sourceH) * slot->texelHeight,
                     colours, kOrderStandard);
}

bool TPage_DrawPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                   float y4, uint32_t colour, float alpha)
{
    const TextureSlot* slot = EntrySlot(entry);
    if (slot == nullptr) return false;
    uint32_t colours[4];
    MarkedColours(Colour_MakeARGBAlpha(colour, alpha), colours);
    Corners c{{x1, x2, x3, x4}, {y1, y2, y3, y4}};
    // The four points are the whole frame's corners: a trimmed entry's part sits inside them at its place.
    if (entry->frameW > 0 && entry->frameH > 0 &&
        (entry->offsetX != 0 || entry->offsetY != 0 || entry->drawnW != entry->frameW ||
         entry->drawnH != entry->frameH))
    {
        const float u0 = float(entry->offsetX) / entry->frameW, u1 = float(entry->offsetX + entry->drawnW) / entry->frameW;
        const float v0 = float(entry->offsetY) / entry->frameH, v1 = float(entry->offsetY + entry->drawnH) / entry->frameH;
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
        for (int i = 0; i < 4; ++i)
        {
            const float u = us[i], v = vs[i];
            c.x[i] = (1 - v) * ((1 - u) * x1 + u * x2) + v * ((1 - u) * x4 + u * x3);
            c.y[i] = (1 - v) * ((1 - u) * y1 + u * y2) + v * ((1 - u) * y4 + u * y3);
        }
    }
    return WriteQuad(slot->texture, c, entry->x * slot->texelWidth, entry->y * slot->texelHeight,
                     (entry->x + entry->sourceW) * slot->texelWidth, (entry->y + entry->sourceH) * slot->texelHeight,
                     colours, kOrderStandard);
}

bool Texture_DrawExt(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                     float angle, uint32_t colour, float alpha)
{
    TextureSlot* slot = Texture_GetDrawableSlot(index);
    if (slot == nullptr) return false;
    if (slot->usedWidth == 0 || slot->usedHeight == 0)
    {
        slot->usedWidth = 8;
        slot->usedHeight = 8;
        slot->texelWidth = 1.0f / 8;
        slot->texelHeight = 1.0f / 8;
    }
    const float left = -xOrigin * xScale, top = -yOrigin * yScale;
    const Corners c =
        MakeCorners(x, y, left, top, left + slot->usedWidth * xScale, top + slot->usedHeight * yScale, angle, 0.001f);
    const uint32_t argb = Colour_MakeARGBAlpha(colour, alpha);
    const uint32_t colours[4] = {argb, argb, argb, argb};
    return WriteQuad(slot->texture, c, 0, 0, slot->usedWidth * slot->texelWidth, slot->usedHeight * slot->texelHeight,
                     colours, kOrderStandard);
}

bool TPage_DrawExt(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                   float angle, uint32_t colour, float alpha)
{
    const TextureSlot* slot = EntrySlot(entry);
    if (slot == nullptr) return false;
    const float left = (entry->offsetX - xOrigin) * xScale, top = (entry->offsetY - yOrigin) * yScale;
    const Corners c =
        MakeCorners(x, y, left, top, left + entry->drawnW * xScale, top + entry->drawnH * yScale, angle, 0.001f);
    uint32_t colours[4];
    MarkedColours(Colour_MakeARGBAlpha(colour, alpha), colours);
    return WriteQuad(slot->texture, c, entry->x * slot->texelWidth, entry->y * slot->texelHeight,
                     (entry->x + entry->sourceW) * slot->texelWidth, (entry->y + entry->sourceH) * slot->texelHeight,
                     colours, kOrderStandard);
}

bool Texture_DrawPart(int32_t index, float left, float top, float width, float height, float x, float y, float xScale,
                      float yScale, float angle, uint32_t colour, float alpha)
{
    const TextureSlot* slot = Texture_GetDrawableSlot(index);
    if (slot == nullptr) return false;
    const Corners c = MakeCorners(x, y, 0, 0, width * xScale, height * yScale, angle, 0.001f);
    const uint32_t argb = Colour_MakeARGBAlpha(colour, alpha);
    const uint32_t colours[4] = {argb, argb, argb, argb};
    return WriteQuad(slot->texture, c, left * slot->texelWidth, top * slot->texelHeight,
                     (left + width) * slot->texelWidth, (top + height) * slot->texelHeight, colours, kOrderStandard);
}

bool TPage_DrawPart(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                    float xScale, float yScale, float angle, uint32_t colour, float alpha)
{
    const TextureSlot* slot = EntrySlot(entry);
    if (slot == nullptr) return false;
    EntryPart part;
    // A part with nothing left of it after clipping is drawn by drawing nothing: it is no failure.
    if (!ClipEntryPart(entry, left, top, width, height, x, y, xScale, yScale, angle, &part)) return true;
    float u0, v0, u1, v1;
    EntryPartUV(entry, slot, part, &u0, &v0, &u1, &v1);
    const Corners c = MakeCorners(part.x, part.y, 0, 0, part.width * xScale, part.height * yScale, angle, 0.001f);
    uint32_t colours[4];
    MarkedColours(Colour_MakeARGBAlpha(colour, alpha), colours);
    return WriteQuad(slot->texture, c, u0, v0, u1, v1, colours, kOrderPart);
}

bool Texture_DrawGeneral(int32_t index, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha)
{
    const TextureSlot* slot = Texture_GetDrawableSlot(index);
    if (slot == nullptr) return false;
    const Corners c = MakeCorners(x, y, 0, 0, width * xScale, height * yScale, angle, 0.01f);
    const uint32_t a = AlphaByteTruncated(alpha) << 24;
    const uint32_t colours[4] = {a | (SwapRedBlue(c1) & 0xFFFFFFu), a | (SwapRedBlue(c2) & 0xFFFFFFu),
                                 a | (SwapRedBlue(c3) & 0xFFFFFFu), a | (SwapRedBlue(c4) & 0xFFFFFFu)};
    return WriteQuad(slot->texture, c, left * slot->texelWidth, top * slot->texelHeight,
                     (left + width) * slot->texelWidth, (top + height) * slot->texelHeight, colours, kOrderStandard);
}

bool TPage_DrawGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                       float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                       float alpha)
{
    const TextureSlot* slot = EntrySlot(entry);
    if (slot == nullptr) return false;
    EntryPart part;
    // A part with nothing left of it after clipping is drawn by drawing nothing: it is no failure.
    if (!ClipEntryPart(entry, left, top, width, height, x, y, xScale, yScale, angle, &part)) return true;
    float u0, v0, u1, v1;
    EntryPartUV(entry, slot, part, &u0, &v0, &u1, &v1);
    const Corners c = MakeCorners(part.x, part.y, 0, 0, part.width * xScale, part.height * yScale, angle, 0.01f);
    const uint32_t a = AlphaByteRounded(alpha) << 24;
    const uint32_t in[4] = {c1, c2, c3, c4};
    uint32_t colours[4];
    for (int i = 0; i < 4; ++i)
        colours[i] = Mark(a | (SwapRedBlue(in[i]) & 0xFFFFFFu), i);
    return Texture_AddQuad(slot->texture, c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], c.x[3], c.y[3], u0, v0, u1,
                           v1, colours[0], colours[1], colours[2], colours[3]);
}

bool Texture_DrawTiled(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                       bool tileHorizontally, bool tileVertically, float viewLeft, float viewTop, float viewWidth,
                       float viewHeight, uint32_t colour, float alpha)
{
    const TextureSlot* slot = Texture_GetDrawableSlot(index);
    if (slot == nullptr) return false;
    // Scales come from the game: a tile size beyond the 32-bit range (or not a number) draws nothing.
    const double scaledW = std::trunc(double(slot->usedWidth) * xScale);
    const double scaledH = std::trunc(double(slot->usedHeight) * yScale);
    if (!(scaledW > 0.0 && scaledW <= INT32_MAX && scaledH > 0.0 && scaledH <= INT32_MAX)) return false;
    const int32_t tileW = int32_t(scaledW), tileH = int32_t(scaledH);
    if (tileW <= 0 || tileH <= 0) return false;
    const uint32_t argb = AlphaByteRounded(alpha) << 24 | (SwapRedBlue(colour) & 0xFFFFFFu);
    const float left = -xOrigin * xScale, right = slot->usedWidth * xScale + left;
    const float top = -yOrigin * yScale, bottom = slot->usedHeight * yScale + top;
    const float u1 = slot->usedWidth * slot->texelWidth, v1 = slot->usedHeight * slot->texelHeight;

    // An untiled position beyond the 32-bit range is held at its limits; the first tile is stepped up to the
    // view's start in one move, in 64 bits, rather than a tile at a time.
    auto firstTile = [](float position, int32_t size, bool tile, float viewStart) -> int64_t
    {
        const double nearest = std::nearbyint(double(position));
        if (!tile) return Real_ClampInt32(nearest);
        // The remainder with the dividend's sign, taken from the real so that any position keeps its phase.
        int64_t j = std::isfinite(nearest) ? int64_t(std::fmod(nearest, double(size))) : 0;
        if (j > 0) j -= size;
        if (double(viewStart) > double(j + size))
        {
            const double steps = std::ceil((double(viewStart) - double(j + size)) / size);
            j += int64_t(std::min(steps, 4294967296.0)) * size;
        }
        return j;
    };
    const int64_t firstColumn = firstTile(x, tileW, tileHorizontally, viewLeft);
    const int64_t firstRow = firstTile(y, tileH, tileVertically, viewTop);
    const auto count = [](int64_t first, int32_t size, bool tile, float viewStart, float viewLength)
    { return tile ? std::max(1.0, std::ceil((double(viewStart) + double(viewLength) - double(first)) / size)) : 1.0; };
    if (!Graphics_TilingAffordable(count(firstColumn, tileW, tileHorizontally, viewLeft, viewWidth) *
                                       count(firstRow, tileH, tileVertically, viewTop, viewHeight),
                                   viewWidth, viewHeight))
        return false;
    const float z = Graphics_GetDepth();
    bool drawn = false;
    for (int64_t col = firstColumn; tileHorizontally ? col < viewLeft + viewWidth : col == firstColumn; col += tileW)
    {
        for (int64_t row = firstRow; tileVertically ? row < viewTop + viewHeight : row == firstRow; row += tileH)
        {
            auto* v = static_cast<VertexPosColourUV*>(
                AllocBatchVertices(PRIM_TRIANGLEFAN, slot->texture, BATCH_FORMAT_POS_COLOUR_UV, 4));
            if (v == nullptr) return drawn;
            const float cx = static_cast<float>(col), cy = static_cast<float>(row);
            Put(v + 0, cx + left, cy + top, z, argb, 0, 0);
            Put(v + 1, cx + right, cy + top, z, argb, u1, 0);
            Put(v + 2, cx + right, cy + bottom, z, argb, u1, v1);
            Put(v + 3, cx + left, cy + bottom, z, argb, 0, v1);
            drawn = true;
        }
    }
    return drawn;
}

bool Texture_ClipTiledArea(int32_t index, float xOrigin, float yOrigin, float xScale, float yScale, float* viewLeft,
                           float* viewTop, float* viewWidth, float* viewHeight)
{
    const TextureSlot* slot = ValidSlot(index);
    if (slot == nullptr) return true;
    // A tile spans the slot's used size from its position less the origin, as Texture_DrawTiled places it.
    const double left = -double(xOrigin) * xScale, top = -double(yOrigin) * yScale;
    return Graphics_ClipTiledArea(left, top, double(slot->usedWidth) * xScale + left,
                                  double(slot->usedHeight) * yScale + top, viewLeft, viewTop, viewWidth, viewHeight);
}

bool TPage_DrawTiled(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                     float yScale, bool tileHorizontally, bool tileVertically, uint32_t colour, float alpha)
{
    if (xScale < 0.0001f || yScale < 0.0001f) return false;
    const TextureSlot* slot = EntrySlot(entry);
    if (slot == nullptr) return false;
    if (!tileHorizontally && !tileVertically)
        return TPage_DrawExt(entry, xOrigin, yOrigin, x, y, xScale, yScale, 0, colour, alpha);

    const float w = entry->frameW * xScale, h = entry->frameH * yScale;
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) return false;
    // The origin places the tiles as it places the single frame drawn without tiling: the tile's origin point
    // falls on (x, y), along a tiled direction and along one that is not.
    x -= xOrigin * xScale;
    y -= yOrigin * yScale;
    int32_t boundsLeft, boundsTop, boundsRight, boundsBottom;
    Graphics_GetViewBounds(&boundsLeft, &boundsTop, &boundsRight, &boundsBottom);
    float coveredW = w, coveredH = h;
    if (tileHorizontally)
    {
        const float l = static_cast<float>(boundsLeft), r = static_cast<float>(boundsRight);
        x = l + std::fmod(x - l, w) - w;
        coveredW = (((r - l) + (w - 1)) / w + 2) * w;
    }
    if (tileVertically)
    {
        const float t = static_cast<float>(boundsTop), b = static_cast<float>(boundsBottom);
        y = t + std::fmod(y - t, h) - h;
        coveredH = (((b - t) + (h - 1)) / h + 2) * h;
    }
    // The counts come from the covered lengths as they are: whole tiles times a fractional pitch, divided by
    // it again, can fall just below the whole number and lose the tile at the view's far edge.
    // A pitch near the largest float covers a length past it: no count of such tiles is a number.
    const float columnCount = coveredW / w, rowCount = coveredH / h;
    if (!(columnCount >= 1 && columnCount < 9.2e18f && rowCount >= 1 && rowCount < 9.2e18f)) return false;
    const int64_t columns = static_cast<int64_t>(columnCount);
    const int64_t rows = static_cast<int64_t>(rowCount);
    // A count of tiles that no 64-bit integer holds is never drawn to its end.
    if (columns > INT64_MAX / rows) return false;
    // Tiles far smaller than the pixels they cover (a scale near 0, a view far larger than its port) would cost
    // more quads than the view has pixels, for minutes of a frame: nothing is drawn, as for a tiled sprite.
    if (!Graphics_TilingAffordable(double(columns) * double(rows), double(boundsRight) - double(boundsLeft),
                                   double(boundsBottom) - double(boundsTop)))
        return false;

    const float u0 = entry->x * slot->texelWidth, v0 = entry->y * slot->texelHeight;
    const float u1 = (entry->x + entry->sourceW) * slot->texelWidth,
                v1 = (entry->y + entry->sourceH) * slot->texelHeight;
    uint32_t colours[4];
    MarkedColours(Colour_MakeARGBAlpha(colour, alpha), colours);
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    const float quadW = entry->drawnW * xScale, quadH = entry->drawnH * yScale;
    const float z = Graphics_GetDepth();

    // Whole rows per reservation while a row fits in one batch; a row wider than that is split.
    const int64_t maxQuads = Batch_GetMaxVertices() / 6;
    const int64_t total = columns * rows;
    const int64_t perBatch =
        total <= maxQuads ? total : (columns <= maxQuads ? (maxQuads / columns) * columns : maxQuads);
    for (int64_t done = 0; done < total;)
    {
        const int64_t quads = total - done < perBatch ? total - done : perBatch;
        auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(
            PRIM_TRIANGLELIST, slot->texture, BATCH_FORMAT_POS_COLOUR_UV, static_cast<int32_t>(quads * 6)));
        if (v == nullptr) return done > 0;
        for (int64_t q = 0; q < quads; ++q, ++done)
        {
            const int64_t r = done / columns, c = done % columns;
            const float left = x + entry->offsetX * xScale + static_cast<float>(c) * w;
            const float top = y + entry->offsetY * yScale + static_cast<float>(r) * h;
            const float px[4] = {left, left + quadW, left + quadW, left};
            const float py[4] = {top, top, top + quadH, top + quadH};
            for (int i = 0; i < 6; ++i)
            {
                const int k = kOrderTiled[i];
                Put(v++, px[k], py[k], z, colours[k], us[k], vs[k]);
            }
        }
    }
    return true;
}
