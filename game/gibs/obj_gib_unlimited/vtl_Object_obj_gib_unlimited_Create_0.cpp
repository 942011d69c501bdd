// The power-up banner; the pick-up that raises it names the action it follows.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gib_unlimited_Create_0)
{
    trace.Line(1);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(my_type), "NONE");
    Set(self, VAR(pulse), 0);
}
