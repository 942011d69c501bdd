// One building plot of the street; its creator gives it its slot in the plot table.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_fg_001_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    // A building that falls on the plot before the tile has settled reads the wait it imposes from here on.
    Set(self, VAR(timer_can_build_init), 360);
}
