// A dying entity is gone once it has faded out completely: 1 when it was destroyed.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_state_die_exe)
{
    trace.Line(1);
    if (Greater(GetReal(self, VAR(image_alpha)), 0)) return Return(result, 0);
    trace.Line(2);
    Call(BUILTIN(instance_destroy), self, other);
    return Return(result, 1);
}
