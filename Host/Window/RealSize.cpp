// The size a window really has. Under X11 without a window manager a full-screen request changes nothing on
// the screen, yet SDL then reports the display's size for the window and keeps reporting it after the
// switch back; the X server's own answer is the one that holds. Kept apart from Window.cpp because Xlib's
// names clash with the Win32 ones.
#include "Host/Window/RealSize.h"

#include <SDL_syswm.h>

namespace
{
bool (*g_Override)(SDL_Window*, int*, int*) = nullptr;

using GetGeometryFunction = Status (*)(Display*, Drawable, ::Window*, int*, int*, unsigned*, unsigned*, unsigned*,
                                       unsigned*);

// Xlib's XGetGeometry, taken from the library SDL has already loaded, so the program needs no link to it.
GetGeometryFunction GetGeometry()
{
    static GetGeometryFunction function = []() -> GetGeometryFunction {
        void* library = SDL_LoadObject("libX11.so.6");
        return library != nullptr ? reinterpret_cast<GetGeometryFunction>(SDL_LoadFunction(library, "XGetGeometry"))
                                  : nullptr;
    }();
    return function;
}
} // namespace

void HostWindow_RealSize(SDL_Window* window, int* width, int* height, bool drawable)
{
    *width = 0;
    *height = 0;
    if (window == nullptr) return;
    if (g_Override != nullptr && g_Override(window, width, height)) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    {
        ::Window root;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        if (GetGeometryFunction geometry = GetGeometry();
            geometry != nullptr && geometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h,
                                            &border, &depth) != 0 && w > 0 && h > 0)
        {
            *width = int(w);
            *height = int(h);
            return;
        }
    }
    if (drawable)
        SDL_GL_GetDrawableSize(window, width, height);
    else
        SDL_GetWindowSize(window, width, height);
}

void HostWindow_SetRealSizeOverride(bool (*size)(SDL_Window*, int*, int*))
{
    g_Override = size;
}
