// Keyboard and mouse state. Messages write the pending copy at any time between frames; IO_Update
// publishes it once a frame so that every event of a frame sees the same input.
#include "Files/IO/IO_Main.h"

#include "Files/Base/RValue.h"
#include "Files/Base/RunConfig.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_InputScript.h"
#include "Files/IO/IO_Record.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Runtime/IniFile.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

IOKeyTables IO_KeyTables;
IOCurrentState IO_Current;
int32_t IO_TextLength;
int32_t IO_RawMouseX[IO_MOUSE_DEVICES];
int32_t IO_RawMouseY[IO_MOUSE_DEVICES];
IOPointer IO_PointersPending[IO_POINTER_COUNT];
IOPointer IO_Pointers[IO_POINTER_COUNT];
uint32_t IO_JoystickWord;
bool IO_WindowVisible = true;

const RValue* (*g_pIOConstantFind)(const char* name) = nullptr;

namespace
{
uint32_t s_UpdateCount = 0;

// The pending copy: the keyboard whole, the mouse for device 0 only.
struct PendingState
{
    IOKeyTables keys;
    int32_t lastKey, currentKey, previousKey;
    uint16_t lastChar;
    uint16_t typed[IO_KEYBOARD_STRING_MAX + 1];
    uint8_t held[IO_MOUSE_BUTTONS], pressed[IO_MOUSE_BUTTONS], released[IO_MOUSE_BUTTONS];
    int32_t currentButton, lastButton;
    uint8_t wheelUp, wheelDown;
    int32_t mouseX, mouseY;
};
PendingState s_Pending;
bool s_Synchronise = true;
// Set while IO_Current.typed holds exactly the pending text, so that a frame in which nothing was typed does
// not copy the whole table again.
bool s_TypedCopied = false;
int32_t s_KeyMap[IO_KEY_COUNT];
// The code each key of the window went down as through the map of that moment, plus 1; 0 while it is up. Every
// further down before its release (a repeat, or keyboard_key_press of the held key, which comes without the repeat
// bit) and its release keep that code, so a map changed while the key is held leaves no key held for good.
int16_t s_DownAs[IO_KEY_COUNT];
IOVirtualKey* s_pVirtualKeys;
// Set when "options.ini" filled the table while the game loaded: the start of input keeps those buttons.
bool s_VirtualKeysReadAtLoad = false;
int32_t s_VirtualKeyCount;
uint32_t s_VirtualMask;
char* s_pVirtualTexture;
char s_TypedUtf8[IO_KEYBOARD_STRING_MAX * 3 + 1];
uint32_t s_KeyDowns, s_ButtonDowns;

bool ButtonFits(int32_t button, int32_t device)
{
    return button >= 1 && button <= IO_MOUSE_BUTTONS && device >= 0 && device < IO_MOUSE_DEVICES;
}

bool IsHighSurrogate(uint16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(uint16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// One UTF-16 unit, or a surrogate pair as one four-byte character; a surrogate without its partner becomes
// U+FFFD, so the text is always valid UTF-8.
void EncodeUtf8(char** out, uint32_t c)
{
    auto* p = reinterpret_cast<uint8_t*>(*out);
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c < 0x80)
        *p++ = uint8_t(c);
    else if (c < 0x800)
    {
        *p++ = uint8_t(0xC0 | (c >> 6));
        *p++ = uint8_t(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        *p++ = uint8_t(0xE0 | (c >> 12));
        *p++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
        *p++ = uint8_t(0x80 | (c & 0x3F));
    }
    else
    {
        *p++ = uint8_t(0xF0 | (c >> 18));
        *p++ = uint8_t(0x80 | ((c >> 12) & 0x3F));
        *p++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
        *p++ = uint8_t(0x80 | (c & 0x3F));
    }
    *out = reinterpret_cast<char*>(p);
}

// One character. A byte that begins no character, a sequence cut short (by the end zero or by a byte that does not
// continue it), a character written in more bytes than it needs and one past U+10FFFF each read as U+FFFD, and
// what follows is read on from the first byte not taken, so no valid character after them is lost. A character
// beyond the 16-bit range (four bytes) comes back whole, for the caller to store as a surrogate pair.
uint32_t DecodeUtf8(const uint8_t** text)
{
    const uint8_t* p = *text;
    const uint32_t lead = *p++;
    const int32_t extra = lead < 0x80 ? 0 : lead < 0xC0 || lead >= 0xF5 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    if (extra < 0)
    {
        *text = p;
        return 0xFFFD;
    }
    static constexpr uint32_t kLeadBits[4] = {0x7F, 0x1F, 0x0F, 0x07};
    static constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    uint32_t c = lead & kLeadBits[extra];
    int32_t taken = 0;
    for (; taken < extra && (p[taken] & 0xC0) == 0x80; ++taken)
        c = (c << 6) | (p[taken] & 0x3Fu);
    if (taken < extra)
    {
        *text = p;
        return 0xFFFD;
    }
    *text = p + taken;
    return c < kLeast[extra] || c > 0x10FFFF ? 0xFFFD : c;
}

void WritePointerZero(int32_t state, int32_t x, int32_t y)
{
    IO_PointersPending[0].state = state;
    IO_PointersPending[0].x = x;
    IO_PointersPending[0].y = y;
    IO_PointersPending[0].word5 = 0;
}

// The virtual-key table, made when there is none yet; emptied (each record knowing its index) when made, or
// always when asked.
void MakeVirtualKeys(bool empty = false)
{
    if (s_pVirtualKeys != nullptr && !empty) return;
    if (s_pVirtualKeys == nullptr)
        s_pVirtualKeys = static_cast<IOVirtualKey*>(
            MemoryManager::Alloc(sizeof(IOVirtualKey) * IO_VIRTUAL_KEY_COUNT, __FILE__, __LINE__, true));
    s_VirtualKeyCount = IO_VIRTUAL_KEY_COUNT;
    for (int32_t i = 0; i < IO_VIRTUAL_KEY_COUNT; ++i)
    {
        s_pVirtualKeys[i] = {};
        s_pVirtualKeys[i].index = int16_t(i);
    }
}

int32_t ConstantLow8(const char* name)
{
    const RValue* v = g_pIOConstantFind != nullptr ? g_pIOConstantFind(name) : nullptr;
    if (v == nullptr) return 0;
    double d = (v->kind & 0xFFFFFF) == 0 ? v->val : 0.0;
    if (!std::isfinite(d) || std::fabs(d) > 2147483647.0) return 0;
    return int32_t(d) & 0xFF;
}
} // namespace

void IO_OnKeyDown(int32_t code, int32_t repeat)
{
    const int32_t key = code;
    const bool known = key >= 0 && key < IO_KEY_COUNT;
    code = known && s_DownAs[key] != 0 ? s_DownAs[key] - 1 : IO_GetKeyMap(code);
    if (code < 0 || code >= IO_KEY_COUNT) return;
    if (known) s_DownAs[key] = int16_t(code + 1);
    // The key that was current before this one; a repeat of the current key is no new key and keeps it.
    if (s_Pending.currentKey != s_Pending.previousKey && s_Pending.currentKey != code)
        s_Pending.previousKey = s_Pending.currentKey;
    s_Pending.lastKey = code;
    s_Pending.currentKey = code;
    if (!s_Pending.keys.held[code] && repeat == 0) s_Pending.keys.pressed[code] = 1;
    s_Pending.keys.held[code] = 1;
    ++s_KeyDowns;
}

void IO_OnKeyUp(int32_t code)
{
    const int32_t key = code;
    const bool known = key >= 0 && key < IO_KEY_COUNT;
    code = known && s_DownAs[key] != 0 ? s_DownAs[key] - 1 : IO_GetKeyMap(code);
    if (known) s_DownAs[key] = 0;
    if (code < 0 || code >= IO_KEY_COUNT) return;
    if (code == s_Pending.currentKey)
    {
        int32_t previous = s_Pending.previousKey;
        bool previousHeld = previous > 0 && previous < IO_KEY_COUNT && s_Pending.keys.held[previous];
        s_Pending.currentKey = previousHeld && previous != code ? previous : 0;
    }
    s_Pending.keys.held[code] = 0;
    s_Pending.keys.released[code] = 1;
}

void IO_OnChar(int32_t unit)
{
    uint16_t c = uint16_t(unit);
    s_Pending.lastChar = c;
    s_TypedCopied = false;
    // A full text keeps only its last character (both halves of a surrogate pair) when a character comes to be
    // stored, so typing never stops; a backspace or a control character (Enter, Tab) leaves the rest of it.
    if (IO_TextLength >= IO_KEYBOARD_STRING_MAX - 1 && c >= 32)
    {
        const int32_t keep = IO_TextLength >= 2 && IsLowSurrogate(s_Pending.typed[IO_TextLength - 1]) &&
                                     IsHighSurrogate(s_Pending.typed[IO_TextLength - 2])
                                 ? 2
                                 : 1;
        std::memmove(s_Pending.typed, s_Pending.typed + IO_TextLength - keep, size_t(keep) * sizeof s_Pending.typed[0]);
        s_Pending.typed[keep] = 0;
        IO_TextLength = keep;
    }
    if (c == 8)
    {
        // Backspace takes a whole character: both halves of a surrogate pair.
        if (IO_TextLength > 0)
        {
            const uint16_t removed = s_Pending.typed[--IO_TextLength];
            s_Pending.typed[IO_TextLength] = 0;
            if (IsLowSurrogate(removed) && IO_TextLength > 0 && IsHighSurrogate(s_Pending.typed[IO_TextLength - 1]))
                s_Pending.typed[--IO_TextLength] = 0;
        }
        return;
    }
    if (c < 32) return;
    s_Pending.typed[IO_TextLength++] = c;
    s_Pending.typed[IO_TextLength] = 0;
}

void IO_OnMouseDown(int32_t button, int32_t x, int32_t y)
{
    if (button < 1 || button > IO_MOUSE_BUTTONS) return;
    s_Pending.lastButton = button;
    s_Pending.currentButton = button;
    if (!s_Pending.held[button - 1]) s_Pending.pressed[button - 1] = 1;
    s_Pending.held[button - 1] = 1;
    if (button == 1) WritePointerZero(int32_t(0x80000003u), x, y);
    ++s_ButtonDowns;
}

void IO_OnMouseUp(int32_t button, int32_t x, int32_t y)
{
    if (button < 1 || button > IO_MOUSE_BUTTONS) return;
    s_Pending.currentButton = 0;
    s_Pending.held[button - 1] = 0;
    s_Pending.pressed[button - 1] = 0;
    s_Pending.released[button - 1] = 1;
    if (button == 1) WritePointerZero(0, x, y);
}

void IO_OnWheelUp(bool* handled)
{
    s_Pending.wheelUp = 1;
    if (handled) *handled = true;
}

void IO_OnWheelDown(bool* handled)
{
    s_Pending.wheelDown = 1;
    if (handled) *handled = true;
}

void IO_SetPendingMousePosition(int32_t x, int32_t y)
{
    s_Pending.mouseX = x;
    s_Pending.mouseY = y;
}

void IO_GetMousePosition(int32_t* x, int32_t* y)
{
    *x = IO_RawMouseX[0];
    *y = IO_RawMouseY[0];
}

void IO_GetPendingMouse(int32_t* x, int32_t* y, bool* leftHeld)
{
    *x = s_Pending.mouseX;
    *y = s_Pending.mouseY;
    *leftHeld = s_Pending.held[0] != 0;
}

void IO_ClearKeyState()
{
    std::memset(IO_PointersPending, 0, sizeof IO_PointersPending);
}

void Run_CopyKeyStates()
{
    std::memcpy(IO_Pointers, IO_PointersPending, sizeof IO_Pointers);
}

void IO_Init()
{
    Display_SetMessageHandler(IO_WindowMessage);
    std::memset(IO_Pointers, 0, sizeof IO_Pointers);
    IO_Clear();
    IO_ResetKeyMap();
    std::memset(s_DownAs, 0, sizeof s_DownAs);
    s_Synchronise = true;
    IO_OpenRecording();
    IO_InputScriptOpen(g_pInputScript);
    // Input starts with no virtual keys, except the buttons "options.ini" gave while the game loaded.
    MakeVirtualKeys(!s_VirtualKeysReadAtLoad);
    s_VirtualKeysReadAtLoad = false;
    s_VirtualMask = 0;
}

void IO_Shutdown()
{
    Gamepad_Shutdown();
    IO_CloseRecording();
    IO_InputScriptClose();
    MemoryManager::Free(s_pVirtualKeys);
    s_pVirtualKeys = nullptr;
    s_VirtualKeyCount = 0;
    s_VirtualKeysReadAtLoad = false;
    MemoryManager::Free(s_pVirtualTexture);
    s_pVirtualTexture = nullptr;
}

void IO_Update()
{
    ++s_UpdateCount;
    std::memset(IO_KeyTables.pressed, 0, sizeof IO_KeyTables.pressed);
    std::memset(IO_KeyTables.released, 0, sizeof IO_KeyTables.released);
    std::memset(IO_Current.wheelUp, 0, sizeof IO_Current.wheelUp);
    std::memset(IO_Current.wheelDown, 0, sizeof IO_Current.wheelDown);
    std::memset(IO_Current.buttonPressed, 0, sizeof IO_Current.buttonPressed);
    std::memset(IO_Current.buttonReleased, 0, sizeof IO_Current.buttonReleased);
    Replay_BeginFrame();
    Gamepad_ScanIfRequested();
    if (IO_PlaybackActive())
        IO_PlaybackFrame();
    else
    {
        IO_UpdatePlatform();
        Gamepad_Poll();
        IO_UpdateVirtualKeys();
    }
    if (IO_RecordActive()) IO_RecordFrame();
    IO_InputScriptAdvance();
}

void IO_UpdatePlatform()
{
    PendingState& p = s_Pending;
    IOCurrentState& c = IO_Current;
    if (s_Synchronise)
    {
        std::memcpy(p.typed, c.typed, sizeof p.typed);
        s_TypedCopied = true;
        // The one length counter follows the text the pending copy now holds: characters typed before this first
        // step are gone with their text, and the next one goes right after what is there.
        IO_TextLength = 0;
        while (IO_TextLength < IO_KEYBOARD_STRING_MAX && p.typed[IO_TextLength] != 0)
            ++IO_TextLength;
        p.lastChar = c.lastChar;
        p.lastKey = c.lastKey;
        p.currentKey = c.currentKey;
        p.keys = IO_KeyTables;
        std::memcpy(p.held, c.buttonHeld[0], IO_MOUSE_BUTTONS);
        std::memcpy(p.pressed, c.buttonPressed[0], IO_MOUSE_BUTTONS);
        std::memcpy(p.released, c.buttonReleased[0], IO_MOUSE_BUTTONS);
        p.currentButton = c.currentButton[0];
        p.lastButton = c.lastButton[0];
        p.wheelUp = c.wheelUp[0];
        p.wheelDown = c.wheelDown[0];
        s_Synchronise = false;
    }
    POINT cursor{};
    if (GetCursorPos(&cursor))
    {
        c.cursorX = cursor.x;
        c.cursorY = cursor.y;
    }
    c.mouseY = IO_RawMouseY[0] = IO_PointersPending[0].y = p.mouseY;
    c.mouseX = IO_RawMouseX[0] = IO_PointersPending[0].x = p.mouseX;
    c.lastChar = p.lastChar;
    if (!s_TypedCopied)
    {
        std::memcpy(c.typed, p.typed, sizeof c.typed);
        s_TypedCopied = true;
    }
    c.currentKey = p.currentKey;
    std::memcpy(IO_KeyTables.held, p.keys.held, sizeof IO_KeyTables.held);
    IO_PointersPending[0].word5 = 0;
    c.lastKey = p.lastKey;
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k)
    {
        IO_KeyTables.pressed[k] |= p.keys.pressed[k];
        IO_KeyTables.released[k] |= p.keys.released[k];
    }
    c.currentButton[0] = p.currentButton;
    c.lastButton[0] = p.lastButton;
    std::memcpy(c.buttonHeld[0], p.held, IO_MOUSE_BUTTONS);
    c.wheelDown[0] = p.wheelDown;
    c.wheelUp[0] = p.wheelUp;
    for (int32_t b = 0; b < IO_MOUSE_BUTTONS; ++b)
    {
        c.buttonPressed[0][b] |= p.pressed[b];
        c.buttonReleased[0][b] |= p.released[b];
    }
    std::memset(p.keys.pressed, 0, sizeof p.keys.pressed);
    std::memset(p.keys.released, 0, sizeof p.keys.released);
    p.wheelUp = p.wheelDown = 0;
    std::memset(p.pressed, 0, sizeof p.pressed);
    std::memset(p.released, 0, sizeof p.released);
}

void IO_UpdateVirtualKeys()
{
    if (s_pVirtualKeys == nullptr) return;
    float m[16];
    bool haveMatrix = false;
    uint32_t mask = 0;
    for (IOPointer& pointer : IO_Pointers)
    {
        if ((uint32_t(pointer.state) & 0x80000000u) == 0) continue;
        if (!haveMatrix)
        {
            Window_GetGUIMatrix(m);
            haveMatrix = true;
        }
        for (int32_t i = 0; i < s_VirtualKeyCount && i < 32; ++i)
        {
            const IOVirtualKey& v = s_pVirtualKeys[i];
            if ((v.flags & 1) == 0) continue;
            double x = pointer.x, y = pointer.y;
            double gx = x * double(m[0]) + y * double(m[4]) + double(m[12]);
            double gy = x * double(m[1]) + y * double(m[5]) + double(m[13]);
            if (!std::isfinite(gx) || !std::isfinite(gy) || std::fabs(gx) > 2e9 || std::fabs(gy) > 2e9) continue;
            int32_t ix = int32_t(gx), iy = int32_t(gy);
            if (v.left <= ix && ix < v.right && v.top <= iy && iy < v.bottom) mask |= 1u << i;
        }
        pointer.state = 0;
    }
    uint32_t changed = s_VirtualMask ^ mask;
    for (int32_t i = 0; i < s_VirtualKeyCount && i < 32; ++i)
    {
        const IOVirtualKey& v = s_pVirtualKeys[i];
        if ((v.flags & 1) == 0) continue;
        uint8_t down = (mask >> i) & 1, edge = (changed >> i) & 1;
        uint8_t* pressed;
        uint8_t* held;
        uint8_t* released;
        if (v.key != 0)
        {
            if (v.key < 0 || v.key >= IO_KEY_COUNT) continue;
            pressed = &IO_KeyTables.pressed[v.key];
            held = &IO_KeyTables.held[v.key];
            released = &IO_KeyTables.released[v.key];
        }
        else
        {
            if (v.button < 1 || v.button > IO_MOUSE_BUTTONS) continue;
            pressed = &IO_Current.buttonPressed[0][v.button - 1];
            held = &IO_Current.buttonHeld[0][v.button - 1];
            released = &IO_Current.buttonReleased[0][v.button - 1];
        }
        *pressed |= down & edge;
        *held |= down & (edge ^ 1);
        *released |= (down ^ 1) & edge;
    }
    s_VirtualMask = mask;
}

void IO_DrawVirtualButtons()
{
    // The buttons belong on the screen: a surface the game left set (the frame's drawing then stopped at the
    // unbalanced stack) is the game's own picture and gets none of them.
    if (s_pVirtualKeys == nullptr || g_pD3DDevice == nullptr || Surface_StackDepth() != 0) return;
    int32_t visible = 0;
    for (int32_t i = 0; i < s_VirtualKeyCount; ++i)
        if (s_pVirtualKeys[i].flags & 2) ++visible;
    if (visible == 0) return;
    const int32_t guiW = g_GUIWidth, guiH = g_GUIHeight;
    float refW = float(guiW > 0 ? guiW : g_BackBufferWidth), refH = float(guiH > 0 ? guiH : g_BackBufferHeight);
    if (refW <= 0 || refH <= 0) return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    Window_GetApplicationRect(&left, &top, &right, &bottom);
    // The buttons lie in back-buffer pixels, whatever transform the frame's last pass (the GUI layer, the cursor,
    // a game's own matrices) left behind; that transform is given back afterwards.
    D3DMATRIX saved[3];
    const int32_t kinds[3] = {MATRIX_VIEW, MATRIX_PROJECTION, MATRIX_WORLD};
    for (int32_t i = 0; i < 3; ++i)
        GetGivenTransformMatrix(kinds[i], &saved[i]);
    D3DMATRIX view, projection, world;
    Matrix_Identity(&view);
    view._41 = -float(g_BackBufferWidth) / 2;
    view._42 = -float(g_BackBufferHeight) / 2;
    view._43 = 16000.0f;
    Matrix_BuildOrtho(&projection, float(g_BackBufferWidth), -float(g_BackBufferHeight), 1.0f, 32000.0f);
    Matrix_Identity(&world);
    SetTransformMatrix(MATRIX_VIEW, &view);
    SetTransformMatrix(MATRIX_PROJECTION, &projection);
    SetTransformMatrix(MATRIX_WORLD, &world);
    struct Restore
    {
        const D3DMATRIX* saved;
        const int32_t* kinds;
        ~Restore()
        {
            FlushVertexBatch();
            for (int32_t i = 0; i < 3; ++i)
                SetTransformMatrix(kinds[i], &saved[i]);
        }
    } restore{saved, kinds};
    auto* v = static_cast<VertexPosColourUV*>(
        AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, BATCH_FORMAT_POS_COLOUR_UV, visible * 6));
    if (v == nullptr) return;
    auto X = [&](int32_t x) { return float(x) / refW * float(g_BackBufferWidth - 2 * left) + float(left); };
    auto Y = [&](int32_t y) { return float(y) / refH * float(g_BackBufferHeight - 2 * top) + float(top); };
    for (int32_t i = 0; i < s_VirtualKeyCount; ++i)
    {
        const IOVirtualKey& k = s_pVirtualKeys[i];
        if ((k.flags & 2) == 0) continue;
        const float xs[6] = {X(k.left), X(k.right), X(k.right), X(k.right), X(k.left), X(k.left)};
        const float ys[6] = {Y(k.top), Y(k.top), Y(k.bottom), Y(k.bottom), Y(k.bottom), Y(k.top)};
        for (int32_t j = 0; j < 6; ++j)
            *v++ = {xs[j], ys[j], 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f};
    }
}

void IO_Clear()
{
    std::memset(IO_Current.typed, 0, sizeof IO_Current.typed);
    std::memset(s_Pending.typed, 0, sizeof s_Pending.typed);
    s_TypedCopied = true;
    IO_TextLength = 0;
    IO_Current.lastKey = IO_Current.currentKey = 0;
    s_Pending.lastKey = s_Pending.currentKey = 0;
    IO_Current.lastChar = s_Pending.lastChar = 0;
    IO_KeyTables = {};
    s_Pending.keys = {};
    IO_Current.lastButton[0] = IO_Current.currentButton[0] = 0;
    s_Pending.lastButton = s_Pending.currentButton = 0;
    IO_Current.wheelUp[0] = IO_Current.wheelDown[0] = 0;
    s_Pending.wheelUp = s_Pending.wheelDown = 0;
    std::memset(IO_Current.buttonHeld[0], 0, IO_MOUSE_BUTTONS);
    std::memset(IO_Current.buttonPressed[0], 0, IO_MOUSE_BUTTONS);
    std::memset(IO_Current.buttonReleased[0], 0, IO_MOUSE_BUTTONS);
    std::memset(s_Pending.held, 0, sizeof s_Pending.held);
    std::memset(s_Pending.pressed, 0, sizeof s_Pending.pressed);
    std::memset(s_Pending.released, 0, sizeof s_Pending.released);
}

void IO_ClearVirtualKeys()
{
    for (int32_t i = 0; s_pVirtualKeys != nullptr && i < s_VirtualKeyCount; ++i)
        s_pVirtualKeys[i].flags = 0;
}

void IO_ReadVirtualButtons(void* iniFile)
{
    auto* ini = static_cast<IniFile*>(iniFile);
    if (ini == nullptr) return;
    MakeVirtualKeys();
    s_VirtualKeysReadAtLoad = true;
    int32_t count = ini->ReadInt("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
    MemoryManager::Free(s_pVirtualTexture);
    s_pVirtualTexture = nullptr;
    if (const char* texture = ini->ReadString("IO_VIRTUAL_BUTTONS", "TEXTURE", nullptr))
        s_pVirtualTexture = ZVStrDup(texture);
    for (int32_t i = 0; i < count; ++i)
    {
        IOVirtualKey* v = IO_AddVirtualKey();
        if (v == nullptr) break; // the table is full: no later button has room either
        char section[32];
        std::snprintf(section, sizeof section, "IO_BUTTON_%d", i);
        v->left = ini->ReadInt(section, "X", 0);
        v->top = ini->ReadInt(section, "Y", 0);
        v->width = ini->ReadInt(section, "W", 0);
        v->height = ini->ReadInt(section, "H", 0);
        v->u = ini->ReadInt(section, "U", 0);
        v->v = ini->ReadInt(section, "V", 0);
        v->right = int32_t(int64_t(v->left) + v->width);
        v->bottom = int32_t(int64_t(v->top) + v->height);
        const char* key = ini->ReadString(section, "KEY", "");
        if (key == nullptr) key = "";
        if (std::strncmp(key, "VK_", 3) == 0)
            v->key = ConstantLow8(key);
        else if (std::strncmp(key, "MB_", 3) == 0 || std::isspace(static_cast<unsigned char>(key[0])))
            v->key = 0;
        else
            v->key = uint8_t(key[0]);
        const char* button = ini->ReadString(section, "BUTTON", "");
        v->button = button != nullptr && std::strncmp(button, "MB_", 3) == 0 ? ConstantLow8(button) : 0;
        v->flags = 1;
    }
}

void IO_SaveVirtualKeys(IBuffer* buffer)
{
    ZV_ASSERT(buffer != nullptr, "a game save writes its virtual keys into the buffer it is writing");
    RValue v{};
    auto put = [&](int32_t type, int32_t value)
    {
        v.kind = 0;
        v.val = value;
        buffer->Write(type, &v);
    };
    put(BUFFER_S32, IO_VIRTUAL_KEY_MARKER);
    int32_t count = s_pVirtualKeys != nullptr ? s_VirtualKeyCount : 0;
    put(BUFFER_S32, count);
    for (int32_t i = 0; i < count; ++i)
    {
        const IOVirtualKey& k = s_pVirtualKeys[i];
        put(BUFFER_S16, k.flags);
        put(BUFFER_S16, k.index);
        for (int32_t field : {k.left, k.top, k.right, k.bottom, k.width, k.height, k.u, k.v, k.key, k.button})
            put(BUFFER_S32, field);
    }
}

bool IO_LoadVirtualKeys(IBuffer* buffer)
{
    return IO_ReadVirtualKeys(buffer, true);
}

bool IO_CheckVirtualKeys(IBuffer* buffer)
{
    return IO_ReadVirtualKeys(buffer, false);
}

bool IO_ReadVirtualKeys(IBuffer* buffer, bool apply)
{
    ZV_ASSERT(buffer != nullptr, "a game load reads the virtual keys from the buffer it is reading");
    RValue v{};
    bool ok = true;
    auto get = [&](int32_t type) -> int32_t
    {
        if (!ok || buffer->Read(type, &v) != 0 || (v.kind & 0xFFFFFF) != 0)
        {
            ok = false;
            return 0;
        }
        return int32_t(v.val);
    };
    if (get(BUFFER_S32) != IO_VIRTUAL_KEY_MARKER || !ok) return false;
    int32_t count = get(BUFFER_S32);
    // A saved game is outside input: a count the table cannot hold, or a short stream, changes nothing.
    if (!ok || count < 0 || count > IO_VIRTUAL_KEY_COUNT) return false;
    IOVirtualKey staged[IO_VIRTUAL_KEY_COUNT];
    for (int32_t i = 0; i < count; ++i)
    {
        IOVirtualKey& k = staged[i];
        k.flags = int16_t(get(BUFFER_S16));
        k.index = int16_t(get(BUFFER_S16));
        int32_t* fields[] = {&k.left, &k.top, &k.right, &k.bottom, &k.width, &k.height, &k.u, &k.v, &k.key, &k.button};
        for (int32_t* f : fields)
            *f = get(BUFFER_S32);
    }
    if (!ok) return false;
    if (!apply) return true;
    MakeVirtualKeys();
    std::memcpy(s_pVirtualKeys, staged, sizeof(IOVirtualKey) * size_t(count));
    for (int32_t i = count; i < IO_VIRTUAL_KEY_COUNT; ++i)
    {
        s_pVirtualKeys[i] = {};
        s_pVirtualKeys[i].index = int16_t(i);
    }
    s_VirtualKeyCount = count;
    // The loaded keys are not the ones the pointers were down on.
    s_VirtualMask = 0;
    return true;
}

bool IO_KeyDown(int32_t key)
{
    return key >= 0 && key < IO_KEY_COUNT && IO_KeyTables.held[key];
}

bool IO_KeyPressed(int32_t key)
{
    return key >= 0 && key < IO_KEY_COUNT && IO_KeyTables.pressed[key];
}

bool IO_KeyReleased(int32_t key)
{
    return key >= 0 && key < IO_KEY_COUNT && IO_KeyTables.released[key];
}

void IO_ClearKey(int32_t key)
{
    if (key < 0 || key >= IO_KEY_COUNT) return;
    IO_KeyTables.held[key] = IO_KeyTables.pressed[key] = IO_KeyTables.released[key] = 0;
    s_Pending.keys.held[key] = s_Pending.keys.pressed[key] = s_Pending.keys.released[key] = 0;
}

bool IO_ButtonDown(int32_t button, int32_t device)
{
    return ButtonFits(button, device) && IO_Current.buttonHeld[device][button - 1];
}

bool IO_ButtonPressed(int32_t button, int32_t device)
{
    return ButtonFits(button, device) && IO_Current.buttonPressed[device][button - 1];
}

bool IO_ButtonReleased(int32_t button, int32_t device)
{
    return ButtonFits(button, device) && IO_Current.buttonReleased[device][button - 1];
}

uint32_t IO_UpdateCount()
{
    return s_UpdateCount;
}

void IO_ClearButton(int32_t button, int32_t device)
{
    if (!ButtonFits(button, device)) return;
    IO_Current.buttonHeld[device][button - 1] = 0;
    IO_Current.buttonPressed[device][button - 1] = 0;
    IO_Current.buttonReleased[device][button - 1] = 0;
    if (device != 0) return;
    s_Pending.held[button - 1] = s_Pending.pressed[button - 1] = s_Pending.released[button - 1] = 0;
}

bool IO_WheelUp(int32_t device)
{
    return device >= 0 && device < IO_MOUSE_DEVICES && IO_Current.wheelUp[device];
}

bool IO_WheelDown(int32_t device)
{
    return device >= 0 && device < IO_MOUSE_DEVICES && IO_Current.wheelDown[device];
}

int32_t IO_MouseButton(int32_t device)
{
    return device >= 0 && device < IO_MOUSE_DEVICES ? IO_Current.currentButton[device] : 0;
}

int32_t IO_LastButton(int32_t device)
{
    return device >= 0 && device < IO_MOUSE_DEVICES ? IO_Current.lastButton[device] : 0;
}

void IO_SetMouseButton(int32_t button, int32_t device)
{
    if (ButtonFits(button, device)) IO_Current.currentButton[device] = button;
}

void IO_SetLastButton(int32_t button, int32_t device)
{
    if (ButtonFits(button, device)) IO_Current.lastButton[device] = button;
}

int32_t IO_GetLastKey()
{
    return IO_Current.lastKey;
}

void IO_SetLastKey(int32_t key)
{
    IO_Current.lastKey = key;
    s_Pending.lastKey = key;
    s_Pending.currentKey = 0;
}

int32_t IO_GetCurrentKey()
{
    return IO_Current.currentKey;
}

void IO_SetCurrentKey(int32_t key)
{
    if (key >= 0 && key < IO_KEY_COUNT) IO_Current.currentKey = key;
}

uint16_t IO_GetLastChar()
{
    return IO_Current.lastChar;
}

void IO_SetLastChar(uint16_t character)
{
    IO_Current.lastChar = s_Pending.lastChar = character;
}

const char* IO_GetKeyboardString()
{
    char* out = s_TypedUtf8;
    // The current text ends at its zero. The length counter follows the pending text, which messages pumped
    // inside a frame, or live typing after a playback has ended, change without publishing it.
    const int32_t length = IO_KEYBOARD_STRING_MAX;
    for (int32_t i = 0; i < length && IO_Current.typed[i] != 0; ++i)
    {
        const uint16_t c = IO_Current.typed[i];
        if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(IO_Current.typed[i + 1]))
        {
            EncodeUtf8(&out, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (IO_Current.typed[i + 1] - 0xDC00u));
            ++i;
        }
        else
            EncodeUtf8(&out, c);
    }
    *out = 0;
    return s_TypedUtf8;
}

void IO_SetKeyboardString(const char* text)
{
    int32_t length = 0;
    if (text != nullptr)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(text);
        while (*p != 0 && length < IO_KEYBOARD_STRING_MAX)
        {
            // A zero spelled in more bytes than one is no end of the text: it reads as U+FFFD, as every long form does.
            const uint32_t c = DecodeUtf8(&p);
            if (c < 0x10000)
                IO_Current.typed[length++] = uint16_t(c);
            else if (length + 2 <= IO_KEYBOARD_STRING_MAX)
            {
                // A pair is kept whole or not at all.
                IO_Current.typed[length++] = uint16_t(0xD800 + ((c - 0x10000) >> 10));
                IO_Current.typed[length++] = uint16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
            else
                break;
        }
    }
    IO_Current.typed[length] = 0;
    IO_TextLength = length;
    std::memcpy(s_Pending.typed, IO_Current.typed, sizeof s_Pending.typed);
    s_TypedCopied = true;
}

void IO_TypedTextReplaced()
{
    s_TypedCopied = false;
}

int32_t IO_GetKeyMap(int32_t key)
{
    return key >= 0 && key < IO_KEY_COUNT ? s_KeyMap[key] : key;
}

void IO_SetKeyMap(int32_t key, int32_t value)
{
    if (key >= 0 && key < IO_KEY_COUNT) s_KeyMap[key] = value;
}

void IO_ResetKeyMap()
{
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k)
        s_KeyMap[k] = k;
}

IOVirtualKey* IO_AddVirtualKey()
{
    for (int32_t i = 0; s_pVirtualKeys != nullptr && i < s_VirtualKeyCount; ++i)
        if (s_pVirtualKeys[i].flags == 0)
        {
            // The key that held the slot before may have been down: the new one starts untouched, so that a
            // pointer on it makes it pressed and none releases what was never pressed.
            if (i < 32) s_VirtualMask &= ~(1u << i);
            return &s_pVirtualKeys[i];
        }
    return nullptr;
}

void IO_DeleteVirtualKey(int32_t index)
{
    if (s_pVirtualKeys != nullptr && index >= 0 && index < s_VirtualKeyCount) s_pVirtualKeys[index].flags = 0;
}

IOVirtualKey* IO_VirtualKeys()
{
    return s_pVirtualKeys;
}

int32_t IO_VirtualKeyCount()
{
    return s_pVirtualKeys != nullptr ? s_VirtualKeyCount : 0;
}

uint32_t IO_KeyDownCount()
{
    return s_KeyDowns;
}

uint32_t IO_ButtonDownCount()
{
    return s_ButtonDowns;
}
