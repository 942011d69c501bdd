// An animal or prop starts unspawned; its kind is drawn in its first step.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_misc_001_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    trace.Line(2);
    Set(self, VAR(id_moo), -4);
}
