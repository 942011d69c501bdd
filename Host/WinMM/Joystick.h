// The multimedia joystick calls over SDL joysticks: joystick ids 0 and 1 are SDL's first two joysticks
// that are not game controllers. Axes read 0 to 65535; the first hat is the point of view.
#pragma once

#include "Host/Window/Win32Types.h"

using MMRESULT = UINT;
constexpr MMRESULT JOYERR_NOERROR = 0;
constexpr MMRESULT JOYERR_PARMS = 165;
constexpr MMRESULT JOYERR_UNPLUGGED = 167;
constexpr UINT JOYSTICKID1 = 0;
constexpr UINT JOYSTICKID2 = 1;

constexpr DWORD JOY_RETURNX = 0x1;
constexpr DWORD JOY_RETURNY = 0x2;
constexpr DWORD JOY_RETURNZ = 0x4;
constexpr DWORD JOY_RETURNR = 0x8;
constexpr DWORD JOY_RETURNU = 0x10;
constexpr DWORD JOY_RETURNV = 0x20;
constexpr DWORD JOY_RETURNPOV = 0x40;
constexpr DWORD JOY_RETURNBUTTONS = 0x80;
constexpr DWORD JOY_RETURNALL = 0xFF;
constexpr DWORD JOY_POVCENTERED = 0xFFFF;
constexpr WORD JOYCAPS_HASPOV = 0x10;

struct JOYINFO
{
    UINT wXpos, wYpos, wZpos, wButtons;
};

struct JOYINFOEX
{
    DWORD dwSize, dwFlags;
    DWORD dwXpos, dwYpos, dwZpos, dwRpos, dwUpos, dwVpos;
    DWORD dwButtons, dwButtonNumber, dwPOV, dwReserved1, dwReserved2;
};

struct JOYCAPSA
{
    WORD wMid, wPid;
    char szPname[32];
    UINT wXmin, wXmax, wYmin, wYmax, wZmin, wZmax;
    UINT wNumButtons, wPeriodMin, wPeriodMax;
    UINT wRmin, wRmax, wUmin, wUmax, wVmin, wVmax;
    UINT wCaps, wMaxAxes, wNumAxes, wMaxButtons;
    char szRegKey[32];
    char szOEMVxD[260];
};
static_assert(sizeof(JOYCAPSA) == 404);

MMRESULT joyGetPos(UINT joystick, JOYINFO* info);
MMRESULT joyGetPosEx(UINT joystick, JOYINFOEX* info);
MMRESULT joyGetDevCapsA(uintptr_t joystick, JOYCAPSA* caps, UINT size);
