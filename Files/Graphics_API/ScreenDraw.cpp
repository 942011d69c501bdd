// The frame's picture state below the room: the application surface's settings and pending resize, the
// view-mouse table, the GUI layer's transform and the copy of a surface to the window.
#include "Files/Graphics_API/ScreenDraw.h"

#include "Files/Base/Checked.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/MainWindow.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"

#include <algorithm>
#include <cmath>
#include <iterator>

bool g_AppSurfaceEnabled = true;
bool g_AppSurfaceDrawEnabled = true;
int32_t g_AppSurfaceDefaultWidth = 0, g_AppSurfaceDefaultHeight = 0;
int32_t g_GUIWidth = -1, g_GUIHeight = -1;
bool g_GUIMaximise = false;
float g_GUIMaximiseXOffset = GUI_OFFSET_NOT_SET, g_GUIMaximiseYOffset = GUI_OFFSET_NOT_SET;
float g_GUIMaximiseXScale = 1.0f, g_GUIMaximiseYScale = 1.0f;
uint32_t g_WindowColour = 0xFF000000u;
CInstance* g_CurrentDrawInstance = nullptr;
int32_t g_ViewCurrent = 0;
float g_PortScaleX = 1.0f, g_PortScaleY = 1.0f;
int32_t g_AppRectX = 0, g_AppRectY = 0, g_AppRectWidth = 0, g_AppRectHeight = 0;
ViewMouseEntry g_ViewMouse[VIEW_MOUSE_ENTRIES];
int32_t g_ViewMouseCount = 0;

namespace
{
bool s_AppSurfaceInUse = true;
bool s_ResizePending = false;
int32_t s_ResizeWidth = 0, s_ResizeHeight = 0;
bool s_DrawingGUI = false;
bool s_DrawingScreen = false;
// The GUI layer's rectangle in its own coordinates, as its transform last left it.
ViewRectangle s_GUIRect{};

int32_t WindowWidth()
{
    return g_BackBufferWidth;
}
int32_t WindowHeight()
{
    return g_BackBufferHeight;
}
} // namespace

// The size the room is drawn at: the application surface's own. A resize asked for in the middle of a frame
// records the new size at once but makes the surface anew only at the next frame's start.
void AppSurface_DrawSize(int32_t* width, int32_t* height)
{
    const SurfaceEntry* entry = Surface_Find(g_ApplicationSurface);
    *width = entry != nullptr ? entry->width : g_ApplicationSurfaceWidth;
    *height = entry != nullptr ? entry->height : g_ApplicationSurfaceHeight;
}

void AppSurface_RequestResize(int32_t width, int32_t height)
{
    s_ResizePending = true;
    s_ResizeWidth = width;
    s_ResizeHeight = height;
    g_ApplicationSurfaceWidth = width;
    g_ApplicationSurfaceHeight = height;
}

bool AppSurface_InUse()
{
    return s_AppSurfaceInUse;
}
void AppSurface_SetInUse(bool inUse)
{
    s_AppSurfaceInUse = inUse;
}

bool AppSurface_TakeResize(int32_t* width, int32_t* height)
{
    if (!s_ResizePending) return false;
    s_ResizePending = false;
    *width = s_ResizeWidth;
    *height = s_ResizeHeight;
    return true;
}

bool Draw_ScreenInProgress()
{
    return s_DrawingScreen;
}
void Draw_SetScreenInProgress(bool drawing)
{
    s_DrawingScreen = drawing;
}

void ViewMouse_Clear()
{
    for (ViewMouseEntry& e : g_ViewMouse)
        e.inUse = 0;
    g_ViewMouseCount = 0;
}

void AppSurface_Draw(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height, bool keepAspect,
                     bool interpolate, bool resetStates)
{
    FlushVertexBatch();
    const SurfaceEntry* entry = Surface_Find(surface);
    DeviceTexture* texture = entry != nullptr ? Texture_GetDeviceTexture(entry->texture) : nullptr;
    if (texture == nullptr) return;
    // Made on demand, the surface's device objects come at its first use: a target the device could not make
    // holds no picture, and copied it would cover the window as an untextured white rectangle.
    DeviceTexture_EnsureCreated(texture);
    if (texture->texture == nullptr) return;
    if (resetStates)
    {
        RenderStateCache::Save();
        RenderStateCache::SetRenderState(GRS_CULLMODE, 0);
        RenderStateCache::SetRenderState(GRS_ZENABLE, 0);
        RenderStateCache::SetRenderState(GRS_LIGHTING, 0);
        RenderStateCache::SetRenderState(GRS_FOGENABLE, 0);
        RenderStateCache::SetRenderState(GRS_ALPHABLENDENABLE, 0);
        RenderStateCache::SetRenderState(GRS_ALPHATESTENABLE, 0);
        RenderStateCache::SetRenderState(GRS_STENCILENABLE, 0);
    }
    // The filter comes back stage by stage: a further stage a shader samples keeps its own.
    bool wasInterpolating[std::size(g_StageInterpolate)];
    std::copy(std::begin(g_StageInterpolate), std::end(g_StageInterpolate), std::begin(wasInterpolating));
    Graphics_SetTextureInterpolation(interpolate);
    float drawX = float(x), drawY = float(y), drawW = float(width), drawH = float(height);
    if (keepAspect && entry->height > 0)
    {
        const float aspect = float(entry->width) / float(entry->height);
        if (drawH > drawW / aspect)
        {
            const float h = drawW / aspect;
            drawY += (drawH - h) / 2;
            drawH = h;
        }
        else if (drawH < drawW / aspect)
        {
            const float w = drawH * aspect;
            drawX += (drawW - w) / 2;
            drawW = w;
        }
    }
    Surface_DrawStretched(surface, drawX, drawY, drawW, drawH, 0xFFFFFF, 1.0f);
    FlushVertexBatch();
    for (int32_t stage = 0; stage < static_cast<int32_t>(std::size(wasInterpolating)); ++stage)
        Graphics_SetTextureInterpolationExt(stage, wasInterpolating[stage]);
    if (resetStates)
    {
        g_AppRectX = int32_t(drawX);
        g_AppRectY = 0;
        g_AppRectWidth = int32_t(drawW);
        g_AppRectHeight = WindowHeight();
        RenderStateCache::Restore();
    }
}

bool GUI_IsDrawing()
{
    return s_DrawingGUI;
}
void GUI_SetDrawing(bool drawing)
{
    s_DrawingGUI = drawing;
}

const ViewRectangle& GUI_CullRectangle()
{
    return s_GUIRect;
}

void GUI_ComputeTransform(D3DMATRIX* view, D3DMATRIX* inverse, float* xscale, float* yscale, float* xoffset,
                          float* yoffset)
{
    const float ww = float(WindowWidth()), wh = float(WindowHeight());
    if (g_GUIMaximise)
    {
        *xoffset = -std::floor(ww / 2);
        *yoffset = -std::floor(wh / 2);
        // An offset that is no number counts as not set, as a scale that is no positive number counts as 1; an
        // infinite one moves the layer as far as it says.
        if (!std::isnan(g_GUIMaximiseXOffset) && g_GUIMaximiseXOffset != GUI_OFFSET_NOT_SET)
            *xoffset += g_GUIMaximiseXOffset;
        if (!std::isnan(g_GUIMaximiseYOffset) && g_GUIMaximiseYOffset != GUI_OFFSET_NOT_SET)
            *yoffset += g_GUIMaximiseYOffset;
        *xscale = Scale_OrOne(g_GUIMaximiseXScale);
        *yscale = Scale_OrOne(g_GUIMaximiseYScale);
    }
    else
    {
        // The rectangle the picture lies in, the one the mouse is mapped through: with bars above and below
        // its height is not the window's.
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        Window_GetApplicationRect(&left, &top, &right, &bottom);
        const float aw = right > left ? float(right - left) : ww;
        const float ah = bottom > top ? float(bottom - top) : wh;
        // A GUI side that is not set counts as the window's, at scale 1.
        *xscale = g_GUIWidth > 0 ? Scale_OrOne(aw / float(g_GUIWidth)) : 1.0f;
        *yscale = g_GUIHeight > 0 ? Scale_OrOne(ah / float(g_GUIHeight)) : 1.0f;
        *xoffset = -std::floor(aw / 2);
        *yoffset = -std::floor(ah / 2);
    }
    Matrix_Identity(view);
    view->_11 = *xscale;
    view->_22 = *yscale;
    view->_41 = *xoffset;
    view->_42 = *yoffset;
    view->_43 = 1.0f;
    Matrix_Identity(inverse);
    inverse->_11 = 1.0f / *xscale;
    inverse->_22 = 1.0f / *yscale;
    inverse->_41 = -(ww / 2 + *xoffset) / *xscale;
    inverse->_42 = -(wh / 2 + *yoffset) / *yscale;
    inverse->_43 = -1.0f;
}

void GUI_UpdateTransform()
{
    D3DMATRIX view, inverse;
    float xs, ys, xo, yo;
    GUI_ComputeTransform(&view, &inverse, &xs, &ys, &xo, &yo);
    SetTransformMatrix(MATRIX_VIEW, &view);
    const float w = float(WindowWidth()), h = float(WindowHeight());
    // Offsets and scales are the game's: a rectangle beyond the 32-bit range is held at its limits.
    s_GUIRect = {Real_ClampInt32(std::floor((-w / 2 - xo) / xs)), Real_ClampInt32(std::floor((-h / 2 - yo) / ys)),
                 Real_ClampInt32(std::ceil((w / 2 - xo) / xs)), Real_ClampInt32(std::ceil((h / 2 - yo) / ys))};
    g_ViewBoundsLeft = s_GUIRect.left;
    g_ViewBoundsTop = s_GUIRect.top;
    g_ViewBoundsRight = s_GUIRect.right;
    g_ViewBoundsBottom = s_GUIRect.bottom;
    Graphics_MarkTransformDirty();
}

void GUI_BeginDraw()
{
    Graphics_SetViewport(0, 0, WindowWidth(), WindowHeight());
    D3DMATRIX projection;
    Matrix_BuildOrtho(&projection, float(WindowWidth()), -float(WindowHeight()), 1.0f, 32000.0f);
    SetTransformMatrix(MATRIX_PROJECTION, &projection);
    GUI_UpdateTransform();
}

