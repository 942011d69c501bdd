// The window layer: the small operations through which the window built-ins, input and the screen draw
// read and change the main window, the mapping of the mouse through views, and the system built-ins.
#pragma once

#include "Files/Base/RValue.h"
#include "Files/Graphics_API/MainWindow.h"

#include <cstdint>

class CInstance;

// A game started in the same process (a game change) begins with the window layer's state as a new process
// does: no size limits, the default cursor constant and no base size recorded.
void Window_ResetForGame();

void Window_SetPosition(int32_t x, int32_t y);
int32_t Window_GetX();
int32_t Window_GetY();
int32_t Window_GetWidth();
int32_t Window_GetHeight();
void Window_SetSize(int32_t width, int32_t height);
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
void Window_SetMinWidth(int32_t size);
void Window_SetMaxWidth(int32_t size);
void Window_SetMinHeight(int32_t size);
void Window_SetMaxHeight(int32_t size);
int32_t Window_GetBaseWidth();
int32_t Window_GetBaseHeight();
void Window_SetBaseSize(int32_t width, int32_t height);
void Window_SetCursor(int32_t cursor);
int32_t Window_GetCursor();
void Window_SetColour(int32_t colour);
int32_t Window_GetColour();
// Per monitor the display layer enumerated, eight reals into out (room for capacity reals): the part of the
// rectangle inside the monitor's work area (four zeros when it misses) and the work area. Answers the count.
int32_t Window_GetVisibleRects(double x1, double y1, double x2, double y2, double* out, int32_t capacity);
void Window_MouseSet(int32_t x, int32_t y);
int32_t Window_MouseGetX();
int32_t Window_MouseGetY();
double Window_ViewMouseGetX(int32_t view);
double Window_ViewMouseGetY(int32_t view);
double Window_GetViewsMouseX(int32_t device);
double Window_GetViewsMouseY(int32_t device);
void Window_RoomToWindow(int32_t view, float x, float y, int32_t* outX, int32_t* outY);
bool Window_HasFocus();
// Whether the game window is the active window (freeze-when-inactive).
bool Window_IsActive();

// The window-to-GUI matrix of the screen draw's GUI transform (16 floats, row vectors).
void Window_GetGUIMatrix(float* matrix);

// The view-mouse table is the screen draw's (g_ViewMouse): entries 0 to 7 are refilled every frame.
void ViewMouse_Set(int32_t index, float portX, float portY, float portW, float portH, float viewX, float viewY,
                   float viewW, float viewH, float angle, int32_t surfaceId);
void ViewMouse_Clear(int32_t index);
// Outputs stay as they are for a view index out of range, an entry not in use or an empty port.
void ViewMouse_WindowToRoom(int32_t view, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);
void ViewMouse_WindowToRoomViews(int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);
// What that mapping reads of the room being played, which the room module keeps; set once at start-up
// (Run_InstallBaseHooks). Unset, the room has no size and no view shows in the window.
struct WindowRoomHooks
{
    void (*Size)(int32_t* width, int32_t* height) = nullptr;
    // Whether the room's view of that index is on and drawn to the window, not to a surface.
    bool (*ViewInWindow)(int32_t view) = nullptr;
};
extern WindowRoomHooks g_WindowRoomHooks;
void Window_DeviceMouseToRoom(int32_t* x, int32_t* y, int32_t device);
// A window position in room coordinates, through the view under it as the mouse position goes.
void Window_PointToRoom(int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);

// Rewrites "#" as a carriage return and "\#" as "#", in place; answers the character count.
int32_t Text_HashToNewline(char* text);

// The system built-ins that the general registrar adds.
void F_SetProgramPriority(RValue* result, CInstance* self, CInstance* other, int32_t count, RValue* arguments);
void F_ClipboardHasText(RValue* result, CInstance* self, CInstance* other, int32_t count, RValue* arguments);
void F_ClipboardGetText(RValue* result, CInstance* self, CInstance* other, int32_t count, RValue* arguments);
void F_ClipboardSetText(RValue* result, CInstance* self, CInstance* other, int32_t count, RValue* arguments);
void F_WindowHandle(RValue* result, CInstance* self, CInstance* other, int32_t count, RValue* arguments);
void F_WindowDevice(RValue* result, CInstance* self, CInstance* other, int32_t count, RValue* arguments);
void F_SetApplicationTitle(RValue* result, CInstance* self, CInstance* other, int32_t count, RValue* arguments);
