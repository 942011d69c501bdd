// What the other host layers need of a window: its SDL window, and the display mode asked for by
// ChangeDisplaySettingsW (a full-screen device takes it). Only Host/ includes this header.
#pragma once

#include "Host/Window/RealSize.h"
#include "Host/Window/Window.h"

#include <SDL.h>

#include <string>
#include <vector>

SDL_Window* HostWindow_GetSDLWindow(HWND window);
// A device's hold on the window's SDL window: a window destroyed while held is hidden, and its SDL window is
// destroyed when the last hold is released, after the device has freed what it made on it.
SDL_Window* HostWindow_HoldSDLWindow(HWND window);
void HostWindow_ReleaseSDLWindow(HWND window);
// The SDL key that a virtual key stands for (sided keys included), or SDL_SCANCODE_UNKNOWN.
SDL_Scancode HostWindow_ScancodeOfVirtualKey(int virtualKey);
// Starts SDL's video subsystem once (falling back to the offscreen driver when no display answers).
bool HostWindow_InitVideo();
bool HostWindow_IsHeadless();
// The mode set for display 0 by ChangeDisplaySettingsW, or false when the desktop mode stands.
bool HostDisplay_GetRequestedMode(SDL_DisplayMode* mode);

// The display's usable modes; a display that lists none (the offscreen driver) offers its desktop mode.
std::vector<SDL_DisplayMode> HostDisplay_Modes(int display);

std::string HostUtf16ToUtf8(const WCHAR* text);
std::u16string HostUtf8ToUtf16(const char* text);
