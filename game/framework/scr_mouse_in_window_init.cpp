// Measures the pointer from the window's top-left corner in display pixels.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_mouse_in_window_init)
{
    trace.Line(1);
    Set(self, VAR(mouse_screen_x), Call(BUILTIN(display_mouse_get_x), self, other).Real() -
                                       Call(BUILTIN(window_get_x), self, other).Real());
    Set(self, VAR(mouse_screen_y), Call(BUILTIN(display_mouse_get_y), self, other).Real() -
                                       Call(BUILTIN(window_get_y), self, other).Real());
    return result;
}
