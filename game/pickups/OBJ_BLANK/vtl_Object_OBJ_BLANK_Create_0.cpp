// A still coin with a glow: the smallest skeleton-sprite entity.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_OBJ_BLANK_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
}
