// The main window's input messages as input events: keys, characters, the mouse, the wheel and device changes.
#include "Files/IO/IO_Main.h"

#include "Files/Graphics_API/Display.h"
#include "Files/IO/Gamepad.h"

namespace
{
// The key goes out under its own code first, then Alt, Control and Shift a second time as left or
// right: left Control gives VK_CONTROL, then VK_LCONTROL. ReportKeyUp must mirror this, or one of
// the two codes stays down.
void ReportKeyDown(WPARAM key, LPARAM lParam)
{
    // Bit 30 is set when the key was already down before this message, so auto-repeats carry 1 and
    // a first press 0.
    int32_t repeat = (lParam >> 30) & 1;
    // Bit 24 marks an extended key, which tells right Alt and right Control from the left ones.
    bool extended = (lParam >> 24) & 1;
    int32_t code = static_cast<int32_t>(key);
    IO_OnKeyDown(code, repeat);
    if (code == VK_MENU)
        IO_OnKeyDown(extended ? VK_RMENU : VK_LMENU, repeat);
    else if (code == VK_CONTROL)
        IO_OnKeyDown(extended ? VK_RCONTROL : VK_LCONTROL, repeat);
    else if (code == VK_SHIFT)
    {
        // Windows does not set the extended bit for right Shift, so the key's state is asked
        // instead.
        if (GetKeyState(VK_RSHIFT) < 0)
        {
            // Kept because ReportKeyUp tells the two Shifts apart by scan code.
            g_RightShiftScanCode = static_cast<int32_t>((lParam >> 16) & 0xFF);
            IO_OnKeyDown(VK_RSHIFT, repeat);
        }
        else
            IO_OnKeyDown(VK_LSHIFT, repeat);
    }
}

void ReportKeyUp(WPARAM key, LPARAM lParam)
{
    bool extended = (lParam >> 24) & 1;
    int32_t code = static_cast<int32_t>(key);
    IO_OnKeyUp(code);
    if (code == VK_MENU)
        IO_OnKeyUp(extended ? VK_RMENU : VK_LMENU);
    else if (code == VK_CONTROL)
        IO_OnKeyUp(extended ? VK_RCONTROL : VK_LCONTROL);
    else if (code == VK_SHIFT)
        IO_OnKeyUp(static_cast<int32_t>((lParam >> 16) & 0xFF) == g_RightShiftScanCode ? VK_RSHIFT : VK_LSHIFT);
}

// A position in client pixels: both words are signed, as the window reports a held mouse left of or above it.
int32_t ClientX(LPARAM lParam)
{
    return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
}

// The cast keeps the sign: a high word of 0xFFFB gives -5, not 65531.
int32_t ClientY(LPARAM lParam)
{
    return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
}

// The first button down captures the mouse, and MouseUp lets go with the last, so a drag that
// leaves the window still reports here.
void MouseDown(HWND window, int32_t button, LPARAM lParam)
{
    if (++g_MouseCaptureCount == 1) SetCapture(window);
    IO_OnMouseDown(button, ClientX(lParam), ClientY(lParam));
}

void MouseUp(int32_t button, LPARAM lParam)
{
    if (--g_MouseCaptureCount <= 0)
    {
        // A release without a counted press would leave -1; the next press would then reach 0, not
        // 1, and take no capture.
        g_MouseCaptureCount = 0;
        ReleaseCapture();
    }
    IO_OnMouseUp(button, ClientX(lParam), ClientY(lParam));
}
} // namespace

// True means *answer holds the message's result; on false it is left untouched.
bool IO_WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer)
{
    switch (message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        ReportKeyDown(wParam, lParam);
        *answer = 0;
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        ReportKeyUp(wParam, lParam);
        *answer = 0;
        return true;
    case WM_CHAR:
        IO_OnChar(static_cast<int32_t>(wParam));
        *answer = 0;
        return true;
    case WM_MOUSEMOVE:
        IO_SetPendingMousePosition(ClientX(lParam), ClientY(lParam));
        return false;
    case WM_LBUTTONDOWN:
        MouseDown(window, 1, lParam);
        return false;
    case WM_RBUTTONDOWN:
        MouseDown(window, 2, lParam);
        return false;
    case WM_MBUTTONDOWN:
        MouseDown(window, 3, lParam);
        return false;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        MouseUp(1, lParam);
        return false;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        MouseUp(2, lParam);
        return false;
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP:
        MouseUp(3, lParam);
        return false;
    case WM_MOUSEWHEEL:
    {
        // The delta is signed: 0xFF88 is -120, a turn down. A delta of 0 calls neither handler and
        // answers 1.
        auto delta = static_cast<int16_t>(HIWORD(wParam));
        bool handled = false;
        if (delta > 0)
            IO_OnWheelUp(&handled);
        else if (delta < 0)
            IO_OnWheelDown(&handled);
        *answer = handled ? 0 : 1;
        return true;
    }
    case WM_DEVICECHANGE:
        // The frame's joystick stage tests the legacy joysticks again, and its input update scans the pads.
        IO_JoystickWord |= 0x10000u;
        Gamepad_RequestScan();
        return false;
    default:
        return false;
    }
}
