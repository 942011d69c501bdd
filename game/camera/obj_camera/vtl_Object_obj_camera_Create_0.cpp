// The stage's camera takes its own position until its first unpaused step gives it a point to follow.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_camera_Create_0)
{
    trace.Line(1);
    CallScript(Script::scr_components_init, self, other);
    trace.Line(2);
    Set(self, VAR(my_target), Get(self, VAR(id)));
    Set(self, VAR(flash_end), 0);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(x_last), Get(self, VAR(x)));
}
