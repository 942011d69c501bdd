// The rider starts unspawned, calm and silent; a barracks that sends it out marks it before its first step.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_rider_001_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    trace.Line(2);
    Set(self, VAR(is_from_barracks), 0);
    Set(self, VAR(id_sfx_gallop), -4);
    Set(self, VAR(id_sfx_stab), -4);
}
