// The surface table and the surface target stack.
#include "Files/Graphics_API/Surface.h"

#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics/TBitmap.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/FrameStats.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"

#include <cstring>

int32_t g_ApplicationSurface = SURFACE_NONE;
int32_t g_ApplicationSurfaceWidth = 0;
int32_t g_ApplicationSurfaceHeight = 0;

namespace
{
constexpr int32_t kStackRecords = 36;

struct StackRecord
{
    int32_t viewport[4];
    float view[5];
    bool cullingOff;
    int32_t targets[4];
};

HashMap<SurfaceEntry>& Table()
{
    static HashMap<SurfaceEntry> table(128);
    return table;
}

int32_t s_NextId = 0;
int32_t s_Targets[4] = {-1, -1, -1, -1};
StackRecord s_Stack[kStackRecords];
int32_t s_StackCount = 0;

void RemoveEntry(int32_t id)
{
    Table().Delete(id, HASH_FREE_VALUE);
}

DeviceTexture* TextureOf(const SurfaceEntry* entry)
{
    return entry != nullptr ? Texture_GetDeviceTexture(entry->texture) : nullptr;
}

// The texture slot a surface is drawn from: none for one made on demand whose render target the device could
// not make at its first use, which holds no picture and would draw as an untextured white rectangle.
int32_t DrawnSlot(const SurfaceEntry* entry)
{
    DeviceTexture* texture = TextureOf(entry);
    if (texture == nullptr) return -1;
    DeviceTexture_EnsureCreated(texture);
    return texture->texture != nullptr ? entry->texture : -1;
}
} // namespace

int32_t Surface_Create(int32_t width, int32_t height, int32_t id)
{
    SurfaceEntry* entry;
    if (id < 0)
    {
        while (Table().Find(s_NextId) != nullptr)
            ++s_NextId;
        id = s_NextId++;
        entry = static_cast<SurfaceEntry*>(MemoryManager::Alloc(sizeof(SurfaceEntry), __FILE__, __LINE__, true));
        entry->id = id;
        entry->texture = -1;
        Table().Insert(id, entry);
    }
    else
    {
        entry = Table().Find(id);
        if (entry == nullptr) return -1;
    }
    // The packed texture size holds 13 bits a side: anything outside would wrap to another size, so such a
    // size fails as a texture that could not be made.
    const bool sizeFits = width >= 1 && height >= 1 && width <= SURFACE_MAX_SIDE && height <= SURFACE_MAX_SIDE;
    const int32_t slot = sizeFits ? Texture_Create(width, height, true) : -1;
    if (Texture_GetDeviceTexture(slot) == nullptr)
    {
        Texture_Free(slot);
        RemoveEntry(id);
        if (id == g_ApplicationSurface) g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 1;
        return -1;
    }
    entry->texture = slot;
    entry->width = width;
    entry->height = height;
    if (id == g_ApplicationSurface)
    {
        g_ApplicationSurfaceWidth = width;
        g_ApplicationSurfaceHeight = height;
    }
    return id;
}

SurfaceEntry* Surface_Find(int32_t id)
{
    return Table().Find(id);
}

bool Surface_Exists(int32_t id)
{
    return Surface_Find(id) != nullptr;
}

namespace
{
// The application surface answers its recorded size, pending or the window's, also while it is not made yet
// (a resize asked for before the first frame) or is switched off; only before anything sized it is it none.
bool RecordedSize(int32_t id, int32_t recorded)
{
    return id == g_ApplicationSurface && (id != SURFACE_NONE || recorded > 0);
}
} // namespace

int32_t Surface_GetWidth(int32_t id)
{
    if (RecordedSize(id, g_ApplicationSurfaceWidth)) return g_ApplicationSurfaceWidth;
    const SurfaceEntry* e = Surface_Find(id);
    return e != nullptr ? e->width : -1;
}

int32_t Surface_GetHeight(int32_t id)
{
    if (RecordedSize(id, g_ApplicationSurfaceHeight)) return g_ApplicationSurfaceHeight;
    const SurfaceEntry* e = Surface_Find(id);
    return e != nullptr ? e->height : -1;
}

int32_t Surface_GetTexture(int32_t id)
{
    const SurfaceEntry* e = Surface_Find(id);
    return e != nullptr ? e->texture : -1;
}

SurfaceEntry* Surface_FreeTexture(int32_t id)
{
    SurfaceEntry* e = Surface_Find(id);
    if (e == nullptr) return nullptr;
    // A level of the stack that drew into it draws, once the sets above it are reset, where the level beneath
    // it drew and in that level's port (the back buffer's for the first); a further index is left empty. The
    // records are walked from the bottom, so a level beneath names the surface no more.
    RenderTarget_ForgetSaved(TextureOf(e));
    for (int32_t level = 0; level < s_StackCount; ++level)
    {
        StackRecord& r = s_Stack[level];
        for (int32_t index = 1; index < 4; ++index)
            if (r.targets[index] == id) r.targets[index] = -1;
        if (r.targets[0] != id) continue;
        if (level > 0)
        {
            const StackRecord& beneath = s_Stack[level - 1];
            std::memcpy(r.viewport, beneath.viewport, sizeof r.viewport);
            std::memcpy(r.view, beneath.view, sizeof r.view);
            r.targets[0] = beneath.targets[0];
        }
        else
            r.targets[0] = -1;
    }
    // The surface being drawn into is reset as surface_reset_target() would. One bound at a further index
    // pushed no record of its own: that index alone is emptied, and the target the game set stays.
    if (s_Targets[0] == id) Surface_ResetTarget();
    for (int32_t index = 1; index < 4; ++index)
        if (s_Targets[index] == id)
        {
            RenderTarget_Unset(index);
            s_Targets[index] = -1;
        }
    Texture_Free(e->texture);
    e->texture = -1;
    return e;
}

bool Surface_Free(int32_t id, bool force)
{
    if (id == g_ApplicationSurface && !force) return false;
    FlushVertexBatch();
    if (Surface_FreeTexture(id) == nullptr) return false;
    RemoveEntry(id);
    return true;
}

namespace
{
// Whether the surface is drawn into, at any index, or is saved on the stack to be drawn into again.
bool IsTargetOrSaved(int32_t id)
{
    for (int32_t index = 0; index < 4; ++index)
        if (s_Targets[index] == id) return true;
    for (int32_t level = 0; level < s_StackCount; ++level)
        for (int32_t index = 0; index < 4; ++index)
            if (s_Stack[level].targets[index] == id) return true;
    return false;
}

// A port and view that covered the whole surface at its old size cover it whole at the new one; any other the
// game or a view set is kept.
void FitWholeSurface(int32_t* viewport, float* view, int32_t oldWidth, int32_t oldHeight, int32_t width, int32_t height)
{
    if (viewport[0] == 0 && viewport[1] == 0 && viewport[2] == oldWidth && viewport[3] == oldHeight)
    {
        viewport[2] = width;
        viewport[3] = height;
    }
    if (view[0] == 0 && view[1] == 0 && view[2] == float(oldWidth) && view[3] == float(oldHeight) && view[4] == 0)
    {
        view[2] = float(width);
        view[3] = float(height);
    }
}

// A surface resized while it is a target, or saved to be one again, keeps its place: the new texture is bound
// or saved wherever the old one was, so that the game's resets still balance its sets. False when no new
// texture could be made, and then nothing has changed.
bool ResizeTarget(SurfaceEntry* e, int32_t width, int32_t height)
{
    if (width < 1 || height < 1 || width > SURFACE_MAX_SIDE || height > SURFACE_MAX_SIDE) return false;
    const int32_t slot = Texture_Create(width, height, true);
    DeviceTexture* fresh = Texture_GetDeviceTexture(slot);
    if (fresh == nullptr || !RenderTarget_Replace(TextureOf(e), fresh))
    {
        Texture_Free(slot);
        return false;
    }
    const int32_t oldWidth = e->width, oldHeight = e->height;
    Texture_Free(e->texture);
    e->texture = slot;
    e->width = width;
    e->height = height;
    if (e->id == g_ApplicationSurface)
    {
        g_ApplicationSurfaceWidth = width;
        g_ApplicationSurfaceHeight = height;
    }
    for (int32_t level = 0; level < s_StackCount; ++level)
        if (s_Stack[level].targets[0] == e->id)
            FitWholeSurface(s_Stack[level].viewport, s_Stack[level].view, oldWidth, oldHeight, width, height);
    if (s_Targets[0] == e->id)
    {
        int32_t viewport[4] = {g_ViewportX, g_ViewportY, g_ViewportWidth, g_ViewportHeight};
        float view[5] = {g_ViewRectX, g_ViewRectY, g_ViewRectWidth, g_ViewRectHeight, g_ViewRectAngle};
        FitWholeSurface(viewport, view, oldWidth, oldHeight, width, height);
        // Only what covered the whole surface is set again: a projection the game made stays as it is.
        if (viewport[2] != g_ViewportWidth || viewport[3] != g_ViewportHeight)
            Graphics_SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (view[2] != g_ViewRectWidth || view[3] != g_ViewRectHeight)
            Graphics_SetViewProjection(view[0], view[1], view[2], view[3], view[4]);
        Graphics_MarkTransformDirty();
    }
    return true;
}
} // namespace

bool Surface_Resize(int32_t id, int32_t width, int32_t height)
{
    FlushVertexBatch();
    SurfaceEntry* found = Surface_Find(id);
    // The application surface is made again by the frame, at its recorded size: freed first and then refused a
    // size the device cannot hold, it would come back 1 x 1 and show the room as one blur until the game asks
    // for another size. Its new texture is made before the old one goes, and a size refused leaves it whole.
    const bool application = id == g_ApplicationSurface;
    if (found != nullptr && (application || IsTargetOrSaved(id)) && ResizeTarget(found, width, height)) return true;
    if (found != nullptr && application)
    {
        g_ApplicationSurfaceWidth = found->width;
        g_ApplicationSurfaceHeight = found->height;
        return false;
    }
    SurfaceEntry* e = Surface_FreeTexture(id);
    if (e == nullptr) return false;
    e->texture = -1;
    e->width = e->height = 0;
    return Surface_Create(width, height, id) == id;
}

std::vector<int32_t> Surface_Ids()
{
    std::vector<int32_t> ids;
    HashIterator<SurfaceEntry> it;
    for (SurfaceEntry* e = it.Begin(&Table()); e != nullptr; e = it.Next())
        ids.push_back(e->id);
    return ids;
}

void Surface_FreeAll()
{
    HashIterator<SurfaceEntry> it;
    int32_t ids[64];
    // Freeing a texture may reset targets, which walks nothing of the table; collect ids in rounds.
    for (;;)
    {
        int32_t n = 0;
        for (SurfaceEntry* e = it.Begin(&Table()); e != nullptr && n < 64; e = it.Next())
            ids[n++] = e->id;
        if (n == 0) break;
        for (int32_t i = 0; i < n; ++i)
        {
            Surface_FreeTexture(ids[i]);
            RemoveEntry(ids[i]);
        }
    }
    g_ApplicationSurface = SURFACE_NONE;
}

void Surface_Shutdown()
{
    Surface_FreeAll();
    s_NextId = 0;
    // The application surface's size, and a resize asked for it, go with the game: the next one sizes its own
    // from its window.
    g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 0;
    int32_t width = 0, height = 0;
    AppSurface_TakeResize(&width, &height);
}

int32_t Surface_GetTarget()
{
    return s_Targets[0];
}

int32_t Surface_StackDepth()
{
    return s_StackCount;
}

void Surface_UnwindStack()
{
    if (s_StackCount == 0) return;
    const StackRecord& r = s_Stack[0];
    std::memcpy(s_Targets, r.targets, sizeof s_Targets);
    g_SpriteCullingOff = r.cullingOff;
    s_StackCount = 0;
}

namespace
{
// The stack as it stood before a device reset that keeps the surfaces.
StackRecord s_HeldStack[kStackRecords];
int32_t s_HeldCount = -1;
int32_t s_HeldTargets[4];
} // namespace

void Surface_HoldStack()
{
    std::memcpy(s_HeldStack, s_Stack, sizeof s_Stack);
    std::memcpy(s_HeldTargets, s_Targets, sizeof s_Targets);
    s_HeldCount = s_StackCount;
}

void Surface_ResumeStack()
{
    const int32_t count = s_HeldCount;
    s_HeldCount = -1;
    if (count < 0 || g_pD3DDevice == nullptr || s_StackCount != 0) return;
    // Level j draws into the targets that the record above it saved; the top level into the held targets.
    auto levelTargets = [&](int32_t j) -> const int32_t* { return j < count ? s_HeldStack[j].targets : s_HeldTargets; };
    for (int32_t j = 0; j <= count; ++j)
    {
        if (j > 0 && !RenderTarget_Push()) break;
        const int32_t* targets = levelTargets(j);
        for (int32_t index = 0; index < 4; ++index)
        {
            DeviceTexture* texture = TextureOf(Surface_Find(targets[index]));
            if (texture != nullptr)
                RenderTarget_Set(index, texture);
            else if (index > 0)
                RenderTarget_Unset(index);
        }
        if (j > 0) s_Stack[j - 1] = s_HeldStack[j - 1];
        s_StackCount = j;
        std::memcpy(s_Targets, targets, sizeof s_Targets);
    }
}

bool Surface_SetTarget(int32_t index, int32_t id)
{
    SurfaceEntry* e = Surface_Find(id);
    if (index < 0 || index > 3 || g_pD3DDevice == nullptr || TextureOf(e) == nullptr) return false;
    FlushVertexBatch();
    if (s_StackCount >= kStackRecords) return false;
    // A target whose device objects, made at its first use when textures are made on demand, cannot be made is
    // refused before anything is pushed: drawing stays where it was and the game's resets still balance its sets.
    DeviceTexture* texture = TextureOf(e);
    if (g_CreateTexturesOnDemand) DeviceTexture_EnsureCreated(texture);
    if (texture->renderSurface == nullptr) return false;
    if (index > 0)
    {
        // A refused set leaves the index to what the device still has bound there.
        if (!RenderTarget_Set(index, texture)) return false;
        s_Targets[index] = id;
        return true;
    }
    StackRecord& r = s_Stack[s_StackCount];
    r = {{g_ViewportX, g_ViewportY, g_ViewportWidth, g_ViewportHeight},
         {g_ViewRectX, g_ViewRectY, g_ViewRectWidth, g_ViewRectHeight, g_ViewRectAngle},
         g_SpriteCullingOff,
         {s_Targets[0], s_Targets[1], s_Targets[2], s_Targets[3]}};
    if (!RenderTarget_Push())
    {
        // The record goes too, so that the two stacks stay in step.
        Error_ShowAction(
            "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().", false);
        return false;
    }
    ++s_StackCount;
    if (!RenderTarget_Set(0, texture))
    {
        // A target the device refuses is not set either: both levels go again, and the target bound anew by
        // the pop gets back the port drawing had.
        RenderTarget_Pop();
        --s_StackCount;
        Graphics_SetViewport(r.viewport[0], r.viewport[1], r.viewport[2], r.viewport[3]);
        return false;
    }
    Graphics_SetViewport(0, 0, e->width, e->height);
    Graphics_SetViewProjection(0, 0, float(e->width), float(e->height), 0);
    s_Targets[0] = id;
    Graphics_MarkTransformDirty();
    return true;
}

bool Surface_ResetTarget()
{
    if (g_pD3DDevice == nullptr) return false;
    FlushVertexBatch();
    if (!RenderTarget_Pop()) return false;
    if (s_StackCount == 0)
    {
        s_Targets[0] = -1;
        return false;
    }
    const StackRecord& r = s_Stack[--s_StackCount];
    std::memcpy(s_Targets, r.targets, sizeof s_Targets);
    g_SpriteCullingOff = r.cullingOff;
    // The GUI layer is drawn on the back buffer: only a reset that returns there builds it again. One that
    // returns to a surface set before draws into that surface as it did before.
    if (GUI_IsDrawing() && s_Targets[0] < 0)
        GUI_BeginDraw();
    else
    {
        Graphics_SetViewport(r.viewport[0], r.viewport[1], r.viewport[2], r.viewport[3]);
        Graphics_SetViewProjection(r.view[0], r.view[1], r.view[2], r.view[3], r.view[4]);
    }
    Graphics_MarkTransformDirty();
    return true;
}

void Surface_Draw(int32_t id, float x, float y)
{
    const FrameStatsItem item("(surfaces)");
    if (const SurfaceEntry* e = Surface_Find(id)) Texture_Draw(DrawnSlot(e), x, y);
}

void Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha)
{
    const FrameStatsItem item("(surfaces)");
    if (const SurfaceEntry* e = Surface_Find(id))
        Texture_DrawExt(DrawnSlot(e), 0, 0, x, y, xscale, yscale, angle * 0.017453292f, colour, alpha);
}

void Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha)
{
    const FrameStatsItem item("(surfaces)");
    const SurfaceEntry* e = Surface_Find(id);
    if (e == nullptr || width <= 0 || height <= 0 || e->width <= 0 || e->height <= 0) return;
    Texture_DrawExt(DrawnSlot(e), 0, 0, x, y, width / float(e->width), height / float(e->height), 0, colour, alpha);
}

bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha)
{
    const FrameStatsItem item("(surfaces)");
    const SurfaceEntry* e = Surface_Find(id);
    if (e == nullptr)
    {
        Error_ShowAction("Trying to use non-existing surface.", false);
        return false;
    }
    // A surface that holds no picture draws nothing, and is no missing surface.
    const int32_t slot = DrawnSlot(e);
    return slot < 0 || Texture_DrawPart(slot, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
}

void Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha)
{
    const FrameStatsItem item("(surfaces)");
    if (const SurfaceEntry* e = Surface_Find(id))
        Texture_DrawGeneral(DrawnSlot(e), left, top, width, height, x, y, xscale, yscale, angle * 0.017453292f, c1, c2,
                            c3, c4, alpha);
}

void Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool tileH, bool tileV, float left,
                       float top, float width, float height, uint32_t colour, float alpha)
{
    const FrameStatsItem item("(surfaces)");
    const SurfaceEntry* e = Surface_Find(id);
    const int32_t slot = DrawnSlot(e);
    if (slot < 0 || !Texture_ClipTiledArea(slot, 0, 0, xscale, yscale, &left, &top, &width, &height)) return;
    Texture_DrawTiled(slot, 0, 0, x, y, xscale, yscale, tileH, tileV, left, top, width, height, colour, alpha);
}

TBitmap* Surface_ToBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const SurfaceEntry* e = Surface_Find(id);
    if (g_pD3DDevice == nullptr || TextureOf(e) == nullptr) return nullptr;
    FlushVertexBatch();
    auto* pixels = static_cast<uint8_t*>(Graphics_ReadTexturePixels(TextureOf(e), x, y, width, height));
    if (pixels == nullptr) return nullptr;
    auto* bitmap = new TBitmap();
    bitmap->SetPixelFormat(BITMAP_FORMAT_32);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    int32_t stride = 0;
    uint8_t* rows = bitmap->GetRows(0, nullptr, &stride);
    for (int32_t row = 0; rows != nullptr && row < height; ++row)
        std::memcpy(rows + int64_t(stride) * row, pixels + int64_t(width) * 4 * row, size_t(width) * 4);
    MemoryManager::Free(pixels);
    return bitmap;
}
