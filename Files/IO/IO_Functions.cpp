// The keyboard, mouse and joystick built-ins: the operating system's keyboard, device 0's mouse state and
// two legacy joysticks.
#include "Files/IO/IO_Functions.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/Messages.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/Timing.h"
#include "Files/Base/Utf8.h"
#include "Files/Base/ZVError.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Record.h"
#include "Files/IO/IO_Replay.h"
#include "Host/WinMM/Joystick.h"
#include "Host/Window/Window.h"

#include <cmath>

namespace
{
// The game passes 1 or 2; 2 is the second system joystick, anything else the first. A 64-bit integer past 32 bits is
// another value, not the 2 or the button its low bits spell.
bool SecondJoystick(RValue* arguments, int32_t count)
{
    return count > 0 && ZVGetIndex(arguments, 0) == 2;
}

UINT SystemJoystick(RValue* arguments, int32_t count)
{
    return SecondJoystick(arguments, count) ? JOYSTICKID2 : JOYSTICKID1;
}

template <bool (*Check)(int32_t, int32_t)> bool CheckButton(int32_t button, int32_t device)
{
    bool any = Check(1, device) || Check(2, device) || Check(3, device);
    if (button == 0) return !any;
    if (button == -1) return any;
    return button >= 1 && button <= 3 && Check(button, device);
}

// The system's keyboard is read past the frame's tables: a recording keeps each answer, which a played-back run
// takes in place of the keyboard it runs by.
bool NumLockOn()
{
    return Replay_Int(REPLAY_KEYBOARD, GetKeyState(VK_NUMLOCK) > 0 ? 1 : 0) != 0;
}

void SyntheticKey(int32_t key, bool up)
{
    keybd_event(BYTE(key), 0, up ? KEYEVENTF_KEYUP : 0, 0);
}

// The key code rounded to the nearest integer, -1 for none: NaN and the infinities are no key, not key 0.
int32_t KeyArgument(RValue* arguments, int32_t count)
{
    double code = 0;
    if (count < 1 || !Input_Code(arguments, 0, &code)) return -1;
    double v = std::nearbyint(code);
    return std::isfinite(v) && v >= 0 && v <= 255 ? int32_t(v) : -1;
}

// The waits end when their input arrives, and also when the game is asked to close (the window's close
// box, a quit, SIGTERM through the window layer) and during playback, where no live input comes.
template <uint32_t (*Counter)()> void WaitFor()
{
    // A debugger's watch pumps no messages, so no input could end its wait.
    if (IO_PlaybackActive() || g_WatchEvaluation) return;
    uint32_t start = Counter();
    for (;;)
    {
        Run_ProcessMessages();
        if (Counter() != start || g_Running != 1) return;
        Timing_Sleep(50000);
    }
}

void F_KeyboardGetNumlock(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, NumLockOn() ? 1 : 0);
}

void F_KeyboardSetNumlock(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0);
    bool on = count > 0 && ZVGetReal(arguments, 0) >= 0.5;
    if (NumLockOn() == on) return;
    SyntheticKey(VK_NUMLOCK, false);
    SyntheticKey(VK_NUMLOCK, true);
}

void F_KeyboardKeyPress(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0);
    if (int32_t key = KeyArgument(arguments, count); key >= 0) SyntheticKey(key, false);
}

void F_KeyboardKeyRelease(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0);
    if (int32_t key = KeyArgument(arguments, count); key >= 0) SyntheticKey(key, true);
}

void F_KeyboardCheckDirect(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    int32_t key = KeyArgument(arguments, count);
    ZVSetReal(result, key >= 0 && Replay_Int(REPLAY_KEYBOARD, GetAsyncKeyState(key) < 0 ? 1 : 0) != 0 ? 1 : 0);
}

template <bool (*Check)(int32_t, int32_t)>
void F_MouseCheck(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // A code beyond the 32-bit range or no number at all (NaN, an infinity) names no button: it is not 0, "none".
    double code = 0;
    ZVSetReal(result, count > 0 && Input_Code(arguments, 0, &code) && Check(Real_ToInt32(code), 0) ? 1 : 0);
}

void F_JoystickExists(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    JOYINFO info{};
    ZVSetReal(result, joyGetPos(SystemJoystick(arguments, count), &info) == JOYERR_NOERROR ? 1 : 0);
}

bool Caps(RValue* arguments, int32_t count, JOYCAPSA* caps)
{
    return joyGetDevCapsA(SystemJoystick(arguments, count), caps, sizeof *caps) == JOYERR_NOERROR;
}

void F_JoystickName(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    JOYCAPSA caps{};
    const bool found = Caps(arguments, count, &caps);
    // The record holds 31 bytes of the name: one cut there inside a character loses the part of it that is left.
    caps.szPname[sizeof caps.szPname - 1] = 0;
    Utf8_TrimPartialCharacter(caps.szPname);
    ZVCreateString(result, found ? caps.szPname : "");
}

void F_JoystickAxes(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    JOYCAPSA caps{};
    ZVSetReal(result, Caps(arguments, count, &caps) ? caps.wNumAxes : 0);
}

void F_JoystickButtons(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    JOYCAPSA caps{};
    ZVSetReal(result, Caps(arguments, count, &caps) ? caps.wNumButtons : 0);
}

void F_JoystickHasPov(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    JOYCAPSA caps{};
    ZVSetReal(result, Caps(arguments, count, &caps) && caps.wCaps != 0 ? 1 : 0);
}

bool ReadEx(RValue* arguments, int32_t count, DWORD flags, JOYINFOEX* info)
{
    *info = {};
    info->dwSize = sizeof *info;
    info->dwFlags = flags;
    return joyGetPosEx(SystemJoystick(arguments, count), info) == JOYERR_NOERROR;
}

void F_JoystickCheckButton(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    JOYINFOEX info;
    int32_t button = count > 1 ? ZVGetIndex(arguments, 1) : 0;
    bool down = button >= 1 && button <= 32 && ReadEx(arguments, count, JOY_RETURNBUTTONS, &info) &&
                ((info.dwButtons >> (button - 1)) & 1);
    ZVSetReal(result, down ? 1 : 0);
}

template <DWORD Flag, DWORD JOYINFOEX::*Field>
void F_JoystickAxis(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    JOYINFOEX info;
    ZVSetReal(result, ReadEx(arguments, count, Flag, &info) ? double(float(info.*Field) / 32767.0f - 1.0f) : 0.0);
}

void F_JoystickPov(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    JOYINFOEX info;
    // The point of view is asked for with its own flag, so that it is actually read.
    if (!ReadEx(arguments, count, JOY_RETURNPOV, &info))
    {
        ZVSetReal(result, -1);
        return;
    }
    double degrees = double(info.dwPOV) / 100.0;
    ZVSetReal(result, degrees > 360.0 ? -1.0 : degrees);
}

void F_JoystickDirection(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, Joystick_Direction(SecondJoystick(arguments, count) ? 2 : 1));
}

void F_KeyboardWait(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    IO_SetLastKey(0);
    WaitFor<IO_KeyDownCount>();
    RValue_SetUndefined(result);
}

void F_MouseWait(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    IO_Current.lastButton[0] = 0;
    WaitFor<IO_ButtonDownCount>();
    RValue_SetUndefined(result);
}
} // namespace

bool Input_Code(RValue* arguments, int32_t i, double* number)
{
    switch (arguments[i].Kind())
    {
    case VALUE_STRING:
    case VALUE_OBJECT:
    {
        *number = ZVGetReal(arguments, i);
        const double whole = std::trunc(*number);
        return whole >= -2147483648.0 && whole < 2147483648.0;
    }
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_INT64:
        *number = ZVGetReal(arguments, i);
        return ZVFitsInt32(arguments, i);
    default:
        *number = ZVGetInt32(arguments, i);
        return true;
    }
}

bool Joystick_ReadPosition(int32_t systemId, JoystickPosition* position)
{
    // The extended position, whose button mask holds every button: the short one keeps only the first four.
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    if (joyGetPosEx(UINT(systemId), &info) != JOYERR_NOERROR) return false;
    position->x = info.dwXpos;
    position->y = info.dwYpos;
    position->buttons = info.dwButtons;
    return true;
}

int32_t Joystick_Direction(int32_t id)
{
    JOYINFO info{};
    if (joyGetPos(id == 2 ? JOYSTICKID2 : JOYSTICKID1, &info) != JOYERR_NOERROR) return 101;
    int32_t row = info.wYpos < 20000 ? 6 : info.wYpos <= 44000 ? 3 : 0;
    int32_t column = info.wXpos < 20000 ? 97 : info.wXpos <= 44000 ? 98 : 99;
    return row + column;
}

bool Mouse_CheckButton(int32_t button, int32_t device)
{
    return CheckButton<IO_ButtonDown>(button, device);
}

bool Mouse_CheckButtonPressed(int32_t button, int32_t device)
{
    return CheckButton<IO_ButtonPressed>(button, device);
}

bool Mouse_CheckButtonReleased(int32_t button, int32_t device)
{
    return CheckButton<IO_ButtonReleased>(button, device);
}

void IO_RegisterInputFunctions()
{
    Function_Add("keyboard_get_numlock", F_KeyboardGetNumlock, 0, false);
    Function_Add("keyboard_set_numlock", F_KeyboardSetNumlock, 1, false);
    Function_Add("keyboard_key_press", F_KeyboardKeyPress, 1, false);
    Function_Add("keyboard_key_release", F_KeyboardKeyRelease, 1, false);
    Function_Add("keyboard_check_direct", F_KeyboardCheckDirect, 1, false);
    Function_Add("mouse_check_button", F_MouseCheck<Mouse_CheckButton>, 1, false);
    Function_Add("mouse_check_button_pressed", F_MouseCheck<Mouse_CheckButtonPressed>, 1, false);
    Function_Add("mouse_check_button_released", F_MouseCheck<Mouse_CheckButtonReleased>, 1, false);
    Function_Add("joystick_exists", F_JoystickExists, 1, false);
    Function_Add("joystick_name", F_JoystickName, 1, false);
    Function_Add("joystick_axes", F_JoystickAxes, 1, false);
    Function_Add("joystick_buttons", F_JoystickButtons, 1, false);
    Function_Add("joystick_has_pov", F_JoystickHasPov, 1, false);
    Function_Add("joystick_direction", F_JoystickDirection, 1, false);
    Function_Add("joystick_check_button", F_JoystickCheckButton, 2, false);
    Function_Add("joystick_xpos", F_JoystickAxis<JOY_RETURNX, &JOYINFOEX::dwXpos>, 1, false);
    Function_Add("joystick_ypos", F_JoystickAxis<JOY_RETURNY, &JOYINFOEX::dwYpos>, 1, false);
    Function_Add("joystick_zpos", F_JoystickAxis<JOY_RETURNZ, &JOYINFOEX::dwZpos>, 1, false);
    Function_Add("joystick_rpos", F_JoystickAxis<JOY_RETURNR, &JOYINFOEX::dwRpos>, 1, false);
    Function_Add("joystick_upos", F_JoystickAxis<JOY_RETURNU, &JOYINFOEX::dwUpos>, 1, false);
    Function_Add("joystick_vpos", F_JoystickAxis<JOY_RETURNV, &JOYINFOEX::dwVpos>, 1, false);
    Function_Add("joystick_pov", F_JoystickPov, 1, false);
    Function_Add("keyboard_wait", F_KeyboardWait, 0, false);
    Function_Add("mouse_wait", F_MouseWait, 0, false);
}
