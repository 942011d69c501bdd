// The size that a window really has on the screen: in window units, or in pixels of its drawable (the two
// differ only on a scaled display, never under X11).
#pragma once

#include <SDL.h>

void HostWindow_RealSize(SDL_Window* window, int* width, int* height, bool drawable);

// Tests stand in for a display whose window manager ignores a request (the function returns false to let
// the real answer through); null removes the stand-in.
void HostWindow_SetRealSizeOverride(bool (*size)(SDL_Window*, int*, int*));
