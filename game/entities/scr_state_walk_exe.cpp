// Walks the way the entity faces until its walk timer runs out, then idles.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_state_walk_exe)
{
    trace.Line(1);
    const double left = GetReal(self, VAR(timer_ai));
    if (!Greater(left, 0))
    {
        Set(self, VAR(fsm_state), "IDLE [INI]");
        return result;
    }
    trace.Line(2);
    Set(self, VAR(timer_ai), left - 1);
    CallScript(Script::scr_move_exe, self, other,
               {"HORIZONTAL", GetReal(self, VAR(move_speed_x)) * GetReal(self, VAR(is_facing))});
    return result;
}
