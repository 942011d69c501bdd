// The boot object shows the start-up picture for 16 steps.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_bootup_Create_0)
{
    trace.Line(1);
    Set(self, VAR(timer_bootup), 15);
}
