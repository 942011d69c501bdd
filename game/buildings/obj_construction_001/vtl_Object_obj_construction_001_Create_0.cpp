// A site starts as every village entity does; it hammers on its first build step.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_construction_001_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(timer_sfx_build), 0);
}
