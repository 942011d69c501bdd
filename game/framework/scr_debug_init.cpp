// The debug switches, all off in a normal run except the audio switch, and the frame-rate read-out's
// counter, set so that the first read-out refreshes at once.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_debug_init)
{
    trace.Line(1);
    CallScript(Script::scr_debug_reminder, self, other);
    SetGlobal(VAR(DEBUG_MODE), 0);
    SetGlobal(VAR(DEBUG_SHOW_BORDERS), 0);
    SetGlobal(VAR(DEBUG_SHOW_CONTROLS), 0);
    SetGlobal(VAR(DEBUG_AUDIO), 1);
    Set(self, VAR(timer_updateFPS_init), 10);
    Set(self, VAR(timer_updateFPS), 1);
    SetGlobal(VAR(DEBUG_SHOW_FPS), 0);
    return result;
}
