// Surface built-ins: existence checks, defaults and messages over the surface table and its target stack.
#include "Files/Function/Function_Graphics_Args.h"

#include "Files/Base/Checked.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Platform/MemoryManager.h"

#include <cstring>
#include <string>

using namespace GraphicsArgs;

namespace
{

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr const char* kNoSurface = "Trying to use non-existing surface.";

float CurrentAlpha()
{
    return float(Draw_GetAlpha());
}

float RoomWidth()
{
    return Run_Room != nullptr ? float(Run_Room->m_Width) : 0.0f;
}

float RoomHeight()
{
    return Run_Room != nullptr ? float(Run_Room->m_Height) : 0.0f;
}

// A surface id or target index: the index getter's, and none for a missing argument.
int32_t SurfaceId(const Args& a, int32_t i)
{
    return a.Has(i) ? a.Index(i) : -1;
}

// The "E" rows: the first argument must name a surface; -1 after reporting when it does not.
bool ExistingSurface(const Args& a, int32_t i, int32_t* id)
{
    *id = SurfaceId(a, i);
    if (Surface_Exists(*id)) return true;
    Error_ShowAction(kNoSurface, false);
    return false;
}

// A size or position: a number beyond the integer range, as a real or as a 64-bit integer, is held at the end
// of the range on its own side, where the getter gave the lowest integer or the low 32 bits. Any other kind goes
// to the getter alone, which converts it or reports it as it always has.
int32_t Integer(const Args& a, int32_t i, int32_t low = INT32_MIN, int32_t high = INT32_MAX)
{
    if (!a.Has(i)) return 0;
    const uint32_t kind = a.values[i].Kind();
    if (kind == VALUE_REAL || kind == VALUE_BOOL || kind == VALUE_INT64) return Real_ClampInt32(a.Real(i), low, high);
    const int32_t v = a.Int(i);
    return v < low ? low : (v > high ? high : v);
}

// Positions far outside any surface are brought near it, so that clipping arithmetic below never overflows.
int32_t Position(const Args& a, int32_t i)
{
    constexpr int32_t kLimit = 1 << 24;
    return Integer(a, i, -kLimit, kLimit);
}

DeviceTexture* SurfaceTexture(int32_t id)
{
    return Texture_GetDeviceTexture(Surface_GetTexture(id));
}

GRAPHICS_BUILTIN(F_SurfaceCreate)
{
    Args a{argumentCount, arguments};
    ZVSetReal(result, Surface_Create(Integer(a, 0), Integer(a, 1), -1));
}

GRAPHICS_BUILTIN(F_SurfaceCreateExt)
{
    Error_ShowAction("surface_create_ext() not supported", false);
    ZVSetReal(result, -1.0);
}

GRAPHICS_BUILTIN(F_SurfaceResize)
{
    Args a{argumentCount, arguments};
    const int32_t id = SurfaceId(a, 0), w = Integer(a, 1), h = Integer(a, 2);
    // A side of 0 cannot be held by a device texture, so both sides must be at least 1.
    if (w < 1 || h < 1 || w > SURFACE_MAX_SIDE || h > SURFACE_MAX_SIDE)
    {
        Error_ShowAction("Invalid surface dimensions", false);
        return;
    }
    if (id == g_ApplicationSurface)
    {
        AppSurface_RequestResize(w, h);
        ZVSetReal(result, 1.0);
        return;
    }
    if (!Surface_Exists(id))
    {
        Error_ShowAction("Surface does not exist", false);
        return;
    }
    if (Surface_Resize(id, w, h)) ZVSetReal(result, 1.0);
}

GRAPHICS_BUILTIN(F_SurfaceExists)
{
    Args a{argumentCount, arguments};
    ZVSetBool(result, Surface_Exists(SurfaceId(a, 0)));
}

GRAPHICS_BUILTIN(F_SurfaceFree)
{
    Args a{argumentCount, arguments};
    Surface_Free(SurfaceId(a, 0), false);
}

GRAPHICS_BUILTIN(F_SurfaceGetWidth)
{
    Args a{argumentCount, arguments};
    ZVSetReal(result, Surface_GetWidth(SurfaceId(a, 0)));
}

GRAPHICS_BUILTIN(F_SurfaceGetHeight)
{
    Args a{argumentCount, arguments};
    ZVSetReal(result, Surface_GetHeight(SurfaceId(a, 0)));
}

GRAPHICS_BUILTIN(F_SurfaceGetTexture)
{
    Args a{argumentCount, arguments};
    SetTexture(result, Surface_GetTexture(SurfaceId(a, 0)));
}

GRAPHICS_BUILTIN(F_SurfaceSetTarget)
{
    Args a{argumentCount, arguments};
    ZVSetBool(result, Surface_SetTarget(0, SurfaceId(a, 0)));
}

GRAPHICS_BUILTIN(F_SurfaceSetTargetExt)
{
    Args a{argumentCount, arguments};
    ZVSetBool(result, Surface_SetTarget(SurfaceId(a, 0), SurfaceId(a, 1)));
}

GRAPHICS_BUILTIN(F_SurfaceResetTarget) { ZVSetBool(result, Surface_ResetTarget()); }

GRAPHICS_BUILTIN(F_DrawSurface)
{
    Args a{argumentCount, arguments};
    int32_t id;
    if (ExistingSurface(a, 0, &id)) Surface_Draw(id, a.Float(1), a.Float(2));
}

GRAPHICS_BUILTIN(F_DrawSurfaceExt)
{
    Args a{argumentCount, arguments};
    int32_t id;
    if (ExistingSurface(a, 0, &id))
        Surface_DrawExt(id, a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Colour(6), a.Float(7));
}

// The part drawings look the surface up themselves, and report one that is missing.
GRAPHICS_BUILTIN(F_DrawSurfacePart)
{
    Args a{argumentCount, arguments};
    Surface_DrawPart(SurfaceId(a, 0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), 1.0f, 1.0f,
                     kWhite, CurrentAlpha());
}

GRAPHICS_BUILTIN(F_DrawSurfacePartExt)
{
    Args a{argumentCount, arguments};
    Surface_DrawPart(SurfaceId(a, 0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6),
                     a.Float(7), a.Float(8), a.Colour(9), a.Float(10));
}

GRAPHICS_BUILTIN(F_DrawSurfaceGeneral)
{
    Args a{argumentCount, arguments};
    int32_t id;
    if (ExistingSurface(a, 0, &id))
        Surface_DrawGeneral(id, a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7),
                            a.Float(8), a.Float(9), a.Colour(10), a.Colour(11), a.Colour(12), a.Colour(13),
                            a.Float(14));
}

GRAPHICS_BUILTIN(F_DrawSurfaceStretched)
{
    Args a{argumentCount, arguments};
    int32_t id;
    if (ExistingSurface(a, 0, &id))
        Surface_DrawStretched(id, a.Float(1), a.Float(2), a.Float(3), a.Float(4), kWhite, CurrentAlpha());
}

GRAPHICS_BUILTIN(F_DrawSurfaceStretchedExt)
{
    Args a{argumentCount, arguments};
    int32_t id;
    if (ExistingSurface(a, 0, &id))
        Surface_DrawStretched(id, a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Colour(5), a.Float(6));
}

GRAPHICS_BUILTIN(F_DrawSurfaceTiled)
{
    Args a{argumentCount, arguments};
    int32_t id;
    if (ExistingSurface(a, 0, &id))
        Surface_DrawTiled(id, a.Float(1), a.Float(2), 1.0f, 1.0f, true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(),
                          kWhite, CurrentAlpha());
}

GRAPHICS_BUILTIN(F_DrawSurfaceTiledExt)
{
    Args a{argumentCount, arguments};
    int32_t id;
    if (ExistingSurface(a, 0, &id))
        Surface_DrawTiled(id, a.Float(1), a.Float(2), a.Float(3), a.Float(4), true, true, 0.0f, 0.0f, RoomWidth(),
                          RoomHeight(), a.Colour(5), a.Float(6));
}

// Saves with the surface's own transparency; sides beyond what a surface can have write nothing.
void SaveSurface(int32_t id, const char* name, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (name == nullptr || w < 1 || h < 1 || w > SURFACE_MAX_SIDE || h > SURFACE_MAX_SIDE) return;
    auto* pixels = static_cast<uint8_t*>(Graphics_ReadTexturePixels(SurfaceTexture(id), x, y, w, h));
    if (pixels == nullptr) return;
    const size_t count = size_t(w) * size_t(h);
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* p = pixels + i * 4;
        const uint8_t blue = p[0];
        p[0] = p[2];
        p[2] = blue;
    }
    write_png_file(name, pixels, w, h);
    MemoryManager::Free(pixels);
}

// The file name: a text is taken before any other argument is converted, since the game's variables reach a
// built-in as bare copies and a script object's valueOf, run by a conversion, may free the text a variable held.
// An argument of any other kind goes to the getter where it always has, after the surface is found.
class FileName
{
public:
    FileName(const Args& a, int32_t i) : m_Args(a), m_Index(i)
    {
        m_Taken = a.Has(i) && a.values[i].Kind() == VALUE_STRING;
        const char* text = m_Taken ? a.String(i) : nullptr;
        m_HasText = text != nullptr;
        if (m_HasText) m_Text = text;
    }
    const char* Get() const
    {
        if (!m_Taken) return m_Args.String(m_Index);
        return m_HasText ? m_Text.c_str() : nullptr;
    }

private:
    const Args& m_Args;
    int32_t m_Index;
    bool m_Taken, m_HasText;
    std::string m_Text;
};

GRAPHICS_BUILTIN(F_SurfaceSave)
{
    Args a{argumentCount, arguments};
    const FileName name(a, 1);
    int32_t id;
    if (ExistingSurface(a, 0, &id)) SaveSurface(id, name.Get(), 0, 0, Surface_GetWidth(id), Surface_GetHeight(id));
}

GRAPHICS_BUILTIN(F_SurfaceSavePart)
{
    Args a{argumentCount, arguments};
    const FileName name(a, 1);
    int32_t id;
    if (!ExistingSurface(a, 0, &id)) return;
    const int32_t x = Integer(a, 2), y = Integer(a, 3), w = Integer(a, 4), h = Integer(a, 5);
    SaveSurface(id, name.Get(), x, y, w, h);
}

// Red in the low byte and alpha in the top byte; 0 when nothing could be read. The surface's texture is taken
// only once the coordinates are converted: a script object's valueOf, run by the conversion, may free it.
double SurfacePixel(const Args& a, bool* found)
{
    int32_t id;
    *found = ExistingSurface(a, 0, &id);
    if (!*found) return 0.0;
    const int32_t x = Integer(a, 1), y = Integer(a, 2);
    auto* p = static_cast<uint8_t*>(Graphics_ReadTexturePixels(SurfaceTexture(id), x, y, 1, 1));
    if (p == nullptr) return 0.0;
    const uint32_t value = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
    MemoryManager::Free(p);
    return value;
}

GRAPHICS_BUILTIN(F_SurfaceGetPixelExt)
{
    bool found;
    const double value = SurfacePixel({argumentCount, arguments}, &found);
    if (found) ZVSetReal(result, value);
}

GRAPHICS_BUILTIN(F_SurfaceGetPixel)
{
    bool found;
    const double value = SurfacePixel({argumentCount, arguments}, &found);
    if (found) ZVSetReal(result, uint32_t(value) & 0xFFFFFFu);
}

GRAPHICS_BUILTIN(F_SurfaceCopy)
{
    Args a{argumentCount, arguments};
    int32_t destination, source;
    if (!ExistingSurface(a, 0, &destination) || !ExistingSurface(a, 3, &source)) return;
    const int32_t x = Position(a, 1), y = Position(a, 2);
    Graphics_CopyTexture(SurfaceTexture(destination), x, y, SurfaceTexture(source), 0, 0, Surface_GetWidth(source),
                         Surface_GetHeight(source));
}

GRAPHICS_BUILTIN(F_SurfaceCopyPart)
{
    Args a{argumentCount, arguments};
    int32_t destination, source;
    if (!ExistingSurface(a, 0, &destination) || !ExistingSurface(a, 3, &source)) return;
    int32_t p[8];
    for (int32_t i : {1, 2, 4, 5, 6, 7})
        p[i] = Position(a, i);
    Graphics_CopyTexture(SurfaceTexture(destination), p[1], p[2], SurfaceTexture(source), p[4], p[5], p[6], p[7]);
}

} // namespace

void GraphicsFunctions_AddSurfaces()
{
    Function_Add("surface_create", F_SurfaceCreate, 2, true);
    Function_Add("surface_create_ext", F_SurfaceCreateExt, 3, true);
    Function_Add("surface_resize", F_SurfaceResize, 3, true);
    Function_Add("surface_exists", F_SurfaceExists, 1, true);
    Function_Add("surface_free", F_SurfaceFree, 1, true);
    Function_Add("surface_get_width", F_SurfaceGetWidth, 1, true);
    Function_Add("surface_get_height", F_SurfaceGetHeight, 1, true);
    Function_Add("surface_get_texture", F_SurfaceGetTexture, 1, true);
    Function_Add("surface_set_target", F_SurfaceSetTarget, 1, true);
    Function_Add("surface_set_target_ext", F_SurfaceSetTargetExt, 2, true);
    Function_Add("surface_reset_target", F_SurfaceResetTarget, 0, true);
    Function_Add("draw_surface", F_DrawSurface, 3, true);
    Function_Add("draw_surface_ext", F_DrawSurfaceExt, 8, true);
    Function_Add("draw_surface_part", F_DrawSurfacePart, 7, true);
    Function_Add("draw_surface_part_ext", F_DrawSurfacePartExt, 11, true);
    Function_Add("draw_surface_general", F_DrawSurfaceGeneral, 15, true);
    Function_Add("draw_surface_stretched", F_DrawSurfaceStretched, 5, true);
    Function_Add("draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7, true);
    Function_Add("draw_surface_tiled", F_DrawSurfaceTiled, 3, true);
    Function_Add("draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7, true);
    Function_Add("surface_save", F_SurfaceSave, 2, true);
    Function_Add("surface_save_part", F_SurfaceSavePart, 6, true);
    Function_Add("surface_getpixel_ext", F_SurfaceGetPixelExt, 3, true);
    Function_Add("surface_getpixel", F_SurfaceGetPixel, 3, true);
    Function_Add("surface_copy", F_SurfaceCopy, 4, true);
    Function_Add("surface_copy_part", F_SurfaceCopyPart, 8, true);
}
