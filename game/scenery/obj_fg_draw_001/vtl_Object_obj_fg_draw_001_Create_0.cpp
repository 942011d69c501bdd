// The street's ground in front of everything; burning things throw their sparks into its particle system.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_fg_draw_001_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    trace.Line(2);
    CallScript(Script::scr_part_sparks_init, self, other);
}
