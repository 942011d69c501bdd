// An earlier clock script of the stage: a mark on the debug output at 4 and the knights at 10.
#include "game/testroom/StageLoops.h"

using namespace Game;

GAME_SCRIPT(scr_gameplay_update_timer_LASTGOOD)
{
    trace.Line(1);
    if (Equal(GetReal(self, VAR(timer_gameplay)), 4)) Call(BUILTIN(show_debug_message), self, other, {"Made it to 4!"});
    trace.Line(2);
    if (Equal(GetReal(self, VAR(timer_gameplay)), 10)) StageKindOn(2, 2);
    return result;
}
