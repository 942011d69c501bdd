// The frame's picture state below the room: the application surface's settings, the ports' scale and the
// view-mouse table, the GUI layer's transform and the copy of a surface to the window. The room's own drawing
// into them is the run module's (Files/Run/Run_ScreenDraw.h).
#pragma once

#include "Host/D3D9/D3D9Types.h"

#include <cmath>
#include <cstdint>

class CInstance;

// Application-surface settings.
extern bool g_AppSurfaceEnabled;
extern bool g_AppSurfaceDrawEnabled;
extern int32_t g_AppSurfaceDefaultWidth, g_AppSurfaceDefaultHeight;
// A resize asked for the application surface, applied by the next frame.
void AppSurface_RequestResize(int32_t width, int32_t height);
// Takes the resize asked for since the last frame: false when none was.
bool AppSurface_TakeResize(int32_t* width, int32_t* height);
// The size the room is drawn at: the application surface's own, or its recorded size while it has none.
void AppSurface_DrawSize(int32_t* width, int32_t* height);
// Whether the last frame drew into the application surface (switched on again, it is not until the next).
bool AppSurface_InUse();
void AppSurface_SetInUse(bool inUse);
// Whether the screen is being drawn: its draw events are running.
bool Draw_ScreenInProgress();
void Draw_SetScreenInProgress(bool drawing);

// GUI settings; a side of -1 (or anything not above 0) is not set.
extern int32_t g_GUIWidth, g_GUIHeight;
extern bool g_GUIMaximise;
extern float g_GUIMaximiseXOffset, g_GUIMaximiseYOffset, g_GUIMaximiseXScale, g_GUIMaximiseYScale;
constexpr float GUI_OFFSET_NOT_SET = 2147483648.0f;

// The window's colour (engine colour) for the clears of the frame.
extern uint32_t g_WindowColour;
// The instance whose sprite is being drawn on its behalf, or null.
extern CInstance* g_CurrentDrawInstance;
// The view being drawn, 0 outside view drawing.
extern int32_t g_ViewCurrent;
extern float g_PortScaleX, g_PortScaleY;
// Where the application surface was copied to in the window (mouse mapping).
extern int32_t g_AppRectX, g_AppRectY, g_AppRectWidth, g_AppRectHeight;

struct ViewMouseEntry
{
    uint8_t inUse;
    float viewX, viewY, viewW, viewH;
    float portX, portY, portW, portH, angle;
    int32_t surface;
};
constexpr int32_t VIEW_MOUSE_ENTRIES = 32;
extern ViewMouseEntry g_ViewMouse[VIEW_MOUSE_ENTRIES];
extern int32_t g_ViewMouseCount;
void ViewMouse_Clear();

struct ViewRectangle
{
    int32_t left, top, right, bottom;
};

void AppSurface_Draw(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height, bool keepAspect,
                     bool interpolate, bool resetStates);
bool GUI_IsDrawing();
void GUI_SetDrawing(bool drawing);
void GUI_BeginDraw();
void GUI_UpdateTransform();
void GUI_ComputeTransform(D3DMATRIX* view, D3DMATRIX* inverse, float* xscale, float* yscale, float* xoffset,
                          float* yoffset);
// The GUI layer's rectangle in its own coordinates, as its transform was last worked out.
const ViewRectangle& GUI_CullRectangle();

// A scale the game gave, or 1 when it is not a positive number.
inline float Scale_OrOne(float value)
{
    return std::isfinite(value) && value > 0.0f ? value : 1.0f;
}
