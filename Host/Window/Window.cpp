// Window classes, windows and the message queue over SDL2: SDL events become the Windows messages the
// runner's window procedure expects, delivered through PeekMessageW and DispatchMessageW.
#include "Host/Window/HostWindow.h"

#include "Host/System/HostError.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

// One emulated window, owned by s_windows, from which nothing is erased. A handle to a destroyed
// window therefore still points at an object, with alive false, and HostWindow_ReleaseSDLWindow
// depends on that when a device lets go after DestroyWindow.
struct HostWindow
{
    SDL_Window* sdl = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool alive = true;
    // Devices drawing on the SDL window: destroyed, the window keeps it, hidden, until the last one lets go.
    int deviceHolds = 0;
};

struct HostCursor
{
    uintptr_t id = 0;
    SDL_Cursor* sdl = nullptr;
};

namespace
{
// A registered class. Lookups compare name, an owned copy, because the string behind
// info.lpszClassName belongs to the caller and may be gone after registration.
struct WindowClass
{
    std::u16string name;
    WNDCLASSEXW info;
};

std::vector<WindowClass> s_classes;
// The unique_ptr keeps each window's address fixed while the vector grows, since that address is
// the HWND callers hold.
std::vector<std::unique_ptr<HostWindow>> s_windows;
// A posted message; a key message also carries the change it makes to the key's state, which GetKeyState
// shows from the moment the message is taken from the queue.
struct QueuedMessage
{
    MSG message;
    int keyScancode = -1; // -1: no key's state changes
    bool keyDown = false;
};
// Messages waiting for PeekMessageW, oldest first. Post appends at the back; TranslateMessage
// moves its character to the front so that it is taken next.
std::deque<QueuedMessage> s_queue;
bool s_videoReady = false;
bool s_glLibraryHeld = false;
bool s_headless = false;
HWND s_capture = nullptr;
HWND s_focus = nullptr;
HCURSOR s_cursor = nullptr;
std::vector<std::unique_ptr<HostCursor>> s_cursors;
bool s_modeRequested = false;
// Keys held down by keybd_event: SDL's key state only follows real keys.
bool s_synthDown[256];
// Keys as the key messages taken from the queue left them, which is what GetKeyState answers on Windows: a key
// that went down and up between two pumps is down while its key-down message is handled. Events pushed into
// SDL's queue never reach SDL's own key state.
bool s_eventDown[SDL_NUM_SCANCODES];
// Keys by the virtual key their messages named: a letter of a layout without Latin letters is named by its place,
// where the layout has no key for the Latin letter to look the state up by.
bool s_messageDown[256];
// Holds a meaningful mode only while s_modeRequested is true; going back to the desktop mode
// clears the flag and leaves this value as it was.
SDL_DisplayMode s_requestedMode{};

// Frame sizes of the emulated window decorations: AdjustWindowRectEx and the outer rectangles agree on them.
constexpr int kCaptionHeight = 23;
constexpr int kFrameSize = 4;

// Width of the left, right and bottom frame. WS_CAPTION is compared whole because Win32 builds it
// from two style bits, and one of them alone does not make a caption.
int FrameX(DWORD style)
{
    return (style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME) ? kFrameSize : 0;
}
// Height above the client area: 23 + 4 = 27 with a caption, 4 with a sizing frame alone, 0 for a
// bare window.
int FrameTop(DWORD style)
{
    return (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight + kFrameSize : FrameX(style);
}

// Searches for the pointer before following it, so null or a pointer that was not created here
// answers false without being dereferenced. The functions that take an HWND use this as their
// guard.
bool Alive(HWND w)
{
    for (auto& p : s_windows)
        if (p.get() == w) return w->alive;
    return false;
}

// The alive test keeps events away from a destroyed window whose SDL window is still held by a
// device. An id SDL does not know gives null, which matches no live window, as those have an SDL
// window.
HWND FromSDL(uint32_t windowId)
{
    SDL_Window* sdl = SDL_GetWindowFromID(windowId);
    for (auto& p : s_windows)
        if (p->alive && p->sdl == sdl) return p.get();
    return nullptr;
}

// Queues a message without calling the window procedure; that happens when the caller's loop
// dispatches it. The entry starts with keyScancode -1, so a message changes key state only if
// PumpSDL fills that field in afterwards.
void Post(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = w;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = SDL_GetTicks();
    s_queue.push_back({m});
}

// The message leaves the queue: the key state follows it, and a key keybd_event held is held by the messages
// from then on, so that its release on the keyboard lets it go.
void Taken(const QueuedMessage& queued)
{
    if (queued.keyScancode < 0) return;
    s_eventDown[queued.keyScancode] = queued.keyDown;
    // The virtual key indexes two arrays of 256 entries, so a larger one stops here, after the
    // state by scancode has been updated.
    if (queued.message.wParam >= 256) return;
    s_synthDown[queued.message.wParam] = false;
    s_messageDown[queued.message.wParam] = queued.keyDown;
}

void ApplyStyle(HostWindow* w)
{
    // Borderless needs WS_POPUP without a full caption: a popup that also has a caption keeps its
    // border.
    bool popup = (w->style & WS_POPUP) != 0 && (w->style & WS_CAPTION) != WS_CAPTION;
    SDL_SetWindowBordered(w->sdl, popup ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(w->sdl, (w->style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
}

// The window procedure's size limits, asked for as Windows does before the user resizes.
void QueryMinMax(HWND w)
{
    if (!w->proc) return;
    // The limits in MINMAXINFO are outer sizes, frame included, while SDL wants those of the
    // client area. With a caption fx is 4 and ft is 27, so the default minimum of 9 by 32 comes
    // back as 1 by 1 once the frame is taken off.
    int fx = FrameX(w->style), ft = FrameTop(w->style);
    MINMAXINFO info{};
    info.ptMinTrackSize = {1 + 2 * fx, 1 + ft + fx};
    info.ptMaxTrackSize = {16384, 16384};
    w->proc(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    int minW = std::max(1, static_cast<int>(info.ptMinTrackSize.x) - 2 * fx);
    int minH = std::max(1, static_cast<int>(info.ptMinTrackSize.y) - ft - fx);
    SDL_SetWindowMinimumSize(w->sdl, minW, minH);
    int maxW = static_cast<int>(info.ptMaxTrackSize.x) - 2 * fx;
    int maxH = static_cast<int>(info.ptMaxTrackSize.y) - ft - fx;
    // A maximum below the minimum is not passed on, and SDL keeps the limit it had.
    if (maxW >= minW && maxH >= minH) SDL_SetWindowMaximumSize(w->sdl, maxW, maxH);
}

// One physical key with the name and codes its message carries. The extended flag tells apart keys
// that share a PC scan code, such as Return and the keypad's Enter, both 0x1C. Order in the table
// matters: ScancodeOfVirtualKey takes the first entry with a given vk, so VK_RETURN leads to the
// main Return key and VK_CONTROL to the left one.
struct KeyMap
{
    SDL_Scancode scancode;
    int vk;
    uint8_t pcScan;
    bool extended;
};

// Keys whose virtual key does not follow the keyboard layout, with their PC scan codes.
constexpr KeyMap kKeys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, 0x50, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, 0x51, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, 0x4B, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, 0x4D, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, 0x48, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, 0x49, false},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
};

// Scan codes of the letter and digit rows (set 1), indexed from SDL's A and 1 scancodes.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                     0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// A key that types a letter or digit is named by it wherever the layout puts it (the M of AZERTY lies where QWERTY
// has the semicolon), unless the key at the letter's own place types another script and so takes the letter by place
// (the dotless i of Turkish Q keeps the I, and its dotted i beside L keeps the name of its place).
bool NamedByCharacter(SDL_Keycode c)
{
    if (c >= SDLK_0 && c <= SDLK_9) return true;
    if (c < SDLK_a || c > SDLK_z) return false;
    const SDL_Keycode there = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - SDLK_a)));
    return there > 0 && there < 0x80;
}

// Works out a key's virtual key, scan code and extended flag in passes, where a later pass may
// replace what an earlier one set: character or place, function keys, the table, then punctuation.
// The order is therefore part of the result. False means that no virtual key was found, although
// scan and extended may have been set by then.
bool TranslateKey(const SDL_Keysym& key, int* vk, uint8_t* scan, bool* extended)
{
    *extended = false;
    // A letter or digit key is named by the Latin letter or digit its layout gives it; one whose layout gives it
    // a character of another script (Cyrillic, Greek) is named by its place, as Windows names it.
    const bool latin = key.sym > 0 && key.sym < 0x80;
    // Remembered for the table pass below, which would otherwise rename a letter key lying at a
    // punctuation key's place.
    const bool byCharacter = NamedByCharacter(key.sym);
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        *vk = 'A' + (key.sym - SDLK_a);
    else if (key.sym >= SDLK_0 && key.sym <= SDLK_9)
        *vk = '0' + (key.sym - SDLK_0);
    else if (!latin && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        *vk = 'A' + (key.scancode - SDL_SCANCODE_A);
    else if (!latin && key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0)
        *vk = key.scancode == SDL_SCANCODE_0 ? '0' : '1' + (key.scancode - SDL_SCANCODE_1);
    else
        *vk = 0;
    *scan = 0;
    // Scan codes follow the place of the key, not its character: the A of AZERTY lies at the Q
    // place and gets virtual key 'A' with scan code 0x10. SDL numbers the digit row 1 to 9 and
    // then 0, so 0 comes out as 0x02 + 9 = 0x0B.
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        *scan = kLetterScan[key.scancode - SDL_SCANCODE_A];
    else if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0)
        *scan = static_cast<uint8_t>(0x02 + (key.scancode - SDL_SCANCODE_1));
    if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F12)
    {
        // The scan codes run on from 0x3B for F1 to 0x44 for F10, then jump: F11 has n = 10 and
        // gets 0x57, F12 gets 0x58.
        int n = key.scancode - SDL_SCANCODE_F1;
        *vk = VK_F1 + n;
        *scan = static_cast<uint8_t>(n < 10 ? 0x3B + n : 0x57 + (n - 10));
    }
    else if (key.scancode >= SDL_SCANCODE_F13 && key.scancode <= SDL_SCANCODE_F24)
        *vk = VK_F1 + 12 + (key.scancode - SDL_SCANCODE_F13);
    for (const KeyMap& k : kKeys)
        if (k.scancode == key.scancode)
        {
            // The M of AZERTY sits at the semicolon's place: it keeps the name 'M' and takes the
            // scan code 0x27 from the table. A Cyrillic letter at that place has no name yet and
            // becomes VK_OEM_1.
            if (!byCharacter) *vk = k.vk;
            *scan = k.pcScan;
            *extended = k.extended;
        }
    // A key at a letter's place that types punctuation (the comma of AZERTY where QWERTY has M, the apostrophe of
    // Dvorak where it has Q) has no name by its place: it is named as the key that types its character on QWERTY.
    constexpr struct
    {
        SDL_Keycode sym;
        int vk;
    } kPunctuation[] = {{SDLK_COMMA, VK_OEM_COMMA}, {SDLK_PERIOD, VK_OEM_PERIOD},  {SDLK_MINUS, VK_OEM_MINUS},
                        {SDLK_PLUS, VK_OEM_PLUS},   {SDLK_EQUALS, VK_OEM_PLUS},    {SDLK_SEMICOLON, VK_OEM_1},
                        {SDLK_SLASH, VK_OEM_2},     {SDLK_BACKQUOTE, VK_OEM_3},    {SDLK_LEFTBRACKET, VK_OEM_4},
                        {SDLK_BACKSLASH, VK_OEM_5}, {SDLK_RIGHTBRACKET, VK_OEM_6}, {SDLK_QUOTE, VK_OEM_7}};
    // Fills in a name only where the passes above found none, so the comma at AZERTY's M place
    // becomes VK_OEM_COMMA and keeps the scan code 0x32 of its place.
    for (const auto& p : kPunctuation)
        if (*vk == 0 && p.sym == key.sym) *vk = p.vk;
    // With no name there is no message to send: PostKey gives up on false, and PumpSDL then
    // records the state by scancode alone.
    return *vk != 0;
}

// The way back from a virtual key to a physical key, for GetKeyState and keybd_event. Sided keys
// are accepted here although TranslateKey names both sides alike, as VK_SHIFT, VK_CONTROL or
// VK_MENU.
SDL_Scancode ScancodeOfVirtualKey(int vk)
{
    switch (vk)
    {
    case VK_LSHIFT:
        return SDL_SCANCODE_LSHIFT;
    case VK_RSHIFT:
        return SDL_SCANCODE_RSHIFT;
    case VK_LCONTROL:
        return SDL_SCANCODE_LCTRL;
    case VK_RCONTROL:
        return SDL_SCANCODE_RCTRL;
    case VK_LMENU:
        return SDL_SCANCODE_LALT;
    case VK_RMENU:
        return SDL_SCANCODE_RALT;
    default:
        break;
    }
    // A letter or digit is the key the layout gives it; a layout with no key for it names the key at its place, when
    // that key's character is not Latin, as the key messages do.
    const auto byPlace = [](SDL_Keycode latin, SDL_Scancode place)
    {
        // The layout's own key for the character comes first. On a Russian layout no key types
        // 'a', the key at the A place types a Cyrillic letter, and so the place is the answer; if
        // that key typed a Latin character or punctuation, the answer would be unknown.
        SDL_Scancode s = SDL_GetScancodeFromKey(latin);
        if (s != SDL_SCANCODE_UNKNOWN) return s;
        SDL_Keycode there = SDL_GetKeyFromScancode(place);
        return there > 0 && there < 0x80 ? SDL_SCANCODE_UNKNOWN : place;
    };
    if (vk >= 'A' && vk <= 'Z')
        return byPlace(SDLK_a + (vk - 'A'), static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A')));
    // '0' needs its own case because SDL's scancode for 0 follows 9, while the character '0' comes
    // before '1'.
    if (vk >= '0' && vk <= '9')
        return byPlace(SDLK_0 + (vk - '0'),
                       vk == '0' ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1')));
    if (vk >= VK_F1 && vk < VK_F1 + 12) return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - VK_F1));
    // A place where the layout puts a letter or digit named by that character is not the key it is on QWERTY.
    for (const KeyMap& k : kKeys)
        if (k.vk == vk) return NamedByCharacter(SDL_GetKeyFromScancode(k.scancode)) ? SDL_SCANCODE_UNKNOWN : k.scancode;
    return SDL_SCANCODE_UNKNOWN;
}

// Packs the lParam of a key message: repeat count 1 in the low word, scan code from bit 16,
// extended in bit 24, previous state in bit 30, release in bit 31. Releasing the right Control,
// scan code 0x1D, gives 0xC11D0001.
LPARAM KeyLParam(uint8_t scan, bool extended, bool repeat, bool up)
{
    uint32_t l = 1u | (static_cast<uint32_t>(scan) << 16);
    if (extended) l |= 1u << 24;
    // A release implies that the key was down before, so it sets bit 30 just as a repeat does.
    if (repeat || up) l |= 1u << 30;
    if (up) l |= 1u << 31;
    // Going through int32_t extends the sign, so a release gives a negative LPARAM on a 64-bit
    // host too.
    return static_cast<LPARAM>(static_cast<int32_t>(l));
}

// False when the key makes no message.
bool PostKey(HWND w, const SDL_KeyboardEvent& e)
{
    int vk;
    uint8_t scan;
    bool extended;
    // Returns before anything is posted; the caller changes the last queue entry on true, so true
    // has to mean that one message was just added.
    if (!TranslateKey(e.keysym, &vk, &scan, &extended)) return false;
    bool down = e.type == SDL_KEYDOWN;
    // The modifier state is read now, at pump time, and the release of Alt may already have
    // cleared it. Testing for VK_MENU as well keeps Alt's own messages in the WM_SYSKEY group.
    bool alt = (SDL_GetModState() & KMOD_ALT) != 0 || vk == VK_MENU;
    UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    if (!down && vk == VK_MENU) message = WM_SYSKEYUP;
    Post(w, message, static_cast<WPARAM>(vk), KeyLParam(scan, extended, e.repeat != 0, !down));
    return true;
}

void PostText(HWND w, const char* utf8)
{
    // A character typed with Alt held and no Control is a system character, as on Windows. The right Alt is
    // AltGr on many keyboards, which types ordinary characters ("@", accented letters); Windows reports it as
    // Control with Alt, and so does this.
    const SDL_Keymod mod = SDL_GetModState();
    const bool alt = (mod & KMOD_LALT) != 0 && (mod & (KMOD_CTRL | KMOD_RALT)) == 0;
    // One message goes out per UTF-16 unit, so a character above U+FFFF arrives as two, high
    // surrogate first. The lParam of 1 is a repeat count and holds no scan code.
    for (char16_t c : HostUtf8ToUtf16(utf8))
        Post(w, alt ? WM_SYSCHAR : WM_CHAR, c, 1);
}

// Builds the key flags that mouse messages carry in wParam, in Win32's bit order. Buttons and
// modifiers are read from SDL when the event is pumped, not taken from the event, so they may
// already reflect later input.
WPARAM MouseKeyState()
{
    uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    WPARAM k = 0;
    if (buttons & SDL_BUTTON_LMASK) k |= 0x1;
    if (buttons & SDL_BUTTON_RMASK) k |= 0x2;
    if (SDL_GetModState() & KMOD_SHIFT) k |= 0x4;
    if (SDL_GetModState() & KMOD_CTRL) k |= 0x8;
    if (buttons & SDL_BUTTON_MMASK) k |= 0x10;
    return k;
}

void PostWindowEvent(HWND w, const SDL_WindowEvent& e)
{
    switch (e.event)
    {
    // SDL sends this event for sizes set by the program as well as by the user, so SetWindowPos
    // leads to a WM_SIZE too. The event carries the client size, which is what WM_SIZE reports.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    {
        WPARAM kind = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        Post(w, WM_SIZE, kind, MAKELPARAM(e.data1, e.data2));
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        Post(w, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The focus changes here, when the event is pumped, so GetFocus already answers the new
        // window before its WM_SETFOCUS is dispatched.
        s_focus = w;
        Post(w, WM_ACTIVATEAPP, 1, 0);
        Post(w, WM_NCACTIVATE, 1, 0);
        Post(w, WM_ACTIVATE, WA_ACTIVE, 0);
        Post(w, WM_SETFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // When another window's gain was handled first, s_focus already names that window and this
        // late loss must not clear it.
        if (s_focus == w) s_focus = nullptr;
        Post(w, WM_NCACTIVATE, 0, 0);
        Post(w, WM_ACTIVATE, WA_INACTIVE, 0);
        Post(w, WM_ACTIVATEAPP, 0, 0);
        Post(w, WM_KILLFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Post(w, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

// Empties SDL's event queue into s_queue, keeping the order of events and calling no window
// procedure. PeekMessageW runs it before each search, and keybd_event runs it when a message of
// its own must come after the input already waiting.
void PumpSDL()
{
    if (!s_videoReady) return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        switch (e.type)
        {
        case SDL_QUIT:
            // A request to quit becomes a WM_CLOSE for each live window, so each procedure can
            // still refuse; WM_QUIT comes from PostQuitMessage alone.
            for (auto& p : s_windows)
                if (p->alive) Post(p.get(), WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            if (HWND w = FromSDL(e.window.windowID)) PostWindowEvent(w, e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        {
            const bool down = e.type == SDL_KEYDOWN;
            // A scancode beyond the arrays becomes -1, which Taken and the branch below read as no
            // key state to change.
            const int scancode = e.key.keysym.scancode < SDL_NUM_SCANCODES ? int(e.key.keysym.scancode) : -1;
            HWND w = FromSDL(e.key.windowID);
            if (w != nullptr && PostKey(w, e.key))
            {
                // PostKey has just added one message, so the last entry is that key's. The new
                // state travels with it and takes effect in Taken, when the message leaves the
                // queue, not now.
                s_queue.back().keyScancode = scancode;
                s_queue.back().keyDown = down;
            }
            else
            {
                // No window takes the key: its state still follows it, under the name its message would have had.
                if (scancode >= 0) s_eventDown[scancode] = down;
                // TranslateKey writes all three outputs, but just the virtual key is needed here,
                // since no message is made.
                int vk;
                uint8_t scan;
                bool extended;
                if (TranslateKey(e.key.keysym, &vk, &scan, &extended) && vk < 256) s_messageDown[vk] = down;
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (HWND w = FromSDL(e.text.windowID)) PostText(w, e.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (HWND w = FromSDL(e.motion.windowID))
            {
                // WM_SETCURSOR goes ahead of the move so that the procedure can choose the
                // cursor's shape first. Its lParam holds the hit-test code in the low word and the
                // mouse message that caused it in the high word.
                Post(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
                Post(w, WM_MOUSEMOVE, MouseKeyState(), MAKELPARAM(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (HWND w = FromSDL(e.button.windowID))
            {
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                // Stays 0 for buttons other than left, right and middle, and those make no
                // message.
                UINT message = 0;
                if (e.button.button == SDL_BUTTON_LEFT)
                    message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
                else if (e.button.button == SDL_BUTTON_RIGHT)
                    message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
                else if (e.button.button == SDL_BUTTON_MIDDLE)
                    message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
                if (message) Post(w, message, MouseKeyState(), MAKELPARAM(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEWHEEL:
            // A purely sideways turn has y equal to 0 and makes no message.
            if (HWND w = FromSDL(e.wheel.windowID); w && e.wheel.y != 0)
            {
                int x = 0, y = 0;
                // WM_MOUSEWHEEL carries screen coordinates, unlike the move and button messages,
                // which carry those of the client area.
                SDL_GetGlobalMouseState(&x, &y);
                // The message holds the turn in 16 signed bits: a turn too large for them keeps its direction.
                int64_t delta = std::clamp(int64_t(e.wheel.y) * WHEEL_DELTA, int64_t(-32767), int64_t(32767));
                // Turned round after the clamp, which is why the lower bound is -32767: negating
                // -32768 would give 32768, more than 16 signed bits hold.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
                // The turn sits in the high word in two's complement: one notch towards the user
                // is -120, stored as 0xFF88, and the reader casts that word to a signed type to
                // get it back.
                Post(w, WM_MOUSEWHEEL, (MouseKeyState() & 0xFFFF) | (static_cast<WPARAM>(delta & 0xFFFF) << 16),
                     MAKELPARAM(x, y));
            }
            break;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            // SDL's device events name no window, so each live one is told.
            for (auto& p : s_windows)
                if (p->alive) Post(p.get(), WM_DEVICECHANGE, 7, 0);
            break;
        default:
            break;
        }
    }
}

// Turns a device name into SDL's display index, from 0: "\\.\DISPLAY2" gives 1. Null or an empty
// name means display 0. A name without digits, or with the number 0, gives -1, which
// EnumDisplaySettingsExW refuses.
int DisplayOfName(LPCWSTR name)
{
    if (!name || !name[0]) return 0;
    int n = 0;
    bool digits = false;
    for (const WCHAR* p = name; *p; ++p)
        if (*p >= u'0' && *p <= u'9')
        {
            n = n * 10 + (*p - u'0');
            digits = true;
        }
    return digits && n > 0 ? n - 1 : -1;
}

void FillDevMode(DEVMODEW* mode, int display, const SDL_DisplayMode& m)
{
    std::memset(mode->dmDeviceName, 0, sizeof(mode->dmDeviceName));
    std::u16string name = HostUtf8ToUtf16(("\\\\.\\DISPLAY" + std::to_string(display + 1)).c_str());
    // Stops at 31 characters so that the array, zeroed above, keeps a terminator.
    for (size_t i = 0; i < name.size() && i < 31; ++i)
        mode->dmDeviceName[i] = name[i];
    // If SDL cannot tell the bounds, the display is taken to lie at the origin.
    SDL_Rect bounds{0, 0, m.w, m.h};
    SDL_GetDisplayBounds(display, &bounds);
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_POSITION;
    mode->dmPosition = {bounds.x, bounds.y};
    // Counts the bytes a pixel takes in storage, so a format with 24 bits of colour in 4 bytes is
    // reported as 32. ChangeDisplaySettingsW works out its depth in the same way, so a mode listed
    // here can be asked for again.
    mode->dmBitsPerPel = SDL_BYTESPERPIXEL(m.format) * 8;
    mode->dmPelsWidth = static_cast<DWORD>(m.w);
    mode->dmPelsHeight = static_cast<DWORD>(m.h);
    // A rate that SDL does not know, 0, is reported as 60; ChangeDisplaySettingsW accepts any
    // requested rate for such a mode, so this value matches when it comes back.
    mode->dmDisplayFrequency = m.refresh_rate > 0 ? static_cast<DWORD>(m.refresh_rate) : 60;
}
// A coordinate moved by an offset, held inside what a LONG holds.
LONG Offset(LONG value, int64_t by)
{
    // The sum is made in 64 bits so that it cannot wrap before the clamp: INT32_MAX moved by 4
    // stays INT32_MAX.
    return LONG(std::clamp<int64_t>(int64_t{value} + by, INT32_MIN, INT32_MAX));
}

} // namespace

// Converts up to the terminating zero; null gives an empty string, so callers may pass an optional
// title or text straight through.
std::string HostUtf16ToUtf8(const WCHAR* text)
{
    std::string out;
    if (!text) return out;
    for (const WCHAR* p = text; *p; ++p)
    {
        uint32_t c = *p;
        // Reading p[1] stays inside the string: the current unit is not zero, so the next one is
        // at worst the terminator, and that fails the range test.
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000)
        {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which
            // the last branch writes as F0 9F 98 80. The extra step past the low half keeps it
            // from being converted again.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Converts up to the terminating zero; null gives an empty string. Broken input does not stop the
// conversion: a stray continuation byte or a sequence cut short yields U+FFFD, and decoding goes
// on from there.
std::u16string HostUtf8ToUtf16(const char* text)
{
    std::u16string out;
    if (!text) return out;
    // Read as unsigned bytes, since plain char may be signed and bytes from 0x80 up would then
    // fail the comparisons below.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        uint32_t c = *p;
        int extra = 0;
        if (c >= 0xF0 && c < 0xF8)
        {
            c &= 0x07;
            extra = 3;
        }
        else if (c >= 0xE0)
        {
            c &= 0x0F;
            extra = 2;
        }
        else if (c >= 0xC0)
        {
            c &= 0x1F;
            extra = 1;
        }
        else if (c >= 0x80)
            c = 0xFFFD;
        ++p;
        for (int i = 0; i < extra; ++i)
        {
            // The byte that breaks a sequence is not consumed, so it is decoded afresh in the next
            // round. The terminator fails this test as well, which keeps a cut-off sequence at the
            // end from running past the string.
            if ((*p & 0xC0) != 0x80)
            {
                c = 0xFFFD;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        if (c >= 0x10000 && c <= 0x10FFFF)
        {
            // Splits a character above U+FFFF into its surrogates: 0x1F600 less 0x10000 is 0xF600,
            // which gives D83D and DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
        else
            out += static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c);
    }
    return out;
}

std::vector<SDL_DisplayMode> HostDisplay_Modes(int display)
{
    std::vector<SDL_DisplayMode> modes;
    if (!HostWindow_InitVideo()) return modes;
    // Negative on failure, so the loop does not run and the desktop mode below is offered instead.
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode m{};
        // Skipping unusable modes closes the gaps, so a position in this list is not always SDL's
        // mode index. EnumDisplaySettingsExW numbers its modes by this list.
        if (SDL_GetDisplayMode(display, i, &m) == 0 && m.w > 0 && m.h > 0 && m.format != 0) modes.push_back(m);
    }
    SDL_DisplayMode desktop{};
    if (modes.empty() && SDL_GetDesktopDisplayMode(display, &desktop) == 0) modes.push_back(desktop);
    return modes;
}

bool HostWindow_InitVideo()
{
    // Set only after a successful start, so a later call after a failure tries again, while calls
    // after a success cost nothing.
    if (s_videoReady) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        // No display to talk to: run on the offscreen driver, the same path that headless runs take.
        std::fprintf(stderr, "Video initialisation failed (%s); using the offscreen driver\n", SDL_GetError());
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return Host_SetError("Video initialisation failed: %s", SDL_GetError());
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // The fallback above and a driver chosen from outside end up at the same test, so both count
    // as headless.
    s_headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    s_videoReady = true;
    return true;
}

bool HostWindow_IsHeadless()
{
    return HostWindow_InitVideo() && s_headless;
}

SDL_Scancode HostWindow_ScancodeOfVirtualKey(int virtualKey)
{
    return ScancodeOfVirtualKey(virtualKey);
}

SDL_Window* HostWindow_GetSDLWindow(HWND window)
{
    return Alive(window) ? window->sdl : nullptr;
}

// Pairs with HostWindow_ReleaseSDLWindow. A dead window gives null and takes no hold, so a caller
// that got null has nothing to release.
SDL_Window* HostWindow_HoldSDLWindow(HWND window)
{
    if (!Alive(window)) return nullptr;
    ++window->deviceHolds;
    return window->sdl;
}

void HostWindow_ReleaseSDLWindow(HWND window)
{
    // The count is tested, not alive: the release that matters most comes after DestroyWindow,
    // when the window is no longer alive. A release without a hold is ignored.
    if (window == nullptr || window->deviceHolds <= 0) return;
    // While the window lives, its last release destroys nothing, and DestroyWindow does that
    // later. Between them the SDL window is destroyed once, whichever comes last.
    if (--window->deviceHolds == 0 && !window->alive && window->sdl != nullptr)
    {
        SDL_DestroyWindow(window->sdl);
        window->sdl = nullptr;
    }
}

bool HostDisplay_GetRequestedMode(SDL_DisplayMode* mode)
{
    if (!s_modeRequested) return false;
    *mode = s_requestedMode;
    return true;
}

// Refuses a class without a name or procedure, and a name already taken, so CreateWindowExW finds
// at most one match and the procedure it copies is not null.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) return 0;
    std::u16string name(windowClass->lpszClassName);
    for (auto& c : s_classes)
        if (c.name == name) return 0;
    s_classes.push_back({name, *windowClass});
    // Zero means failure, so atoms start above it: the first class gets 0xC001. Classes are looked
    // up by name and not by this value.
    return static_cast<ATOM>(0xC000 + s_classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    if (!className) return FALSE;
    for (size_t i = 0; i < s_classes.size(); ++i)
        if (s_classes[i].name == className)
        {
            // Windows already made from the class go on working, because each copied the procedure
            // when it was created.
            s_classes.erase(s_classes.begin() + static_cast<std::ptrdiff_t>(i));
            return TRUE;
        }
    return FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE, void*)
{
    // Points into s_classes, so it holds only while that vector is unchanged; what is needed is
    // copied before the window procedure first runs.
    const WindowClass* cls = nullptr;
    for (auto& c : s_classes)
        if (className && c.name == className) cls = &c;
    if (!cls || !HostWindow_InitVideo()) return nullptr;

    // SDL reads these attributes when it creates the window, so they must be set first. The reset
    // clears whatever earlier code may have left.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The device draws into its own framebuffers; the window's needs no depth of its own.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    int fx = FrameX(style), ft = FrameTop(style);
    // Callers give the outer size, frame included. For 800 by 600 with a caption the client area
    // is 800 - 8 = 792 by 600 - 27 - 4 = 569, and at least 1 by 1 is kept for SDL.
    int cw = std::max(1, width - 2 * fx), ch = std::max(1, height - ft - fx);
    // Created hidden so that the procedure has had WM_CREATE and its first WM_SIZE before anything
    // shows; WS_VISIBLE is honoured at the end.
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    std::string title = HostUtf16ToUtf8(windowName);
    // Every GL window holds the GL library once and the last one to go unloads it, so each device made again
    // (a mode change, a game change) would load the driver anew, and unloading it leaves its memory behind.
    // The library is held once more here, after the attributes that choose it, for the life of the process.
    // A failure needs no handling here: SDL_CreateWindow below reports it.
    if (!s_glLibraryHeld) s_glLibraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), x + fx, y + ft, cw, ch, flags);
    if (!sdl)
    {
        Host_SetError("SDL_CreateWindow failed: %s", SDL_GetError());
        return nullptr;
    }
    auto w = std::make_unique<HostWindow>();
    w->sdl = sdl;
    w->proc = cls->info.lpfnWndProc;
    w->style = style;
    w->exStyle = exStyle;
    HWND handle = w.get();
    // Stored before the procedure runs: calls it makes with the handle during WM_CREATE go through
    // Alive, which finds windows in this list.
    s_windows.push_back(std::move(w));
    ApplyStyle(handle);
    // These two messages are sent directly, not queued, so the procedure has handled them before
    // the caller receives the handle.
    handle->proc(handle, WM_CREATE, 0, 0);
    handle->proc(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
    QueryMinMax(handle);
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return handle;
}

BOOL DestroyWindow(HWND window)
{
    if (!Alive(window)) return FALSE;
    // Sent while the window is still alive, so the procedure can use its handle for the last time;
    // from the next line on, calls with it are refused.
    window->proc(window, WM_DESTROY, 0, 0);
    window->alive = false;
    if (s_capture == window) s_capture = nullptr;
    if (s_focus == window) s_focus = nullptr;
    // A device still draws on the SDL window, so it is hidden here and destroyed by the last
    // HostWindow_ReleaseSDLWindow.
    if (window->deviceHolds > 0)
        SDL_HideWindow(window->sdl);
    else
    {
        SDL_DestroyWindow(window->sdl);
        window->sdl = nullptr;
    }
    for (auto it = s_queue.begin(); it != s_queue.end();)
    {
        if (it->message.hwnd != window)
        {
            ++it;
            continue;
        }
        // The window's waiting messages will not be read any more, but the key changes they carry
        // still count. Without this, a key whose release was waiting here would stay down for
        // GetKeyState.
        Taken(*it);
        it = s_queue.erase(it);
    }
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return Alive(window) ? TRUE : FALSE;
}

// Default handling, which often answers by sending a further message to the window's own
// procedure. Alt+F4 runs from WM_SYSKEYDOWN to SC_CLOSE to WM_CLOSE and ends in DestroyWindow, and
// the procedure can stop it at each step by not passing the message on.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!Alive(window)) return 0;
    switch (message)
    {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCHAR:
        // Alt with a character opens the window menu, which is how Alt+Enter reaches WM_SYSCOMMAND.
        return SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
    case WM_SYSKEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_F4)) return SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of a system command for itself, so they are masked off
        // before the comparison.
        if ((wParam & 0xFFF0) == SC_CLOSE) return SendMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETCURSOR:
        // The low word is the hit-test code: the arrow is set over the client area only, and
        // elsewhere the message counts as not handled.
        if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT)
        {
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        }
        return FALSE;
    default:
        return 0;
    }
}

BOOL ShowWindow(HWND window, int command)
{
    if (!Alive(window)) return FALSE;
    // Read before the change, since the answer is whether the window was visible until now, not
    // whether the call succeeded.
    bool wasVisible = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
    switch (command)
    {
    case SW_HIDE:
        SDL_HideWindow(window->sdl);
        window->style &= ~WS_VISIBLE;
        break;
    case SW_MAXIMIZE:
        SDL_ShowWindow(window->sdl);
        SDL_MaximizeWindow(window->sdl);
        window->style |= WS_VISIBLE;
        break;
    case SW_MINIMIZE:
        // WS_VISIBLE is left alone: a minimised window still counts as visible in Win32.
        SDL_MinimizeWindow(window->sdl);
        break;
    case SW_RESTORE:
        SDL_ShowWindow(window->sdl);
        SDL_RestoreWindow(window->sdl);
        window->style |= WS_VISIBLE;
        break;
    default:
        SDL_ShowWindow(window->sdl);
        window->style |= WS_VISIBLE;
        break;
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window)
{
    return Alive(window) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    if (!Alive(window)) return FALSE;
    // Size and position are those of the outer rectangle, as in CreateWindowExW, so the frame of
    // the current style is taken off. A caller changing the style sets it with SetWindowLongW
    // first.
    int fx = FrameX(window->style), ft = FrameTop(window->style);
    if (!(flags & SWP_NOSIZE))
        SDL_SetWindowSize(window->sdl, std::max(1, width - 2 * fx), std::max(1, height - ft - fx));
    if (!(flags & SWP_NOMOVE)) SDL_SetWindowPosition(window->sdl, x + fx, y + ft);
    if (flags & SWP_FRAMECHANGED) ApplyStyle(window);
    if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOW);
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (!Alive(window) || !rect) return FALSE;
    int w = 0, h = 0;
    // Asks for the real size and not SDL's own figure, which may be wrong after a full-screen
    // switch; false chooses window units over drawable pixels.
    HostWindow_RealSize(window->sdl, &w, &h, false);
    *rect = {0, 0, w, h};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    if (!Alive(window) || !rect) return FALSE;
    int x = 0, y = 0, w = 0, h = 0;
    // SDL gives the position of the client area, so the frame is added around it. A captioned
    // window with a 792 by 569 client area at (100, 100) gives {96, 73, 896, 673}, which is 800 by
    // 600 again.
    SDL_GetWindowPosition(window->sdl, &x, &y);
    HostWindow_RealSize(window->sdl, &w, &h, false);
    int fx = FrameX(window->style), ft = FrameTop(window->style);
    *rect = {Offset(x, -fx), Offset(y, -ft), Offset(x, int64_t{w} + fx), Offset(y, int64_t{h} + fx)};
    return TRUE;
}

// Grows a client rectangle by the frame that CreateWindowExW takes off again. With a caption, {0,
// 0, 640, 480} becomes {-4, -27, 644, 484}, 648 by 511, and a window of that size has a 640 by 480
// client area.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD)
{
    if (!rect) return FALSE;
    int fx = FrameX(style), ft = FrameTop(style);
    rect->left = Offset(rect->left, -fx);
    rect->right = Offset(rect->right, fx);
    rect->top = Offset(rect->top, -ft);
    rect->bottom = Offset(rect->bottom, fx);
    return TRUE;
}

LONG SetWindowLongW(HWND window, int index, LONG value)
{
    if (!Alive(window)) return 0;
    if (index == GWL_STYLE)
    {
        LONG old = static_cast<LONG>(window->style);
        // Stored before ApplyStyle, which reads the new style from the window. FrameX and FrameTop
        // use it from now on, so GetWindowRect answers differently even though the client area has
        // not been resized.
        window->style = static_cast<DWORD>(value);
        ApplyStyle(window);
        if (window->style & WS_VISIBLE) SDL_ShowWindow(window->sdl);
        return old;
    }
    if (index == GWL_EXSTYLE)
    {
        LONG old = static_cast<LONG>(window->exStyle);
        window->exStyle = static_cast<DWORD>(value);
        return old;
    }
    return 0;
}

LONG GetWindowLongW(HWND window, int index)
{
    if (!Alive(window)) return 0;
    if (index == GWL_STYLE) return static_cast<LONG>(window->style);
    if (index == GWL_EXSTYLE) return static_cast<LONG>(window->exStyle);
    return 0;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    if (!Alive(window)) return FALSE;
    SDL_SetWindowTitle(window->sdl, HostUtf16ToUtf8(text).c_str());
    return TRUE;
}

BOOL SetWindowTextA(HWND window, const char* text)
{
    if (!Alive(window)) return FALSE;
    SDL_SetWindowTitle(window->sdl, text ? text : "");
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index)
    {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    {
        SDL_DisplayMode mode{};
        // A mode set through ChangeDisplaySettingsW comes before the desktop's, so the program
        // sees the screen size it asked for. 640 by 480 is the answer when neither is known.
        if (!HostDisplay_GetRequestedMode(&mode) &&
            (!HostWindow_InitVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0))
            return index == SM_CXSCREEN ? 640 : 480;
        return index == SM_CXSCREEN ? mode.w : mode.h;
    }
    case SM_CYCAPTION:
        return kCaptionHeight;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kFrameSize;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    if (!Alive(window) || !point) return FALSE;
    int x = 0, y = 0;
    // SDL's window position is already the client area's corner, so no frame size enters the sum.
    SDL_GetWindowPosition(window->sdl, &x, &y);
    point->x = Offset(point->x, x);
    point->y = Offset(point->y, y);
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    if (!Alive(window) || !point) return FALSE;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    // Widened before the sign is changed, because the negative of the smallest int does not fit in
    // an int.
    point->x = Offset(point->x, -int64_t{x});
    point->y = Offset(point->y, -int64_t{y});
    return TRUE;
}

// Calls the procedure at once, ahead of anything queued, and returns its answer. A dead window
// answers 0, which a caller cannot tell from a procedure that returned 0.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!Alive(window) || !window->proc) return 0;
    return window->proc(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null is allowed and queues a message for no window. DispatchMessageW drops such a message,
    // so the caller's loop has to act on it after PeekMessageW.
    if (window && !Alive(window)) return FALSE;
    Post(window, message, wParam, lParam);
    return TRUE;
}

// WM_QUIT waits its turn at the back of the queue, so messages posted before it can still be
// handled first.
void PostQuitMessage(int exitCode)
{
    Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

BOOL PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    PumpSDL();
    for (auto it = s_queue.begin(); it != s_queue.end(); ++it)
    {
        const MSG& m = it->message;
        // WM_QUIT belongs to no window, so it passes the window filter; otherwise a loop that
        // peeks for one window would not see it. The range filter below still applies to it.
        if (window && m.hwnd != window && m.message != WM_QUIT) continue;
        // A range of 0 to 0 means no filter.
        if ((filterMin || filterMax) && (m.message < filterMin || m.message > filterMax)) continue;
        *message = m;
        // Without PM_REMOVE the message stays and key state does not move; it changes once, when
        // the message is taken. The copy above is made first because m refers to the entry erased
        // here.
        if (remove & PM_REMOVE)
        {
            Taken(*it);
            s_queue.erase(it);
        }
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* message)
{
    if (!message) return FALSE;
    // Characters of printable keys arrive as text input; these keys make their control characters here.
    if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN)
    {
        WPARAM c = 0;
        switch (message->wParam)
        {
        case VK_BACK:
            c = 8;
            break;
        case VK_TAB:
            c = 9;
            break;
        case VK_RETURN:
            c = 13;
            break;
        case VK_ESCAPE:
            c = 27;
            break;
        default:
            return FALSE;
        }
        // The character is taken next, before the input queued behind its key: a backspace typed just before a
        // letter takes the character before the letter, not the letter.
        Post(message->hwnd, message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, c, message->lParam);
        // Post adds at the back, so the new entry is moved from there to the front.
        s_queue.push_front(s_queue.back());
        s_queue.pop_back();
        return TRUE;
    }
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (!message || !Alive(message->hwnd)) return 0;
    LRESULT result = message->hwnd->proc(message->hwnd, message->message, message->wParam, message->lParam);
    // The procedure may have destroyed the window while handling the message, so it is checked
    // again before its size limits are asked for.
    if (message->message == WM_SIZE && Alive(message->hwnd)) QueryMinMax(message->hwnd);
    return result;
}

HWND SetFocus(HWND window)
{
    HWND old = s_focus;
    if (Alive(window))
    {
        SDL_RaiseWindow(window->sdl);
        SDL_SetWindowInputFocus(window->sdl);
        // Recorded at once, without waiting for SDL's focus event, so GetFocus agrees straight
        // away; the activation messages follow when that event is pumped.
        s_focus = window;
    }
    return old;
}

HWND GetFocus()
{
    return s_focus;
}

BOOL SetForegroundWindow(HWND window)
{
    if (!Alive(window)) return FALSE;
    // Only asks for the window to be raised: s_focus changes later, if SDL reports that the focus
    // was gained.
    SDL_RaiseWindow(window->sdl);
    return TRUE;
}

BOOL BringWindowToTop(HWND window)
{
    return SetForegroundWindow(window);
}

HWND SetCapture(HWND window)
{
    HWND old = s_capture;
    if (Alive(window))
    {
        SDL_CaptureMouse(SDL_TRUE);
        s_capture = window;
    }
    return old;
}

BOOL ReleaseCapture()
{
    // Releases the mouse whichever window had captured it, and does no harm when none had.
    SDL_CaptureMouse(SDL_FALSE);
    s_capture = nullptr;
    return TRUE;
}

HWND GetCapture()
{
    return s_capture;
}

// Gathers a key's state from several sources, in order: mouse buttons from SDL, keys held by
// keybd_event, then SDL's keyboard together with what the taken messages left. Before video has
// started it answers 0.
SHORT GetKeyState(int virtualKey)
{
    if (!s_videoReady) return 0;
    bool down = false;
    if (virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON || virtualKey == VK_MBUTTON)
    {
        uint32_t b = SDL_GetMouseState(nullptr, nullptr);
        down = (virtualKey == VK_LBUTTON && (b & SDL_BUTTON_LMASK)) ||
               (virtualKey == VK_RBUTTON && (b & SDL_BUTTON_RMASK)) ||
               (virtualKey == VK_MBUTTON && (b & SDL_BUTTON_MMASK));
    }
    else if (virtualKey >= 0 && virtualKey < 256 && s_synthDown[virtualKey])
        down = true;
    else
    {
        const uint8_t* sdlKeys = SDL_GetKeyboardState(nullptr);
        // SDL's array follows the real keyboard and s_eventDown the messages taken; either one
        // makes the key count as down.
        auto keys = [sdlKeys](SDL_Scancode s) { return sdlKeys[s] || s_eventDown[s]; };
        if (virtualKey == VK_SHIFT)
            down = keys(SDL_SCANCODE_LSHIFT) || keys(SDL_SCANCODE_RSHIFT);
        else if (virtualKey == VK_CONTROL)
            down = keys(SDL_SCANCODE_LCTRL) || keys(SDL_SCANCODE_RCTRL);
        else if (virtualKey == VK_MENU)
            down = keys(SDL_SCANCODE_LALT) || keys(SDL_SCANCODE_RALT);
        else if (virtualKey >= 0 && virtualKey < 256 && s_messageDown[virtualKey])
            down = true;
        else if (SDL_Scancode s = ScancodeOfVirtualKey(virtualKey); s != SDL_SCANCODE_UNKNOWN)
            down = keys(s);
    }
    // The top bit says the key is down, which makes the SHORT negative, so callers may test for a
    // value below 0.
    SHORT state = down ? static_cast<SHORT>(0x8000) : 0;
    // The low bit is the toggle: Caps Lock switched on gives 1, and 0x8001 while the key is also
    // held.
    SDL_Keymod mod = SDL_GetModState();
    if ((virtualKey == VK_NUMLOCK && (mod & KMOD_NUM)) || (virtualKey == VK_CAPITAL && (mod & KMOD_CAPS)) ||
        (virtualKey == VK_SCROLL && (mod & KMOD_SCROLL)))
        state = static_cast<SHORT>(state | 1);
    return state;
}

void keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, uintptr_t)
{
    if (!s_videoReady) return;
    bool up = (flags & KEYEVENTF_KEYUP) != 0;
    // Takes effect at once, before any message is handled. A BYTE cannot leave the 256 entries, so
    // no range check is needed.
    s_synthDown[virtualKey] = !up;
    // The focused window receives the key, or else the first live one; with no window at all, the
    // held state above is all that changes.
    HWND target = Alive(s_focus) ? s_focus : nullptr;
    for (auto& p : s_windows)
        if (!target && p->alive) target = p.get();
    if (!target) return;
    // A pushed event does not touch SDL's modifier state, so the lock is flipped by hand, on the
    // press only; flipping on the release too would undo it.
    if (virtualKey == VK_NUMLOCK && !up) SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() ^ KMOD_NUM));
    SDL_Scancode code = ScancodeOfVirtualKey(virtualKey);
    if (code == SDL_SCANCODE_UNKNOWN)
    {
        // A key SDL has no name for still reaches the window procedure, as its own message, after the keys sent
        // before it that wait in SDL's queue.
        PumpSDL();
        Post(target, up ? WM_KEYUP : WM_KEYDOWN, virtualKey,
             KeyLParam(scanCode, (flags & KEYEVENTF_EXTENDEDKEY) != 0, false, up));
        return;
    }
    SDL_Event e{};
    e.type = up ? SDL_KEYUP : SDL_KEYDOWN;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = SDL_GetWindowID(target->sdl);
    e.key.state = up ? SDL_RELEASED : SDL_PRESSED;
    e.key.keysym.scancode = code;
    // The layout's keycode is filled in so that TranslateKey names this key as it would the same
    // key on the keyboard.
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
    // Goes through SDL's queue, so it keeps its place among real input and comes back through
    // PumpSDL as an ordinary key event.
    SDL_PushEvent(&e);
}

SHORT GetAsyncKeyState(int virtualKey)
{
    // Refreshes SDL's keyboard and mouse state without turning events into messages, so s_queue
    // and the states set by Taken stay as they are.
    SDL_PumpEvents();
    return GetKeyState(virtualKey);
}

// Makes each cursor once and returns the same handle for the same id from then on. Nothing frees
// them, so handles stay valid, and asking repeatedly, as DefWindowProcW does on mouse moves,
// creates nothing new.
HCURSOR LoadCursorW(HINSTANCE, uintptr_t cursorId)
{
    for (auto& c : s_cursors)
        if (c->id == cursorId) return c.get();
    SDL_SystemCursor kind;
    switch (cursorId)
    {
    case IDC_ARROW:
        kind = SDL_SYSTEM_CURSOR_ARROW;
        break;
    case IDC_IBEAM:
        kind = SDL_SYSTEM_CURSOR_IBEAM;
        break;
    case IDC_WAIT:
        kind = SDL_SYSTEM_CURSOR_WAIT;
        break;
    case IDC_CROSS:
        kind = SDL_SYSTEM_CURSOR_CROSSHAIR;
        break;
    // SDL has no upward arrow among its system cursors, so the plain one is used; the handle still
    // differs from that of IDC_ARROW.
    case IDC_UPARROW:
        kind = SDL_SYSTEM_CURSOR_ARROW;
        break;
    case IDC_SIZENWSE:
        kind = SDL_SYSTEM_CURSOR_SIZENWSE;
        break;
    case IDC_SIZENESW:
        kind = SDL_SYSTEM_CURSOR_SIZENESW;
        break;
    case IDC_SIZEWE:
        kind = SDL_SYSTEM_CURSOR_SIZEWE;
        break;
    case IDC_SIZENS:
        kind = SDL_SYSTEM_CURSOR_SIZENS;
        break;
    case IDC_SIZEALL:
        kind = SDL_SYSTEM_CURSOR_SIZEALL;
        break;
    case IDC_NO:
        kind = SDL_SYSTEM_CURSOR_NO;
        break;
    case IDC_HAND:
        kind = SDL_SYSTEM_CURSOR_HAND;
        break;
    case IDC_APPSTARTING:
        kind = SDL_SYSTEM_CURSOR_WAITARROW;
        break;
    case IDC_HELP:
        kind = SDL_SYSTEM_CURSOR_ARROW;
        break;
    default:
        return nullptr;
    }
    auto c = std::make_unique<HostCursor>();
    c->id = cursorId;
    // The offscreen driver has no cursors; the handle still stands for the shape the game asked for.
    c->sdl = HostWindow_InitVideo() && !s_headless ? SDL_CreateSystemCursor(kind) : nullptr;
    s_cursors.push_back(std::move(c));
    return s_cursors.back().get();
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = s_cursor;
    s_cursor = cursor;
    if (s_videoReady && !s_headless)
    {
        // Null hides the pointer, as in Win32, and showing it again takes a call with a real
        // cursor.
        if (cursor && cursor->sdl)
        {
            SDL_SetCursor(cursor->sdl);
            SDL_ShowCursor(SDL_ENABLE);
        }
        else
            SDL_ShowCursor(SDL_DISABLE);
    }
    return old;
}

HCURSOR GetCursor()
{
    return s_cursor;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point || !HostWindow_InitVideo()) return FALSE;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = {x, y};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (!HostWindow_InitVideo()) return FALSE;
    return SDL_WarpMouseGlobal(x, y) == 0 ? TRUE : FALSE;
}

HICON LoadIconW(HINSTANCE, uintptr_t)
{
    return nullptr;
}
HICON LoadImageIconW(HINSTANCE, uintptr_t, int, int)
{
    return nullptr;
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return MessageBoxUtf8(HostUtf16ToUtf8(text).c_str(), HostUtf16ToUtf8(caption).c_str(), type);
}

BOOL EnumDisplaySettingsW(LPCWSTR deviceName, DWORD modeNumber, DEVMODEW* mode)
{
    return EnumDisplaySettingsExW(deviceName, modeNumber, mode, 0);
}

BOOL EnumDisplaySettingsExW(LPCWSTR deviceName, DWORD modeNumber, DEVMODEW* mode, DWORD)
{
    if (!mode || !HostWindow_InitVideo()) return FALSE;
    int display = DisplayOfName(deviceName);
    if (display < 0 || display >= SDL_GetNumVideoDisplays()) return FALSE;
    SDL_DisplayMode m{};
    // The current settings of display 0 are the requested mode if there is one; the registry
    // settings are the desktop's regardless of a request.
    if (modeNumber == ENUM_CURRENT_SETTINGS || modeNumber == ENUM_REGISTRY_SETTINGS)
    {
        if (!(display == 0 && modeNumber == ENUM_CURRENT_SETTINGS && HostDisplay_GetRequestedMode(&m)) &&
            SDL_GetDesktopDisplayMode(display, &m) != 0)
            return FALSE;
    }
    else
    {
        std::vector<SDL_DisplayMode> modes = HostDisplay_Modes(display);
        // FALSE past the last mode is what ends a caller's loop that counts up from 0.
        if (modeNumber >= modes.size()) return FALSE;
        m = modes[modeNumber];
    }
    FillDevMode(mode, display, m);
    return TRUE;
}

// Records a mode without switching the display: the request is read back through
// HostDisplay_GetRequestedMode. A null mode drops it, and then the desktop mode stands again.
LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD flags)
{
    if (!HostWindow_InitVideo()) return DISP_CHANGE_FAILED;
    if (!mode)
    {
        s_modeRequested = false;
        return DISP_CHANGE_SUCCESSFUL;
    }
    SDL_DisplayMode current{};
    // Supplies the width or height that dmFields leaves out: a request naming only a width keeps
    // the current height.
    if (!HostDisplay_GetRequestedMode(&current) && SDL_GetDesktopDisplayMode(0, &current) != 0)
        return DISP_CHANGE_FAILED;
    // A mode is only ever changed for a full-screen window, so it must be one the display lists.
    for (const SDL_DisplayMode& m : HostDisplay_Modes(0))
    {
        DWORD bits = SDL_BYTESPERPIXEL(m.format) * 8;
        int width = (mode->dmFields & DM_PELSWIDTH) ? static_cast<int>(mode->dmPelsWidth) : current.w;
        int height = (mode->dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode->dmPelsHeight) : current.h;
        if (m.w != width || m.h != height) continue;
        if ((mode->dmFields & DM_BITSPERPEL) && bits != mode->dmBitsPerPel) continue;
        // A listed mode with an unknown rate, 0, matches any requested rate. Where the depth or
        // rate is not asked for, the first listed mode of the right size wins.
        if ((mode->dmFields & DM_DISPLAYFREQUENCY) && m.refresh_rate != 0 &&
            m.refresh_rate != static_cast<int>(mode->dmDisplayFrequency))
            continue;
        // With CDS_TEST the answer is the same, but nothing is stored.
        if (!(flags & CDS_TEST))
        {
            SDL_DisplayMode desktop{};
            SDL_GetDesktopDisplayMode(0, &desktop);
            // Choosing the desktop's own mode counts as no request, so later queries follow the
            // desktop again.
            s_modeRequested = std::memcmp(&desktop, &m, sizeof m) != 0;
            s_requestedMode = m;
        }
        return DISP_CHANGE_SUCCESSFUL;
    }
    return DISP_CHANGE_BADMODE;
}

BOOL Dwm_Load()
{
    return TRUE;
}
HRESULT DwmEnableMMCSS(BOOL)
{
    return S_OK;
}
