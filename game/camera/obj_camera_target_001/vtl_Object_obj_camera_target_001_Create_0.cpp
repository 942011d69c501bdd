// The point the view follows: it starts on itself until the camera gives it the player monster.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_camera_target_001_Create_0)
{
    trace.Line(1);
    CallScript(Script::scr_components_init, self, other);
    trace.Line(2);
    Set(self, VAR(my_target), Get(self, VAR(id)));
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(target_y), Get(self, VAR(y)));
    // No vertical tween yet: the monster's first fall asks whether one runs before it starts one.
    Set(self, VAR(tween_move_y), CallScript(Script::TweenNull, self, other));
}
