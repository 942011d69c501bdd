// The developer's logo, played once at start-up; its sparks draw just in front of it.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_logo_qlm_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    trace.Line(2);
    CallScript(Script::scr_part_sparks_init, self, other);
    Call(BUILTIN(part_system_depth), self, other, {Get(self, VAR(part_sparks)), GetReal(self, VAR(depth)) - 2});
}
