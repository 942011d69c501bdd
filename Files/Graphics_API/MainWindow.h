// The main window's own state that the device and the window layer share: the caption, the full-screen
// flag and the rectangle of the window the game's picture fills.
#pragma once

#include <cstdint>

// Asks for full screen or a window; the display change is carried out by the frame's display update.
void Window_SetFullscreen(bool on);
bool Window_GetFullscreen();
// Keeps a copy of the UTF-8 caption and gives it to the window when there is one.
void Window_SetCaption(const char* text, bool force);
const char* Window_GetCaption();
// The size of the game's picture: the application surface's, else the back buffer's, else the client area's.
int32_t Window_ApplicationWidth();
int32_t Window_ApplicationHeight();
// The part of the back buffer the picture fills: all of it, or the letterbox when the aspect ratio is kept.
void Window_GetApplicationRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
