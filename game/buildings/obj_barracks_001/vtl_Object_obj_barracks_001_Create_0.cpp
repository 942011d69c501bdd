// Starts as every village entity does; the components come in the first Step.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_barracks_001_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
}
