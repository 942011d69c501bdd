// Input injection over SDL: pushed events and virtual joysticks.
#include "Host/Inject/Inject.h"

#include "Host/Window/HostWindow.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace
{
// Holds the latest strengths and a running call count. The zero defaults are what a device that
// has never been rumbled reports.
struct Rumble
{
    uint16_t low = 0, high = 0;
    int calls = 0;
};

// Maps handles given out by Attach to open joysticks. An entry keeps its joystick open until
// Inject_Detach closes and erases it, so a stored pointer is never a closed one.
std::map<int, SDL_Joystick*> s_Devices;
std::map<int, Rumble> s_Rumble;

// SDL calls this when something rumbles a virtual device. The userdata is no real pointer: it
// carries the handle that Attach packed into it, which picks the record to update. Returning 0
// tells SDL the rumble succeeded.
int RumbleCallback(void* userdata, Uint16 low, Uint16 high)
{
    Rumble& r = s_Rumble[static_cast<int>(reinterpret_cast<intptr_t>(userdata))];
    r.low = low;
    r.high = high;
    ++r.calls;
    return 0;
}

// SDL window IDs start at 1, so 0 can stand for "no SDL window", and the callers give up on it.
Uint32 WindowId(HWND window)
{
    SDL_Window* sdl = HostWindow_GetSDLWindow(window);
    return sdl ? SDL_GetWindowID(sdl) : 0;
}

// SDL_PushEvent returns 1 when queued, 0 when an event filter drops the event and a negative
// number on error, so a filtered event also counts as failure.
bool Push(SDL_Event& e)
{
    return SDL_PushEvent(&e) == 1;
}

int Attach(SDL_JoystickType type, int axes, int buttons, int hats, const char* name = nullptr)
{
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return -1;
    static int s_Next = 1;
    // Handles count up from 1 and are never reused, even after a detach or a failed attach, so an
    // old handle cannot reach a newer device.
    int handle = s_Next++;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = name != nullptr ? name : type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? "Virtual Pad" : "Virtual Stick";
    desc.userdata = reinterpret_cast<void*>(static_cast<intptr_t>(handle));
    desc.Rumble = RumbleCallback;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return -1;
    SDL_Joystick* j = SDL_JoystickOpen(index);
    if (!j) return -1;
    s_Devices[handle] = j;
    SDL_JoystickUpdate();
    return handle;
}

SDL_Joystick* Device(int handle)
{
    auto it = s_Devices.find(handle);
    return it == s_Devices.end() ? nullptr : it->second;
}

// The scancode comes from the virtual key in either case. A null symbol takes the keycode from
// SDL's current layout, while a given one overrides it.
bool PushKey(HWND window, int virtualKey, bool down, bool repeat, const SDL_Keycode* symbol)
{
    SDL_Scancode code = HostWindow_ScancodeOfVirtualKey(virtualKey);
    Uint32 id = WindowId(window);
    if (code == SDL_SCANCODE_UNKNOWN || id == 0) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = id;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = symbol != nullptr ? *symbol : SDL_GetKeyFromScancode(code);
    return Push(e);
}
} // namespace

bool Inject_Key(HWND window, int virtualKey, bool down, bool repeat)
{
    return PushKey(window, virtualKey, down, repeat, nullptr);
}

bool Inject_LayoutKey(HWND window, int virtualKey, int32_t layoutCharacter, bool down)
{
    const SDL_Keycode symbol = layoutCharacter;
    return PushKey(window, virtualKey, down, false, &symbol);
}

// Empty text pushes nothing and returns true. If a push fails partway, the loop stops, but the
// pieces already queued stay there.
bool Inject_Text(HWND window, const char* utf8)
{
    Uint32 id = WindowId(window);
    if (id == 0 || !utf8) return false;
    // One event holds a few bytes of text: a longer text goes as several, each cut between two characters.
    constexpr size_t kRoom = sizeof(SDL_TextInputEvent::text) - 1;
    // In UTF-8 each byte after the first of a character has the top bits 10.
    const auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    const size_t length = std::strlen(utf8);
    bool pushed = true;
    for (size_t at = 0; at < length && pushed;)
    {
        size_t count = std::min(kRoom, length - at);
        if (at + count < length)
        {
            // Step back until the next piece would start on a character's first byte. With room
            // for 31 bytes, 30 ASCII letters and a three-byte character make 33: byte 31 is a
            // continuation, byte 30 is not, so 30 bytes go now and 3 in the next event.
            size_t cut = count;
            while (cut > 0 && isContinuation(utf8[at + cut]))
                --cut;
            // A run of nothing but continuation bytes brings cut to 0. Keeping the full count then
            // lets the loop still advance.
            if (cut > 0) count = cut;
        }
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.timestamp = SDL_GetTicks();
        e.text.windowID = id;
        std::memcpy(e.text.text, utf8 + at, count);
        e.text.text[count] = 0;
        pushed = Push(e);
        at += count;
    }
    return pushed;
}

bool Inject_MouseMove(HWND window, int x, int y)
{
    Uint32 id = WindowId(window);
    if (id == 0) return false;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.timestamp = SDL_GetTicks();
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    return Push(e);
}

bool Inject_MouseButton(HWND window, int button, bool down, int x, int y)
{
    Uint32 id = WindowId(window);
    // Callers number the buttons 1 left, 2 right, 3 middle, whereas SDL has middle as 2 and right
    // as 3. Entry 0 is a filler that the range check below keeps out of use.
    static const Uint8 kButtons[] = {0, SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (id == 0 || button < 1 || button > 3) return false;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = SDL_GetTicks();
    e.button.windowID = id;
    e.button.button = kButtons[button];
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return Push(e);
}

bool Inject_Wheel(HWND window, int steps)
{
    Uint32 id = WindowId(window);
    if (id == 0) return false;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.timestamp = SDL_GetTicks();
    e.wheel.windowID = id;
    e.wheel.y = steps;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return Push(e);
}

bool Inject_Quit()
{
    if (!HostWindow_InitVideo()) return false;
    SDL_Event e{};
    e.type = SDL_QUIT;
    e.quit.timestamp = SDL_GetTicks();
    return Push(e);
}

// Pushed key events do not change SDL's modifier state, so it is set here. Both sides of Alt and
// Ctrl are cleared first, while Shift, Caps Lock and the rest keep their state.
void Inject_SetModifiers(bool leftAlt, bool rightAlt, bool control)
{
    int mods = SDL_GetModState() & ~(KMOD_ALT | KMOD_CTRL);
    if (leftAlt) mods |= KMOD_LALT;
    if (rightAlt) mods |= KMOD_RALT;
    if (control) mods |= KMOD_LCTRL;
    SDL_SetModState(static_cast<SDL_Keymod>(mods));
}

int Inject_AttachPad()
{
    return Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
}

int Inject_AttachJoystick(int axes, int buttons, int hats, const char* name)
{
    return Attach(SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, hats, name);
}

void Inject_Detach(int handle)
{
    SDL_Joystick* j = Device(handle);
    if (!j) return;
    // Read the instance ID before closing, as the pointer is invalid afterwards. Device indexes
    // shift as devices come and go, so the ID is what finds the current index to detach.
    SDL_JoystickID id = SDL_JoystickInstanceID(j);
    SDL_JoystickClose(j);
    s_Devices.erase(handle);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
        {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    SDL_JoystickUpdate();
}

// The new state reaches SDL's joystick only at the next update, so call Inject_Update after
// setting buttons, axes or hats. An unknown handle is ignored.
void Inject_SetButton(int handle, int button, bool down)
{
    if (SDL_Joystick* j = Device(handle)) SDL_JoystickSetVirtualButton(j, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void Inject_SetAxis(int handle, int axis, int16_t value)
{
    if (SDL_Joystick* j = Device(handle)) SDL_JoystickSetVirtualAxis(j, axis, value);
}

void Inject_SetHat(int handle, int hat, uint8_t value)
{
    if (SDL_Joystick* j = Device(handle)) SDL_JoystickSetVirtualHat(j, hat, value);
}

// The lookup creates a zeroed record for a handle with no rumble yet. Records outlive
// Inject_Detach, so the last values can still be read after it.
void Inject_LastRumble(int handle, uint16_t* low, uint16_t* high, int* calls)
{
    Rumble r = s_Rumble[handle];
    *low = r.low;
    *high = r.high;
    *calls = r.calls;
}

void Inject_Update()
{
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
}

// Adds up the state of attached devices that are also open as game controllers; Attach opens them
// only as joysticks, so others are skipped. A held button adds 1 and an axis its signed value: one
// button plus an axis at 1000 gives 1001.
int Inject_ReadPadsDirect()
{
    int sum = 0;
    for (auto& [handle, joystick] : s_Devices)
    {
        SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(joystick));
        if (!c) continue;
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MISC1; ++b)
            sum += SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b));
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
            sum += SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(a));
    }
    return sum;
}
