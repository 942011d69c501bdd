// The title screen: the title picture set alight, with music and a fire crackle.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_title_preTest_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    trace.Line(2);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(sfx_is_burning), -4);
    trace.Line(3);
    CallScript(Script::scr_part_sparks_init, self, other);
}
