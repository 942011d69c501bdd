// A house starts as every village entity does, with no fire sound playing yet.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_house_001_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(sfx_is_burning), -4);
}
