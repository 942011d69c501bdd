// Stand-ins for the input layer's mouse, keyboard and typed-text state until the input subsystem lands; its
// owner deletes this file.
#include "Files/Variable/Variable_Input_Stub.h"

#include "Files/Variable/Variable_Neighbours_Stub.h"

#include <cstring>

// Keeps the mouse, keyboard and typed-text state in file-level variables that the getters and
// setters share without locking. Mouse writes outside the accepted range are dropped, and reads of
// an unknown device answer 0. Typed text arrives as UTF-8, is held as 16-bit characters and is
// encoded again at each read.
IOClientSize IO_ClientSize = {640, 480};

namespace
{
constexpr int32_t kMouseDevices = 10;
int32_t s_MouseButton[kMouseDevices];
int32_t s_MouseLastButton[kMouseDevices];
int32_t s_CurrentKey;
int32_t s_LastKey;
int16_t s_LastChar;
uint16_t s_Typed[IO_KEYBOARD_STRING_MAX];
int32_t s_TypedLength;
// A 16-bit character takes at most three UTF-8 bytes, so 1024 of them and the terminator need
// 3073.
char s_TypedUtf8[IO_KEYBOARD_STRING_MAX * 3 + 1];

bool ButtonFits(int32_t button, int32_t device)
{
    return button >= 1 && button <= 3 && device >= 0 && device < kMouseDevices;
}

// One UTF-8 character starting at text (at most three bytes, so below 0x10000); advances text.
uint16_t DecodeChar(const uint8_t** text)
{
    const uint8_t* p = *text;
    uint16_t c = p[0];
    int32_t extra = 0;
    // The tests run left to right, so p[2] is read only when p[1] is not the terminator.
    if (c >= 0xE0 && p[1] != 0 && p[2] != 0)
    {
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
        c = uint16_t(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        extra = 2;
    }
    else if (c >= 0xC0 && p[1] != 0)
    {
        c = uint16_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
        extra = 1;
    }
    *text = p + 1 + extra;
    return c;
}
} // namespace

int32_t IO_MouseButton(int32_t device)
{
    return device >= 0 && device < kMouseDevices ? s_MouseButton[device] : 0;
}

int32_t IO_MouseLastButton(int32_t device)
{
    return device >= 0 && device < kMouseDevices ? s_MouseLastButton[device] : 0;
}

void IO_SetMouseButton(int32_t button, int32_t device)
{
    if (ButtonFits(button, device)) s_MouseButton[device] = button;
}

void IO_SetMouseLastButton(int32_t button, int32_t device)
{
    if (ButtonFits(button, device)) s_MouseLastButton[device] = button;
}

int32_t IO_GetCurrentKey()
{
    return s_CurrentKey;
}

void IO_SetCurrentKey(int32_t key)
{
    // The cast turns a negative key into a huge one, so one comparison checks both ends.
    if (uint32_t(key) < 256u) s_CurrentKey = key;
}

int32_t IO_GetLastKey()
{
    return s_LastKey;
}

void IO_SetLastKey(int32_t key)
{
    s_LastKey = key;
}

int16_t IO_GetLastChar()
{
    return s_LastChar;
}

void IO_SetLastChar(uint8_t character)
{
    // 0xE9 is stored as -23.
    s_LastChar = int16_t(int8_t(character));
}

const char* IO_GetKeyboardString()
{
    char* out = s_TypedUtf8;
    for (int32_t i = 0; i < s_TypedLength; ++i)
        Utf8_EncodeChar(&out, s_Typed[i]);
    *out = 0;
    return s_TypedUtf8;
}

void IO_SetKeyboardString(const char* text)
{
    s_TypedLength = 0;
    if (text == nullptr) return;
    // The text may be IO_GetKeyboardString's own buffer, since decoding writes only to s_Typed.
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p != 0 && s_TypedLength < IO_KEYBOARD_STRING_MAX)
        s_Typed[s_TypedLength++] = DecodeChar(&p);
}
