// Stand-in for the input devices until they land: no key, button, wheel, pad or joystick is ever down, the
// mouse stays at 0,0 and the window is always active and visible.
#include "Files/Run/Run_Services.h"
#include "Win32/RuntimeErrorReporting_Stub.h"

IOKeyTables IO_KeyTables = {};
uint32_t IO_JoystickWord = 0;
bool IO_WindowVisible = true;

void IO_Update()
{
    for (int32_t k = 0; k < 256; ++k)
    {
        IO_KeyTables.pressed[k] = 0;
        IO_KeyTables.released[k] = 0;
    }
}
void IO_Clear() {}
bool IO_ButtonDown(int32_t, int32_t)
{
    return false;
}
bool IO_ButtonPressed(int32_t, int32_t)
{
    return false;
}
bool IO_ButtonReleased(int32_t, int32_t)
{
    return false;
}
bool IO_WheelUp(int32_t)
{
    return false;
}
bool IO_WheelDown(int32_t)
{
    return false;
}
double Window_GetViewsMouseX(int32_t)
{
    return 0.0;
}
double Window_GetViewsMouseY(int32_t)
{
    return 0.0;
}
void Window_SetCursor(int32_t) {}
void IO_DrawVirtualButtons() {}
void IO_ResetVirtualKeys() {}
bool Window_IsActive()
{
    return true;
}
bool Joystick_ReadPosition(int32_t, JoystickPosition*)
{
    return false;
}
int32_t Gamepad_Connected(int32_t*, int32_t)
{
    return 0;
}
void IO_GetMousePosition(int32_t* x, int32_t* y)
{
    *x = 0;
    *y = 0;
}
