// Everything the monster can hit starts without a hit showing, then takes the skeleton defaults.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_playerCanHit_Create_0)
{
    trace.Line(1);
    Set(self, VAR(is_hit), 0);
    Set(self, VAR(timer_is_hit), 5);
    trace.Line(2);
    Call(BUILTIN(event_inherited), self, other);
}
