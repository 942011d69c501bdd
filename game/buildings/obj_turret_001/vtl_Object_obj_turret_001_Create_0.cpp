// Starts as every village entity does, with no warning text attached.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_turret_001_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(gib_text_warning1), -4);
    Set(self, VAR(gib_text_warning2), -4);
}
