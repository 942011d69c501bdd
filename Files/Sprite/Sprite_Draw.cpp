// Sprite drawing: which frame, whether the sprite is in view at all, and which path draws it (texture-page
// entry, own texture slot, vector shapes or skeleton).
#include "Files/Animation/Skeleton.h"
#include "Files/Base/Profiler.h"
#include "Files/Graphics_API/FrameStats.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kDegToRad = 3.141592653589793 / 180.0;

// Drawing goes to the screen: the back buffer, or the application surface that stands for it. Any other
// surface target keeps what is drawn outside the view.
bool DrawingToScreen()
{
    const int32_t target = Surface_GetTarget();
    return target == -1 || (g_ApplicationSurface != SURFACE_NONE && target == g_ApplicationSurface);
}
// Tiling with tiles far smaller than the pixels they cover would cost more quads than the area has pixels
// (a scale near 0), or could not be counted at all (a scale that is no finite number): nothing is drawn.
bool TilingAffordable(float pieceW, float pieceH, bool across, bool down, double areaW, double areaH)
{
    if (!std::isfinite(pieceW) || !std::isfinite(pieceH)) return false;
    if (!std::isfinite(areaW) || !std::isfinite(areaH)) return false;
    const double w = std::max(1.0, std::fabs(areaW)), h = std::max(1.0, std::fabs(areaH));
    const double columns = across ? w / std::fabs(double(pieceW)) + 2 : 1;
    const double rows = down ? h / std::fabs(double(pieceH)) + 2 : 1;
    return Graphics_TilingAffordable(columns * rows, w, h);
}
} // namespace

void CSprite::DrawFailed() const
{
    RunnerConsole.Output("Error attempting to draw sprite %s\n", m_pName != nullptr ? m_pName : "");
}

bool CSprite::Culled(float x, float y, double rx, double ry) const
{
    Graphics_UpdateCullRect();
    const double dx = x, dy = y;
    return !(ry >= g_CullMinY - dy && ry >= dy - g_CullMaxY && rx >= g_CullMinX - dx && rx >= dx - g_CullMaxX);
}

void CSprite::DrawSimple(int32_t frame, float x, float y)
{
    const FrameStatsItem item(m_pName);
    const ProfilerScope marker(PROFILER_KIND_STAGE, 16);
    if (m_NumFrames <= 0) return;
    if (DrawingToScreen() && !g_SpriteCullingOff && m_Kind != SPRITE_KIND_SKELETAL &&
        Culled(x, y, m_CullRadius, m_CullRadius))
        return;
    const int32_t f = WrapFrame(frame);
    if (m_Kind == SPRITE_KIND_VECTOR)
    {
        DrawVector(f, float(m_XOrigin), float(m_YOrigin), x, y, 1, 1, 0, 0xFFFFFFFFu, 1);
        return;
    }
    if (m_Kind == SPRITE_KIND_SKELETAL)
    {
        SkeletonSprite_Draw(m_pSkeletonSprite, frame, x, y, 1, 1, 0, 0xFFFFFFFFu, 1);
        return;
    }
    bool drawn;
    if (m_ppFrames != nullptr) drawn = TPage_Draw(m_ppFrames[f], x - m_XOrigin, y - m_YOrigin);
    else drawn = f < m_TextureCount && Texture_Draw(m_pTextures[f], x - m_XOrigin, y - m_YOrigin);
    if (!drawn) DrawFailed();
}

void CSprite::Draw(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                   float alpha)
{
    const FrameStatsItem item(m_pName);
    const ProfilerScope marker(PROFILER_KIND_STAGE, 15);
    if (m_NumFrames <= 0) return;
    if (!g_3DMode && !g_SpriteCullingOff && m_Kind != SPRITE_KIND_SKELETAL)
    {
        const double r = float(float(m_CullRadius) * std::max(std::fabs(xscale), std::fabs(yscale)));
        if (Culled(x, y, r, r)) return;
    }
    const int32_t f = WrapFrame(frame);
    if (m_Kind == SPRITE_KIND_VECTOR)
    {
        DrawVector(f, float(m_XOrigin), float(m_YOrigin), x, y, xscale, yscale, angle, colour, alpha);
        return;
    }
    if (m_Kind == SPRITE_KIND_SKELETAL)
    {
        SkeletonSprite_Draw(m_pSkeletonSprite, frame, x, y, xscale, yscale, angle, colour, alpha);
        return;
    }
    const float radians = float(angle * kDegToRad);
    bool drawn;
    if (m_ppFrames != nullptr)
        drawn = TPage_DrawExt(m_ppFrames[f], float(m_XOrigin), float(m_YOrigin), x, y, xscale, yscale, radians, colour,
                              alpha);
    else
        drawn = f < m_TextureCount && Texture_DrawExt(m_pTextures[f], float(m_XOrigin), float(m_YOrigin), x, y, xscale,
                                                      yscale, radians, colour, alpha);
    if (!drawn) DrawFailed();
}

void CSprite::DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour, float alpha)
{
    const FrameStatsItem item(m_pName);
    if (m_NumFrames <= 0 || m_Kind == SPRITE_KIND_SKELETAL) return;
    if (width <= 0 || height <= 0 || m_Width <= 0 || m_Height <= 0) return;
    const float xs = float(double(width) / m_Width), ys = float(double(height) / m_Height);
    const int32_t f = WrapFrame(frame);
    if (m_Kind == SPRITE_KIND_VECTOR)
    {
        DrawVector(f, 0, 0, x, y, xs, ys, 0, colour, alpha);
        return;
    }
    bool drawn;
    if (m_ppFrames != nullptr) drawn = TPage_DrawExt(m_ppFrames[f], 0, 0, x, y, xs, ys, 0, colour, alpha);
    else drawn = f < m_TextureCount && Texture_DrawExt(m_pTextures[f], 0, 0, x, y, xs, ys, 0, colour, alpha);
    if (!drawn) DrawFailed();
}

void CSprite::DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y,
                       float xscale, float yscale, uint32_t colour, float alpha)
{
    const FrameStatsItem item(m_pName);
    if (m_NumFrames <= 0 || m_Kind != SPRITE_KIND_BITMAP) return;
    const int32_t f = WrapFrame(frame);
    bool drawn;
    if (m_ppFrames != nullptr)
        drawn = TPage_DrawPart(m_ppFrames[f], left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
    else
        drawn = f < m_TextureCount &&
                Texture_DrawPart(m_pTextures[f], left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
    if (!drawn) DrawFailed();
}

void CSprite::DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          float alpha)
{
    const FrameStatsItem item(m_pName);
    if (m_NumFrames <= 0 || m_Kind != SPRITE_KIND_BITMAP) return;
    // The part's top-left, not the origin, lies on (x, y) and is turned there: what it shows of the frame lies
    // within the frame's diagonal from it (further by a part that starts before the frame), along either axis once
    // turned, which a radius taken round the origin may fall short of.
    if (DrawingToScreen() && !g_SpriteCullingOff)
    {
        const double diagonal = std::hypot(std::fabs(double(left)) + m_Width, std::fabs(double(top)) + m_Height);
        const double reach =
            std::max(double(m_CullRadius), diagonal) * std::max(std::fabs(double(xscale)), std::fabs(double(yscale)));
        if (Culled(x, y, reach, reach)) return;
    }
    const int32_t f = WrapFrame(frame);
    const float radians = float(angle * kDegToRad);
    bool drawn;
    if (m_ppFrames != nullptr)
        drawn = TPage_DrawGeneral(m_ppFrames[f], left, top, width, height, x, y, xscale, yscale, radians, c1, c2, c3,
                                  c4, alpha);
    else
        drawn = f < m_TextureCount && Texture_DrawGeneral(m_pTextures[f], left, top, width, height, x, y, xscale,
                                                          yscale, radians, c1, c2, c3, c4, alpha);
    if (!drawn) DrawFailed();
}

void CSprite::DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool tileH, bool tileV,
                        float left, float top, float width, float height, uint32_t colour, float alpha)
{
    const FrameStatsItem item(m_pName);
    if (m_NumFrames <= 0 || m_Kind == SPRITE_KIND_SKELETAL) return;
    const float pieceW = float(m_Width) * xscale, pieceH = float(m_Height) * yscale;
    if (m_Kind == SPRITE_KIND_VECTOR || m_ppFrames == nullptr)
    {
        // These tile the region given, of which only the part whose tiles can reach the view is drawn. A vector
        // tile spans its size from its place; an image tile is placed by its origin.
        const double ox = m_Kind == SPRITE_KIND_VECTOR ? 0.0 : -double(m_XOrigin) * xscale;
        const double oy = m_Kind == SPRITE_KIND_VECTOR ? 0.0 : -double(m_YOrigin) * yscale;
        const double tw = m_Kind == SPRITE_KIND_VECTOR ? std::fabs(double(pieceW)) : double(pieceW);
        const double th = m_Kind == SPRITE_KIND_VECTOR ? std::fabs(double(pieceH)) : double(pieceH);
        if (!Graphics_ClipTiledArea(ox, oy, ox + tw, oy + th, &left, &top, &width, &height)) return;
        if (!TilingAffordable(pieceW, pieceH, true, true, width, height)) return;
    }
    else
    {
        // Entries tile the view.
        int32_t l = 0, t = 0, r = 0, b = 0;
        Graphics_GetViewBounds(&l, &t, &r, &b);
        if (!TilingAffordable(pieceW, pieceH, tileH, tileV, double(r) - l, double(b) - t)) return;
    }
    const int32_t f = WrapFrame(frame);
    if (m_Kind == SPRITE_KIND_VECTOR)
    {
        DrawVectorTiled(f, x, y, xscale, yscale, left, top, width, height, colour, alpha);
        return;
    }
    bool drawn;
    if (m_ppFrames != nullptr)
        drawn = TPage_DrawTiled(m_ppFrames[f], float(m_XOrigin), float(m_YOrigin), x, y, xscale, yscale, tileH, tileV,
                                colour, alpha);
    else
        drawn = f < m_TextureCount && Texture_DrawTiled(m_pTextures[f], float(m_XOrigin), float(m_YOrigin), x, y,
                                                        xscale, yscale, tileH, tileV, left, top, width, height,
                                                        colour, alpha);
    if (!drawn) DrawFailed();
}

void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha)
{
    const FrameStatsItem item(m_pName);
    if (m_NumFrames <= 0 || m_Kind != SPRITE_KIND_BITMAP || m_ppFrames == nullptr) return;
    if (!TPage_DrawPos(m_ppFrames[WrapFrame(frame)], x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha)) DrawFailed();
}
