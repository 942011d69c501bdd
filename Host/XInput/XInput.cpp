// XInput over SDL game controllers. Controllers take the first free user index when they arrive and keep
// it until they leave; the window layer turns arrivals and removals into WM_DEVICECHANGE.
#include "Host/XInput/XInput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
bool s_Loaded;
bool s_Enabled = true;
SDL_GameController* s_Slots[XUSER_MAX_COUNT];
SDL_JoystickID s_Ids[XUSER_MAX_COUNT];
DWORD s_Packets[XUSER_MAX_COUNT];
// The devices SDL listed at the last walk, in its order: a list of the same length can still hold another device.
std::vector<SDL_JoystickID> s_Listed;

bool Known(SDL_JoystickID id)
{
    for (DWORD i = 0; i < XUSER_MAX_COUNT; ++i)
        if (s_Slots[i] && s_Ids[i] == id) return true;
    return false;
}

// Cheap when nothing changed: the slots are only walked again when a controller came or went. A device that leaves
// while another arrives (a pad that comes back in another mode) leaves the count as it was: the list is compared.
void Refresh()
{
    bool lost = false;
    for (DWORD i = 0; i < XUSER_MAX_COUNT; ++i)
        if (s_Slots[i] && !SDL_GameControllerGetAttached(s_Slots[i]))
        {
            SDL_GameControllerClose(s_Slots[i]);
            s_Slots[i] = nullptr;
            lost = true;
        }
    const int count = SDL_NumJoysticks();
    bool same = !lost && count == static_cast<int>(s_Listed.size());
    for (int j = 0; same && j < count; ++j)
        same = SDL_JoystickGetDeviceInstanceID(j) == s_Listed[static_cast<size_t>(j)];
    if (same) return;
    s_Listed.clear();
    for (int j = 0; j < count; ++j)
        s_Listed.push_back(SDL_JoystickGetDeviceInstanceID(j));
    for (int j = 0; j < count; ++j)
    {
        if (!SDL_IsGameController(j) || Known(SDL_JoystickGetDeviceInstanceID(j))) continue;
        DWORD slot = 0;
        while (slot < XUSER_MAX_COUNT && s_Slots[slot])
            ++slot;
        if (slot == XUSER_MAX_COUNT) break;
        if (SDL_GameController* c = SDL_GameControllerOpen(j))
        {
            s_Slots[slot] = c;
            s_Ids[slot] = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            s_Packets[slot] = 0;
        }
    }
}

SDL_GameController* Slot(DWORD user)
{
    if (!s_Loaded || user >= XUSER_MAX_COUNT) return nullptr;
    Refresh();
    return s_Slots[user];
}

SHORT Stick(SDL_GameController* c, SDL_GameControllerAxis axis, bool flip)
{
    int v = SDL_GameControllerGetAxis(c, axis);
    // SDL's y axes point down; XInput's point up. A stick pushed fully down reads XInput's full -32768.
    if (flip) v = v > 0 ? -(v * 32768 / 32767) : std::min(32767, -v);
    return static_cast<SHORT>(v);
}

BYTE Trigger(SDL_GameController* c, SDL_GameControllerAxis axis)
{
    int v = SDL_GameControllerGetAxis(c, axis);
    return static_cast<BYTE>(std::clamp(v, 0, 32767) * 255 / 32767);
}
} // namespace

bool XInput_Load()
{
    if (s_Loaded) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    if (const char* mappings = SDL_getenv("SDL_GAMECONTROLLERCONFIG"))
        SDL_GameControllerAddMapping(mappings);
    s_Loaded = true;
    s_Listed.clear();
    return true;
}

void XInput_Unload()
{
    if (!s_Loaded) return;
    for (DWORD i = 0; i < XUSER_MAX_COUNT; ++i)
        if (s_Slots[i])
        {
            SDL_GameControllerClose(s_Slots[i]);
            s_Slots[i] = nullptr;
        }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s_Loaded = false;
}

DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state)
{
    SDL_GameController* c = Slot(userIndex);
    if (!c || !state) return ERROR_DEVICE_NOT_CONNECTED;
    XINPUT_GAMEPAD& g = state->Gamepad;
    g = {};
    if (s_Enabled)
    {
        static constexpr struct
        {
            SDL_GameControllerButton button;
            WORD bit;
        } kButtons[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
            {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
            {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
            {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
            {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
            {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
            {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
            {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
            {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
            {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
            {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
        };
        for (const auto& b : kButtons)
            if (SDL_GameControllerGetButton(c, b.button)) g.wButtons |= b.bit;
        g.bLeftTrigger = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        g.bRightTrigger = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        g.sThumbLX = Stick(c, SDL_CONTROLLER_AXIS_LEFTX, false);
        g.sThumbLY = Stick(c, SDL_CONTROLLER_AXIS_LEFTY, true);
        g.sThumbRX = Stick(c, SDL_CONTROLLER_AXIS_RIGHTX, false);
        g.sThumbRY = Stick(c, SDL_CONTROLLER_AXIS_RIGHTY, true);
    }
    state->dwPacketNumber = ++s_Packets[userIndex];
    return ERROR_SUCCESS;
}

DWORD XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration)
{
    SDL_GameController* c = Slot(userIndex);
    if (!c || !vibration) return ERROR_DEVICE_NOT_CONNECTED;
    // XInput keeps a level until it changes. SDL ends any rumble after about 65 seconds, however long it was asked
    // to last, so the level is handed over at every call: SDL passes a change on to the pad, and an unchanged level
    // only starts its length again.
    if (s_Enabled) SDL_GameControllerRumble(c, vibration->wLeftMotorSpeed, vibration->wRightMotorSpeed, SDL_HAPTIC_INFINITY);
    return ERROR_SUCCESS;
}

DWORD XInputGetCapabilities(DWORD userIndex, DWORD, XINPUT_CAPABILITIES* capabilities)
{
    SDL_GameController* c = Slot(userIndex);
    if (!c || !capabilities) return ERROR_DEVICE_NOT_CONNECTED;
    *capabilities = {};
    capabilities->Type = XINPUT_DEVTYPE_GAMEPAD;
    capabilities->SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
    capabilities->Gamepad.wButtons = 0xF3FF;
    capabilities->Gamepad.bLeftTrigger = capabilities->Gamepad.bRightTrigger = 255;
    capabilities->Vibration.wLeftMotorSpeed = capabilities->Vibration.wRightMotorSpeed = 65535;
    return ERROR_SUCCESS;
}

void XInputEnable(BOOL enable)
{
    s_Enabled = enable != 0;
    if (s_Enabled) return;
    for (DWORD i = 0; i < XUSER_MAX_COUNT; ++i)
        if (s_Slots[i]) SDL_GameControllerRumble(s_Slots[i], 0, 0, 0);
}
