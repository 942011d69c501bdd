// Modal message boxes (MessageBoxW): SDL's message box when a display is there; otherwise, or in a
// headless run, the text goes to standard error and the box answers its default button.
#pragma once

#include "Host/Window/Window.h"

#include <cstdint>

// The button and icon constants (MB_OK, IDOK, ...) are the window layer's; these complete them.
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;
constexpr uint32_t MB_TOPMOST = 0x40000;

// Shows text (UTF-8) with a caption; answers the id of the button chosen.
int MessageBoxUtf8(const char* text, const char* caption, uint32_t type);

// The answer a box of this type gives without asking: its default button.
int MessageBox_DefaultAnswer(uint32_t type);
