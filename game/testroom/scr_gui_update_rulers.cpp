// The test room's GUI rectangle, taken from view 0 every step so a resized view shows at once.
#include "game/Game.h"

#include <cmath>

using namespace Game;

GAME_SCRIPT(scr_gui_update_rulers)
{
    trace.Line(1);
    SetGlobal(VAR(GUI_LEFT), 0);
    SetGlobal(VAR(GUI_RIGHT), GetAt(self, VAR(view_wview), 0));
    SetGlobal(VAR(GUI_TOP), 0);
    SetGlobal(VAR(GUI_BOTTOM), GetAt(self, VAR(view_hview), 0));
    // Halves go to the even neighbour, as the language's round does.
    SetGlobal(VAR(GUI_CENTER), std::nearbyint(GetGlobalReal(VAR(GUI_RIGHT)) * 0.5));
    SetGlobal(VAR(GUI_MIDDLE), std::nearbyint(GetGlobalReal(VAR(GUI_BOTTOM)) * 0.5));
    return result;
}
