// Clears the debug reminder text; the debug set-up calls it.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_debug_reminder)
{
    trace.Line(1);
    SetGlobal(VAR(DEBUG_SHOW_REMINDER), "");
    return result;
}
