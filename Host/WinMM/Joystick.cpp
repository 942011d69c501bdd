// Legacy joysticks over SDL joysticks, opened on first use and dropped when they leave.
#include "Host/WinMM/Joystick.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace
{
// Reads legacy joysticks by asking SDL for the current state on each call. The three joy calls
// turn an id into an open SDL handle through Joystick, which starts the joystick subsystem if
// needed, then convert axes, buttons and the first hat to the multimedia ranges. The two handles
// in s_Open are the shared state and stay open between calls, so a number keeps its device until
// that device is detached.
bool s_Ready;
SDL_Joystick* s_Open[2];

bool Ready()
{
    if (!s_Ready) s_Ready = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    return s_Ready;
}

// The n-th joystick that is not a game controller: pads are served by the XInput layer. While the other number is
// held, this one is the first joystick that the other does not hold, so a joystick plugged in again takes back the
// number it left free.
SDL_Joystick* Joystick(UINT id)
{
    // A failed subsystem start is not remembered, so the next call tries again.
    if (id > 1 || !Ready()) return nullptr;
    if (s_Open[id] && !SDL_JoystickGetAttached(s_Open[id]))
    {
        SDL_JoystickClose(s_Open[id]);
        s_Open[id] = nullptr;
    }
    if (s_Open[id]) return s_Open[id];
    SDL_Joystick* other = s_Open[1 - id];
    // A detached holder counts as none here; its own slot is closed when its number is next asked
    // for.
    if (other != nullptr && !SDL_JoystickGetAttached(other)) other = nullptr;
    UINT seen = 0;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        if (SDL_IsGameController(i)) continue;
        // With the other slot free, seen counts candidates: id 1 skips the first (0 != 1) and
        // opens the second. With it held, instance ids are compared, since device indexes shift as
        // joysticks come and go.
        if (other != nullptr ? SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(other) : seen++ != id)
            continue;
        s_Open[id] = SDL_JoystickOpen(i);
        return s_Open[id];
    }
    return nullptr;
}

DWORD Axis(SDL_Joystick* j, int axis)
{
    // A missing axis reads as centred instead of as pushed to one end.
    if (axis >= SDL_JoystickNumAxes(j)) return 32767;
    // Moves SDL's signed range up: -32768 becomes 0, rest at 0 becomes 32768, 32767 becomes 65535.
    return static_cast<DWORD>(SDL_JoystickGetAxis(j, axis) + 32768);
}

DWORD Buttons(SDL_Joystick* j)
{
    DWORD bits = 0;
    // One bit per button in a 32-bit word; a larger b would shift past its width.
    int n = std::min(32, SDL_JoystickNumButtons(j));
    for (int b = 0; b < n; ++b)
        if (SDL_JoystickGetButton(j, b)) bits |= 1u << b;
    return bits;
}

// Hundredths of a degree clockwise from up, so right is 9000.
DWORD Pov(SDL_Joystick* j)
{
    if (SDL_JoystickNumHats(j) < 1) return JOY_POVCENTERED;
    switch (SDL_JoystickGetHat(j, 0))
    {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return JOY_POVCENTERED;
    }
}
} // namespace

MMRESULT joyGetPos(UINT joystick, JOYINFO* info)
{
    if (!info) return JOYERR_PARMS;
    SDL_Joystick* j = Joystick(joystick);
    if (!j) return JOYERR_UNPLUGGED;
    info->wXpos = Axis(j, 0);
    info->wYpos = Axis(j, 1);
    info->wZpos = Axis(j, 2);
    // This older structure reports the first four buttons alone.
    info->wButtons = Buttons(j) & 0xF;
    return JOYERR_NOERROR;
}

MMRESULT joyGetPosEx(UINT joystick, JOYINFOEX* info)
{
    if (!info) return JOYERR_PARMS;
    SDL_Joystick* j = Joystick(joystick);
    if (!j) return JOYERR_UNPLUGGED;
    // Fields whose flag is not set keep the caller's values.
    DWORD flags = info->dwFlags;
    if (flags & JOY_RETURNX) info->dwXpos = Axis(j, 0);
    if (flags & JOY_RETURNY) info->dwYpos = Axis(j, 1);
    if (flags & JOY_RETURNZ) info->dwZpos = Axis(j, 2);
    if (flags & JOY_RETURNR) info->dwRpos = Axis(j, 3);
    if (flags & JOY_RETURNU) info->dwUpos = Axis(j, 4);
    if (flags & JOY_RETURNV) info->dwVpos = Axis(j, 5);
    if (flags & JOY_RETURNBUTTONS)
    {
        info->dwButtons = Buttons(j);
        info->dwButtonNumber = static_cast<DWORD>(__builtin_popcount(info->dwButtons));
    }
    if (flags & JOY_RETURNPOV) info->dwPOV = Pov(j);
    return JOYERR_NOERROR;
}

MMRESULT joyGetDevCapsA(uintptr_t joystick, JOYCAPSA* caps, UINT size)
{
    if (!caps || size < sizeof(JOYCAPSA)) return JOYERR_PARMS;
    SDL_Joystick* j = Joystick(static_cast<UINT>(joystick));
    if (!j) return JOYERR_UNPLUGGED;
    // The zeros supply the axis minimums and the name's terminator, as strncpy below leaves the
    // last byte alone.
    std::memset(caps, 0, sizeof *caps);
    const char* name = SDL_JoystickName(j);
    std::strncpy(caps->szPname, name ? name : "", sizeof caps->szPname - 1);
    caps->wXmax = caps->wYmax = caps->wZmax = caps->wRmax = caps->wUmax = caps->wVmax = 65535;
    caps->wNumButtons = static_cast<UINT>(std::min(32, SDL_JoystickNumButtons(j)));
    caps->wMaxButtons = 32;
    caps->wNumAxes = static_cast<UINT>(std::min(6, SDL_JoystickNumAxes(j)));
    caps->wMaxAxes = 6;
    caps->wCaps = SDL_JoystickNumHats(j) > 0 ? JOYCAPS_HASPOV : 0;
    return JOYERR_NOERROR;
}
