// The developer's small logo in the corner of the screen, a link to the developer's page; it lives for the
// whole run.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_qlm_link_Create_0)
{
    trace.Line(1);
    Set(self, VAR(change_graphics_scale), 1);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
}
