// State setters, the restore step, transforms, projections and the view transform.
#include "Files/Graphics_API/GraphicsState.h"

#include "Files/Base/Checked.h"
#include "Files/Graphics_API/Colour.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/DisplayModes.h"
#include "Files/Graphics_API/Lights.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

// Keeps the engine's own record of the graphics state and passes changes on to the state cache and
// the matrix store. The setters write a global, a cached state or both, and
// Graphics_RestoreRenderStates and Graphics_ReapplyRenderStates send the recorded values again.
// World changes go through SetWorld, which raises g_TransformChanged, and Graphics_UpdateCullRect
// works the culling rectangle out again only when that flag is up. The projection functions also
// record the planes and the kind of projection, which the fog range and the clipping of tiled
// areas read.
bool g_Hidden = true;
bool g_FogEnabled;
// Held as a device ARGB word, while Graphics_SetFog takes the engine's order with red and blue the
// other way round.
uint32_t g_FogColour;
float g_FogStart;
float g_FogEnd = 1.0f;
// The setting Graphics_RestoreRenderStates gives to all stages; the interpolation setters here
// write only the per-stage array.
bool g_Interpolate;
bool g_StageInterpolate[8] = {true, true, true, true, true, true, true, true};
bool g_StageRepeat[8];
int32_t g_BaseTextureStage;

bool g_3DMode;
// Counts only together with g_3DMode when Graphics_SetViewProjection chooses a projection.
bool g_Perspective = true;
float g_2DDepth;
// The kind of projection set last, not a wish: it decides the units of the fog range and whether
// tiled areas may be clipped.
bool g_Orthographic = true;
float g_NearPlane = 1.0f;
float g_FarPlane = 32000.0f;
bool g_SpriteCullingOff;
float g_ViewRectX, g_ViewRectY, g_ViewRectWidth, g_ViewRectHeight, g_ViewRectAngle;
// The upright rectangle around the view, in whole units, left of right and top above bottom even
// for a mirrored view.
int32_t g_ViewBoundsLeft, g_ViewBoundsTop, g_ViewBoundsRight, g_ViewBoundsBottom;
// The view bounds carried back through the world matrix; current only after
// Graphics_UpdateCullRect has run.
int32_t g_CullMinX, g_CullMinY, g_CullMaxX, g_CullMaxY;
// Starts raised so that the first Graphics_UpdateCullRect does its work.
bool g_TransformChanged = true;
// -1 until a viewport is set; Graphics_TilingAffordable leaves the viewport out of its limit until
// then.
int32_t g_ViewportX = -1, g_ViewportY = -1, g_ViewportWidth = -1, g_ViewportHeight = -1;
int32_t g_GraphicsWidth = 640, g_GraphicsHeight = 480;

namespace
{
constexpr float kPi = 3.14159265358979f;

D3DMATRIX s_TransformStack[TRANSFORM_STACK_SIZE];
// The index of the last matrix pushed, or -1 when the stack is empty.
int32_t s_TransformTop = -1;

D3DMATRIX World()
{
    D3DMATRIX m;
    GetTransformMatrix(MATRIX_WORLD, &m);
    return m;
}

// The one way this code changes the world matrix. Writing it without raising the flag would leave
// the culling rectangle at the old transform.
void SetWorld(const D3DMATRIX& m)
{
    SetTransformMatrix(MATRIX_WORLD, &m);
    g_TransformChanged = true;
}

void AddToWorld(const D3DMATRIX& m)
{
    D3DMATRIX world = World();
    // The result is written over the first operand, so Matrix_Multiply has to cope with an output
    // that is also an input.
    Matrix_Multiply(&world, &world, &m);
    SetWorld(world);
}

D3DMATRIX Translation(float x, float y, float z)
{
    D3DMATRIX m;
    Matrix_Identity(&m);
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

D3DMATRIX Scaling(float x, float y, float z)
{
    D3DMATRIX m;
    Matrix_Identity(&m);
    m._11 = x;
    m._22 = y;
    m._33 = z;
    return m;
}

D3DMATRIX RotationAxis(float x, float y, float z, float angle)
{
    D3DMATRIX m;
    D3DVECTOR axis{x, y, z};
    // The angle is negated here, while the three single-axis helpers below hand theirs on
    // unchanged.
    Matrix_BuildRotationAxis(&m, &axis, -angle);
    return m;
}

D3DMATRIX RotationX(float angle)
{
    D3DMATRIX m;
    Matrix_BuildRotationX(&m, angle);
    return m;
}

D3DMATRIX RotationY(float angle)
{
    D3DMATRIX m;
    Matrix_BuildRotationY(&m, angle);
    return m;
}

D3DMATRIX RotationZ(float angle)
{
    D3DMATRIX m;
    Matrix_BuildRotationZ(&m, angle);
    return m;
}

void SetView(const D3DMATRIX& view)
{
    SetTransformMatrix(MATRIX_VIEW, &view);
    g_TransformChanged = true;
}

void SetProjectionMatrix(const D3DMATRIX& projection)
{
    SetTransformMatrix(MATRIX_PROJECTION, &projection);
    g_TransformChanged = true;
}

// The camera of the view transform: looking along +z at the view's centre, its up vector turned by angle.
D3DMATRIX ViewCamera(float x, float y, float width, float height, float angle, float eyeZ)
{
    float cx = x + width / 2.0f, cy = y + height / 2.0f;
    // Brought within one turn first, so that a large angle keeps its precision: 3690 degrees
    // becomes 90. At 0 the up vector is (0, 1, 0), and at 90 it is (-1, 0, 0).
    float a = -static_cast<float>(Graphics_AngleWithinTurn(angle)) * kPi / 180.0f;
    D3DVECTOR eye{cx, cy, eyeZ}, target{cx, cy, 0.0f}, up{std::sin(a), std::cos(a), 0.0f};
    D3DMATRIX view;
    Matrix_BuildLookAt(&view, &eye, &target, &up);
    return view;
}

// The inverse of the map that the world gives the plane of 2D drawing (x and y, z = 0), for a world with no
// inverse of its own (one that flattens depth); false when that map flattens the plane too.
bool PlaneInverse(const D3DMATRIX& m, D3DMATRIX* out)
{
    // Only the four x and y terms count, since z is 0 on the plane. A world that scales by 2, 4
    // and 0 has no full inverse, yet its determinant here is 8.
    const double det = double(m._11) * m._22 - double(m._12) * m._21;
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double i11 = m._22 / det, i12 = -m._12 / det, i21 = -m._21 / det, i22 = m._11 / det;
    Matrix_Identity(out);
    out->_11 = float(i11);
    out->_12 = float(i12);
    out->_21 = float(i21);
    out->_22 = float(i22);
    // Undoes the translation after the scaling is undone: with scales 2 and 4 and an offset of
    // (10, 20), both terms are -5, and the point (10, 20) goes back to (0, 0).
    out->_41 = float(-(m._41 * i11 + m._42 * i21));
    out->_42 = float(-(m._41 * i12 + m._42 * i22));
    return true;
}

// Render states are 32-bit words, so a float travels as its bit pattern and not as a converted
// number: 1.0 goes as 0x3F800000.
uint32_t FloatWord(float f)
{
    return std::bit_cast<uint32_t>(f);
}
} // namespace

// Resets only the values recorded here and sends nothing to the cache or the device.
void Graphics_ResetStateFlags()
{
    std::fill(std::begin(g_StageInterpolate), std::end(g_StageInterpolate), true);
    std::fill(std::begin(g_StageRepeat), std::end(g_StageRepeat), false);
    // A game starts in 2D, as a new process does, whatever mode the game before it ended in.
    g_3DMode = false;
    g_2DDepth = 0.0f;
    g_Perspective = true;
    g_Hidden = true;
    g_FogEnabled = false;
    g_FogStart = 0.0f;
    g_FogEnd = 1.0f;
    g_FogColour = 0;
    // The lighting state goes back to off with the cache's states: the shaders' switch follows it.
    g_LightTables.lighting = 0;
}

// Chooses how a drawn pixel joins the one beneath it. A mode outside 1 to 3 gets ordinary alpha
// blending.
void Graphics_SetBlendMode(int32_t mode)
{
    switch (mode)
    {
    // Adds the source, weighted by its alpha, to what is there, so drawing can only brighten.
    case 1:
        RenderStateCache::SetRenderState(GRS_SRCBLEND, D3DBLEND_SRCALPHA);
        RenderStateCache::SetRenderState(GRS_DESTBLEND, D3DBLEND_ONE);
        break;
    // Adds as mode 1 does, but first dims what is there by the source colour, so that bright areas
    // level off instead of clipping.
    case 2:
        RenderStateCache::SetRenderState(GRS_SRCBLEND, D3DBLEND_SRCALPHA);
        RenderStateCache::SetRenderState(GRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
        break;
    // The source adds nothing of its own and only darkens: white turns what is beneath it black,
    // and black leaves it alone.
    case 3:
        RenderStateCache::SetRenderState(GRS_SRCBLEND, D3DBLEND_ZERO);
        RenderStateCache::SetRenderState(GRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
        break;
    default:
        RenderStateCache::SetRenderState(GRS_SRCBLEND, D3DBLEND_SRCALPHA);
        RenderStateCache::SetRenderState(GRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        break;
    }
}

// Takes the device's own D3DBLEND numbers, not the mode numbers of Graphics_SetBlendMode.
void Graphics_SetBlendModeExt(int32_t source, int32_t destination)
{
    RenderStateCache::SetRenderState(GRS_SRCBLEND, static_cast<uint32_t>(source));
    RenderStateCache::SetRenderState(GRS_DESTBLEND, static_cast<uint32_t>(destination));
}

// Packs the channels into the device's bit mask; red and alpha alone give 1 + 8 = 9.
void Graphics_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha)
{
    RenderStateCache::SetRenderState(GRS_COLORWRITEENABLE,
                                     (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u));
}

void Graphics_SetCulling(bool on)
{
    RenderStateCache::SetRenderState(GRS_CULLMODE, on ? 2 : 0);
}

void Graphics_SetHidden(bool on)
{
    g_Hidden = on;
    // The wish is stored in either mode, but depth testing is switched on only in 3D.
    RenderStateCache::SetRenderState(GRS_ZENABLE, g_3DMode && g_Hidden ? 1 : 0);
}

void Graphics_SetLighting(bool on)
{
    RenderStateCache::SetRenderState(GRS_LIGHTING, on ? 1 : 0);
}
void Graphics_SetShading(bool smooth)
{
    RenderStateCache::SetRenderState(GRS_SHADEMODE, smooth ? 2 : 1);
}
void Graphics_SetZWriteEnable(bool on)
{
    RenderStateCache::SetRenderState(GRS_ZWRITEENABLE, on ? 1 : 0);
}

// Without a device the call is dropped, not kept for later.
void Graphics_SetAlphaTest(bool on)
{
    if (g_pD3DDevice) RenderStateCache::SetRenderState(GRS_ALPHATESTENABLE, on ? 1 : 0);
}

bool Graphics_GetAlphaTest()
{
    return RenderStateCache::GetRenderState(GRS_ALPHATESTENABLE) != 0;
}

void Graphics_SetAlphaTestRef(int32_t value)
{
    RenderStateCache::SetRenderState(GRS_ALPHAREF, static_cast<uint32_t>(value));
}

int32_t Graphics_GetAlphaTestRef()
{
    return static_cast<int32_t>(RenderStateCache::GetRenderState(GRS_ALPHAREF));
}

// Runs at most twice: when the fog mode is neither 1 nor 2, a second pass goes through the
// disabled branch, so g_FogEnabled ends false.
void Graphics_SetFog(bool enabled, uint32_t colour, int16_t start, int16_t end)
{
    for (;;)
    {
        g_FogEnabled = enabled;
        g_FogColour = Colour_ToARGB(colour, 255);
        g_FogStart = static_cast<float>(start);
        g_FogEnd = static_cast<float>(end);
        // Colour and range stay in the globals but are not sent while fog is off; a later call
        // that enables fog sends its own.
        if (!enabled)
        {
            RenderStateCache::SetRenderState(GRS_FOGENABLE, 0);
            return;
        }
        int32_t mode = Graphics_GetFogMode();
        if (mode == 1)
        {
            RenderStateCache::SetRenderState(GRS_FOGENABLE, 1);
            RenderStateCache::SetRenderState(GRS_FOGTABLEMODE, 3);
            break;
        }
        if (mode == 2)
        {
            RenderStateCache::SetRenderState(GRS_FOGENABLE, 1);
            RenderStateCache::SetRenderState(GRS_FOGVERTEXMODE, 3);
            RenderStateCache::SetRenderState(GRS_RANGEFOGENABLE, 1);
            break;
        }
        // Neither kind of fog: stored as disabled, keeping its colour and range.
        enabled = false;
    }
    RenderStateCache::SetRenderState(GRS_FOGCOLOR, g_FogColour);
    Graphics_UpdateFogRange();
}

// Under an orthographic projection the distances are scaled to the depth range from 0 to 1: with
// planes at 1 and 32000, a start of 1 becomes 0 and an end of 32000 becomes 1. Otherwise they go
// as plain distances. It reads the planes and the projection kind as they are at the call, so it
// has to run again for fog to follow a new projection.
void Graphics_UpdateFogRange()
{
    if (g_Orthographic)
    {
        double range = static_cast<double>(g_FarPlane) - g_NearPlane;
        RenderStateCache::SetRenderState(
            GRS_FOGSTART, FloatWord(static_cast<float>((g_FogStart - static_cast<double>(g_NearPlane)) / range)));
        RenderStateCache::SetRenderState(
            GRS_FOGEND, FloatWord(static_cast<float>((g_FogEnd - static_cast<double>(g_NearPlane)) / range)));
    }
    else
    {
        RenderStateCache::SetRenderState(GRS_FOGSTART, FloatWord(g_FogStart));
        RenderStateCache::SetRenderState(GRS_FOGEND, FloatWord(g_FogEnd));
    }
}

void Graphics_SetTextureInterpolationExt(int32_t stage, bool on)
{
    // The per-stage arrays have eight entries, so any other stage is ignored.
    if (stage < 0 || stage > 7) return;
    g_StageInterpolate[stage] = on;
    RenderStateCache::SetSamplerState(stage, GSS_MAGFILTER, on ? 0 : 1);
    RenderStateCache::SetSamplerState(stage, GSS_MINFILTER, on ? 0 : 1);
}

void Graphics_SetTextureInterpolation(bool on)
{
    for (int32_t stage = 0; stage < 8; ++stage)
        Graphics_SetTextureInterpolationExt(stage, on);
}

void Graphics_SetTextureRepeatExt(int32_t stage, bool on)
{
    if (stage < 0 || stage > 7) return;
    g_StageRepeat[stage] = on;
    RenderStateCache::SetSamplerState(stage, GSS_ADDRESSU, on ? 0 : 1);
    RenderStateCache::SetSamplerState(stage, GSS_ADDRESSV, on ? 0 : 1);
}

// Overwrites settings made for single stages, so a caller that needs them back has to copy
// g_StageRepeat first.
void Graphics_SetTextureRepeat(bool on)
{
    for (int32_t stage = 0; stage < 8; ++stage)
        Graphics_SetTextureRepeatExt(stage, on);
}

// The first stage answers for all, though Graphics_SetTextureInterpolationExt may have set others
// differently.
bool Graphics_GetTextureInterpolation()
{
    return g_StageInterpolate[0];
}
bool Graphics_GetTextureRepeat()
{
    return g_StageRepeat[0];
}

// Vertices already batched are drawn under the old setting before it changes.
void Graphics_SetTextureBlending(bool on)
{
    FlushVertexBatch();
    Graphics_SetTextureStageBlend(on);
}

// Puts the device into the starting state for drawing, keeping fog and the first stage's repeat
// but unbinding the first stage's texture. Without a device it does nothing.
void Graphics_RestoreRenderStates()
{
    if (!g_pD3DDevice) return;
    g_BaseTextureStage = 0;
    RenderStateCache::SetRenderState(GRS_ALPHABLENDENABLE, 1);
    RenderStateCache::SetRenderState(GRS_ZENABLE, g_3DMode && g_Hidden ? 1 : 0);
    int16_t start = static_cast<int16_t>(g_FogStart), end = static_cast<int16_t>(g_FogEnd);
    // Graphics_SetFog converts its colour to ARGB, so the stored word has to go back to the
    // engine's order first: 0xFF112233 becomes 0x332211. Passing it unchanged would swap red and
    // blue at each restore.
    uint32_t engineColour = ((g_FogColour >> 16) & 0xFF) | (g_FogColour & 0xFF00) | ((g_FogColour & 0xFF) << 16);
    Graphics_SetFog(g_FogEnabled, engineColour, start, end);
    Graphics_SetTexture(0, nullptr);
    // All eight stages take one value here, so settings made for single stages are lost.
    Graphics_SetTextureInterpolation(g_Interpolate);
    FlushVertexBatch();
    Graphics_SetTextureStageBlend(true);
    // The first stage's repeat is spread over the other seven.
    Graphics_SetTextureRepeat(g_StageRepeat[0]);
    // Comes last, so that the states set above go out with it.
    RenderStateCache::FlushAll();
}

void Graphics_ReapplyRenderStates()
{
    if (!g_pD3DDevice) return;
    // A reset returns the device to its defaults while the cache still holds what the game asked for: blending,
    // depth testing, filtering and repeat on each stage go back as the game left them, not as start-up set them.
    g_BaseTextureStage = 0;
    int16_t start = static_cast<int16_t>(g_FogStart), end = static_cast<int16_t>(g_FogEnd);
    uint32_t engineColour = ((g_FogColour >> 16) & 0xFF) | (g_FogColour & 0xFF00) | ((g_FogColour & 0xFF) << 16);
    // The same round trip as in Graphics_RestoreRenderStates: the colour is turned back to the
    // engine's order because this call converts it again.
    Graphics_SetFog(g_FogEnabled, engineColour, start, end);
    // The first stage too: a shader that takes each batch's texture on another stage samples the one the game
    // gave it there.
    Graphics_RebindStageTextures();
    FlushVertexBatch();
    // Keeps the current setting, where Graphics_RestoreRenderStates forces blending on.
    Graphics_SetTextureStageBlend(Graphics_GetTextureStageBlend());
    RenderStateCache::FlushAll();
}

// The view and projection matrices are not rebuilt here; the new mode shows in them at the next
// Graphics_SetViewProjection.
void Graphics_Set3DMode(bool on)
{
    if (g_3DMode == on) return;
    FlushVertexBatch();
    g_3DMode = on;
    g_Perspective = on;
    // Has to follow the change of g_3DMode, which Graphics_SetHidden reads to decide on depth
    // testing.
    Graphics_SetHidden(on);
}

void Graphics_SetPerspective(bool on)
{
    g_Perspective = on;
}

// In 2D the stored depth is 0 whatever is asked. In 3D it is held within 16000 either way, so
// 20000 becomes 16000.
void Graphics_SetDepth(float depth)
{
    // A depth that is no number is 0: clamped it stays no number, and what is drawn at it is drawn nowhere.
    g_2DDepth = g_3DMode && !std::isnan(depth) ? std::clamp(depth, -16000.0f, 16000.0f) : 0.0f;
}

float Graphics_GetDepth()
{
    return g_2DDepth;
}

// Records the view rectangle, works out its bounds and sets both matrices. Perspective is used
// only when 3D mode and g_Perspective are both on.
void Graphics_SetViewProjection(float x, float y, float width, float height, float angle)
{
    g_ViewRectX = x;
    g_ViewRectY = y;
    g_ViewRectWidth = width;
    g_ViewRectHeight = height;
    g_ViewRectAngle = angle;
    Graphics_ComputeViewBounds(x, y, width, height, angle);
    D3DMATRIX view, projection;
    if (g_3DMode && g_Perspective)
    {
        // The eye stands one view width in front of z = 0, and the near plane at distance 1 is 1
        // wide, so the plane z = 0 shows exactly the view. A view of 640 by 480 has its eye at z =
        // -640 and a near plane of 1 by 0.75.
        view = ViewCamera(x, y, width, height, angle, -width);
        Matrix_BuildPerspective(&projection, 1.0f, height / width, 1.0f, 32000.0f);
        g_Orthographic = false;
    }
    else
    {
        // The eye stands 16000 in front of z = 0 with the far plane at 32000, so depths up to
        // 16000 are within reach. The height is negated only outside 3D mode.
        view = ViewCamera(x, y, width, height, angle, -16000.0f);
        // 2D runs with y growing downwards.
        Matrix_BuildOrtho(&projection, width, g_3DMode ? height : -height, 1.0f, 32000.0f);
        g_Orthographic = true;
    }
    g_NearPlane = 1.0f;
    g_FarPlane = 32000.0f;
    SetTransformMatrix(MATRIX_VIEW, &view);
    SetTransformMatrix(MATRIX_PROJECTION, &projection);
}

void Graphics_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!g_pD3DDevice) return;
    // What is batched was meant for the old viewport, so it is drawn before the change.
    FlushVertexBatch();
    g_ViewportX = x;
    g_ViewportY = y;
    g_ViewportWidth = width;
    g_ViewportHeight = height;
    Graphics_SetDeviceViewport(x, y, width, height);
}

// The size is cut to the display's before it is compared, so asking again for something too large
// changes nothing.
void Graphics_SetWindowSize(int32_t width, int32_t height)
{
    width = std::min(width, Display_GetWidth());
    height = std::min(height, Display_GetHeight());
    if (width == g_GraphicsWidth && height == g_GraphicsHeight) return;
    g_GraphicsWidth = width;
    g_GraphicsHeight = height;
    if (g_pD3DDevice)
    {
        FlushVertexBatch();
        Graphics_SetViewport(0, 0, width, height);
        // The view goes back to the whole window, unrotated, with its corner at (0, 0).
        Graphics_SetViewProjection(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
    }
}

void Graphics_GetScreenSize(int32_t* width, int32_t* height)
{
    *width = g_GraphicsWidth;
    *height = g_GraphicsHeight;
}

void Graphics_MarkTransformDirty()
{
    g_TransformChanged = true;
}

// The sign is kept, so -450 gives -90. An infinity or a number that is none comes back as it was.
double Graphics_AngleWithinTurn(float degrees)
{
    return std::isfinite(degrees) ? std::fmod(double(degrees), 360.0) : degrees;
}

void Graphics_ComputeViewBounds(float x, float y, float w, float h, float angle)
{
    // Truncated toward zero; a view beyond the 32-bit range (or not a number) is held at its limits. A view of a
    // negative width or height shows its rectangle mirrored about the same centre: the bounds are that
    // rectangle's, left of right and top above bottom, as the tiling and culling that read them take them.
    if (w < 0)
    {
        // w is negative here, so adding it moves x to the true left edge: x = 100 with w = -50
        // becomes x = 50 with w = 50.
        x += w;
        w = -w;
    }
    if (h < 0)
    {
        y += h;
        h = -h;
    }
    if (std::fabs(angle) < 0.001f)
    {
        // The margin of 0.999 before truncation widens the bounds outwards, so that pixels partly
        // in view count: x = 10.5 with a width of 100 gives 9 to 111.
        g_ViewBoundsLeft = Real_ClampInt32(x - 0.999f);
        g_ViewBoundsTop = Real_ClampInt32(y - 0.999f);
        g_ViewBoundsRight = Real_ClampInt32(x + w + 0.999f);
        g_ViewBoundsBottom = Real_ClampInt32(y + h + 0.999f);
        return;
    }
    angle = static_cast<float>(Graphics_AngleWithinTurn(angle));
    float s = std::fabs(std::sin(angle * kPi / 180.0f));
    float c = std::fabs(std::cos(angle * kPi / 180.0f));
    // The size of the upright box around the turned rectangle. The absolute sine and cosine make
    // one formula serve all quadrants: 100 by 50 turned by 90 degrees becomes about 50 by 100,
    // running from 25 to 75 across and from -25 to 75 down when x and y are 0.
    float bw = c * w + s * h, bh = s * w + c * h;
    g_ViewBoundsLeft = Real_ClampInt32((w - bw) / 2.0f + x);
    g_ViewBoundsTop = Real_ClampInt32((h - bh) / 2.0f + y);
    g_ViewBoundsRight = Real_ClampInt32((bw + w) / 2.0f + x);
    g_ViewBoundsBottom = Real_ClampInt32((bh + h) / 2.0f + y);
}

void Graphics_GetViewBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom)
{
    *left = g_ViewBoundsLeft;
    *top = g_ViewBoundsTop;
    *right = g_ViewBoundsRight;
    *bottom = g_ViewBoundsBottom;
}

// Carries the view's corners back through the world matrix, so that untransformed coordinates can
// be compared with the result directly. Under a world scaling of 2, bounds of 0 to 640 become 0 to
// 320.
void Graphics_UpdateCullRect()
{
    if (!g_TransformChanged) return;
    D3DMATRIX world = World(), inverse;
    // Falls back in steps: the full inverse, then the inverse for the drawing plane alone, then
    // the identity, with which the rectangle equals the view bounds.
    if (!Matrix_Inverse(&inverse, &world) && !PlaneInverse(world, &inverse)) Matrix_Identity(&inverse);
    const float corners[4][2] = {{static_cast<float>(g_ViewBoundsLeft), static_cast<float>(g_ViewBoundsTop)},
                                 {static_cast<float>(g_ViewBoundsRight), static_cast<float>(g_ViewBoundsTop)},
                                 {static_cast<float>(g_ViewBoundsRight), static_cast<float>(g_ViewBoundsBottom)},
                                 {static_cast<float>(g_ViewBoundsLeft), static_cast<float>(g_ViewBoundsBottom)}};
    for (int i = 0; i < 4; ++i)
    {
        float x = corners[i][0], y = corners[i][1];
        const int32_t tx = Real_ClampInt32(x * inverse._11 + y * inverse._21 + inverse._41);
        const int32_t ty = Real_ClampInt32(x * inverse._12 + y * inverse._22 + inverse._42);
        // The first corner sets the limits and the other three widen them, so a rotated world
        // still gives an upright rectangle around all four.
        g_CullMinX = i == 0 ? tx : std::min(g_CullMinX, tx);
        g_CullMaxX = i == 0 ? tx : std::max(g_CullMaxX, tx);
        g_CullMinY = i == 0 ? ty : std::min(g_CullMinY, ty);
        g_CullMaxY = i == 0 ? ty : std::max(g_CullMaxY, ty);
    }
    g_TransformChanged = false;
}

// Allows four tiles for each pixel that can show, and never fewer than 1,048,576 in all. A
// viewport of 640 by 480 allows 1,228,800, while an area of 100 by 100 falls back to the lower
// limit.
bool Graphics_TilingAffordable(double tiles, double areaWidth, double areaHeight)
{
    if (!std::isfinite(tiles) || !std::isfinite(areaWidth) || !std::isfinite(areaHeight)) return false;
    // Each side counts as at least one pixel, and a negative size counts by its length.
    double pixels = std::max(1.0, std::fabs(areaWidth)) * std::max(1.0, std::fabs(areaHeight));
    if (g_ViewportWidth > 0 && g_ViewportHeight > 0)
        pixels = std::min(pixels, double(g_ViewportWidth) * double(g_ViewportHeight));
    return tiles <= std::max(4.0 * pixels, double(1 << 20));
}

// Narrows the range of tile positions to those that can touch the culling rectangle. The piece
// values are a tile's edges relative to its position. False means nothing is in view and leaves
// the four outputs unchanged.
bool Graphics_ClipTiledArea(double pieceLeft, double pieceTop, double pieceRight, double pieceBottom, float* left,
                            float* top, float* width, float* height)
{
    // Tiles wholly outside the view change no pixel; without them a tiny image tiled over a huge room costs what
    // the view holds instead of a tile for every piece of the room.
    if (g_SpriteCullingOff || !g_Orthographic) return true;
    if (!std::isfinite(pieceLeft) || !std::isfinite(pieceTop) || !std::isfinite(pieceRight) ||
        !std::isfinite(pieceBottom))
        return true;
    // Forces a fresh rectangle: Graphics_ComputeViewBounds changes the bounds without raising the
    // flag itself, so one from an earlier view could be used otherwise.
    Graphics_MarkTransformDirty();
    Graphics_UpdateCullRect();
    // A tile still shows while its far edge is inside, so the range starts one piece early. With
    // culling from 0 to 640, a piece from 0 to 16 and an area from -1000 to 2000, the positions
    // run from -16 to 640. Taking the larger and smaller edge covers mirrored pieces, and the
    // result is not rounded to whole tiles.
    const double l = std::max(double(*left), double(g_CullMinX) - std::max(pieceLeft, pieceRight));
    const double t = std::max(double(*top), double(g_CullMinY) - std::max(pieceTop, pieceBottom));
    const double r = std::min(double(*left) + double(*width), double(g_CullMaxX) - std::min(pieceLeft, pieceRight));
    const double b = std::min(double(*top) + double(*height), double(g_CullMaxY) - std::min(pieceTop, pieceBottom));
    // Written as a negated test so that a value that is no number also counts as nothing to draw.
    if (!(l < r && t < b)) return false;
    *left = float(l);
    *top = float(t);
    *width = float(r - l);
    *height = float(b - t);
    return true;
}

// This and the Set functions after it replace the whole world matrix, while the Add functions
// build on what is there.
void Graphics_TransformSetIdentity()
{
    D3DMATRIX m;
    Matrix_Identity(&m);
    SetWorld(m);
}

void Graphics_TransformSetTranslation(float x, float y, float z)
{
    SetWorld(Translation(x, y, z));
}
void Graphics_TransformSetScaling(float x, float y, float z)
{
    SetWorld(Scaling(x, y, z));
}
void Graphics_TransformSetRotationX(float angle)
{
    SetWorld(RotationX(angle));
}
void Graphics_TransformSetRotationY(float angle)
{
    SetWorld(RotationY(angle));
}
void Graphics_TransformSetRotationZ(float angle)
{
    SetWorld(RotationZ(angle));
}
void Graphics_TransformSetRotationAxis(float x, float y, float z, float angle)
{
    SetWorld(RotationAxis(x, y, z, angle));
}
// An added step acts on the result of the earlier ones, so order matters: a translation of 10
// followed by a scaling of 2 moves by 20, the other order by 10.
void Graphics_TransformAddTranslation(float x, float y, float z)
{
    AddToWorld(Translation(x, y, z));
}
void Graphics_TransformAddScaling(float x, float y, float z)
{
    AddToWorld(Scaling(x, y, z));
}
void Graphics_TransformAddRotationX(float angle)
{
    AddToWorld(RotationX(angle));
}
void Graphics_TransformAddRotationY(float angle)
{
    AddToWorld(RotationY(angle));
}
void Graphics_TransformAddRotationZ(float angle)
{
    AddToWorld(RotationZ(angle));
}
void Graphics_TransformAddRotationAxis(float x, float y, float z, float angle)
{
    AddToWorld(RotationAxis(x, y, z, angle));
}

// Only the index goes back; the world matrix stays as it is.
void Graphics_TransformStackClear()
{
    s_TransformTop = -1;
}

// Also lifts the culling switch that Graphics_SetProjectionOrtho sets.
void Graphics_ResetTransforms()
{
    D3DMATRIX identity;
    Matrix_Identity(&identity);
    SetWorld(identity);
    Graphics_TransformStackClear();
    g_SpriteCullingOff = false;
}
bool Graphics_TransformStackEmpty()
{
    return s_TransformTop < 0;
}

bool Graphics_TransformStackPush()
{
    // The stack holds 51 matrices although pushes stop at a top of 50.
    if (s_TransformTop >= TRANSFORM_STACK_SIZE - 1) return false;
    ++s_TransformTop;
    // Stores a copy and leaves the world matrix in force, so drawing goes on unchanged after a
    // push.
    s_TransformStack[s_TransformTop] = World();
    return true;
}

// Restores the last matrix and removes it. Graphics_TransformStackTop restores it but keeps it,
// and Graphics_TransformStackDiscard removes it without touching the world. All three return false
// and change nothing on an empty stack.
bool Graphics_TransformStackPop()
{
    if (s_TransformTop < 0) return false;
    SetWorld(s_TransformStack[s_TransformTop]);
    --s_TransformTop;
    return true;
}

bool Graphics_TransformStackTop()
{
    if (s_TransformTop < 0) return false;
    SetWorld(s_TransformStack[s_TransformTop]);
    return true;
}

bool Graphics_TransformStackDiscard()
{
    if (s_TransformTop < 0) return false;
    --s_TransformTop;
    return true;
}

void Graphics_TransformVertex(float* x, float* y, float* z)
{
    D3DMATRIX m = World();
    // All three inputs are copied first, because the results are written over them and each result
    // needs every input.
    float ix = *x, iy = *y, iz = *z;
    *x = ix * m._11 + iy * m._21 + iz * m._31 + m._41;
    *y = ix * m._12 + iy * m._22 + iz * m._32 + m._42;
    *z = ix * m._13 + iy * m._23 + iz * m._33 + m._43;
}

// Changes the view only; the projection and its planes stay as they were.
void Graphics_SetProjection(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                            float upY, float upZ)
{
    D3DVECTOR eye{fromX, fromY, fromZ}, target{toX, toY, toZ}, up{upX, upY, upZ};
    D3DMATRIX view;
    Matrix_BuildLookAt(&view, &eye, &target, &up);
    SetView(view);
}

void Graphics_SetProjectionExt(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                               float upY, float upZ, float angle, float aspect, float nearZ, float farZ)
{
    Graphics_SetProjection(fromX, fromY, fromZ, toX, toY, toZ, upX, upY, upZ);
    g_NearPlane = nearZ;
    g_FarPlane = farZ;
    g_Orthographic = false;
    D3DMATRIX projection;
    // The field of view comes in degrees and is converted here, so 60 goes on as about 1.047.
    Matrix_BuildPerspectiveFov(&projection, angle * kPi / 180.0f, aspect, nearZ, farZ);
    SetProjectionMatrix(projection);
    g_SpriteCullingOff = false;
}

// Uses a negated height in 3D mode too, unlike Graphics_SetViewProjection.
void Graphics_SetProjectionOrtho(float x, float y, float width, float height, float angle)
{
    SetView(ViewCamera(x, y, width, height, angle, -16000.0f));
    g_NearPlane = 1.0f;
    g_FarPlane = 32000.0f;
    g_Orthographic = true;
    D3DMATRIX projection;
    Matrix_BuildOrtho(&projection, width, -height, 1.0f, 32000.0f);
    SetProjectionMatrix(projection);
    // The view bounds are not worked out again here and still describe the earlier view; with this
    // flag set, Graphics_ClipTiledArea leaves the area whole instead of clipping against them.
    g_SpriteCullingOff = true;
}

// Gives the perspective view of Graphics_SetViewProjection whatever the mode, without changing the
// stored view rectangle or its bounds.
void Graphics_SetProjectionPerspective(float x, float y, float width, float height, float angle)
{
    SetView(ViewCamera(x, y, width, height, angle, -width));
    g_NearPlane = 1.0f;
    g_FarPlane = 32000.0f;
    g_Orthographic = false;
    D3DMATRIX projection;
    Matrix_BuildPerspective(&projection, 1.0f, height / width, 1.0f, 32000.0f);
    SetProjectionMatrix(projection);
    g_SpriteCullingOff = false;
}

uint32_t Graphics_GetPixel(int32_t x, int32_t y)
{
    int32_t w = 1, h = 1;
    // A surface that is the target is read over its whole size, which may reach past the window's.
    const int32_t target = Surface_GetTarget();
    const int32_t limitWidth = target >= 0 ? Surface_GetWidth(target) : g_GraphicsWidth;
    const int32_t limitHeight = target >= 0 ? Surface_GetHeight(target) : g_GraphicsHeight;
    auto* pixels = static_cast<uint32_t*>(Graphics_ReadBackBuffer(limitWidth, limitHeight, x, y, &w, &h));
    // A failed read gives 0, which a pixel that is black with zero alpha gives as well.
    if (!pixels) return 0;
    uint32_t p = pixels[0];
    // The block belongs to this function after the read, so the pixel is copied out before it is
    // freed.
    MemoryManager::Free(pixels);
    // Swaps red and blue to reach the engine's order and leaves alpha and green in place:
    // 0xFF112233 becomes 0xFF332211.
    return (p & 0xFF00FF00u) | ((p >> 16) & 0xFF) | ((p & 0xFF) << 16);
}
