// Stand-ins for the input layer's state that the mouse, keyboard and window variables read and write.
#pragma once

#include <cstdint>

int32_t IO_MouseButton(int32_t device);
int32_t IO_MouseLastButton(int32_t device);
// Kept only for buttons 1 to 3 on devices 0 to 9.
void IO_SetMouseButton(int32_t button, int32_t device);
void IO_SetMouseLastButton(int32_t button, int32_t device);
int32_t IO_GetCurrentKey();
// Kept only for 0 to 255.
void IO_SetCurrentKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
int16_t IO_GetLastChar();
// The byte is sign-extended.
void IO_SetLastChar(uint8_t character);
// UTF-8 in a static buffer, valid until the next call.
const char* IO_GetKeyboardString();
// Keeps at most 1024 characters; null empties the text.
void IO_SetKeyboardString(const char* text);

constexpr int32_t IO_KEYBOARD_STRING_MAX = 1024;

// The game window's client size, 640 by 480 until the window reports one.
struct IOClientSize
{
    int32_t width;
    int32_t height;
};
extern IOClientSize IO_ClientSize;
