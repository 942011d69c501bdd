// A blob of breath fire. The breathing monster gives it its angle, size, strength, facing and speed right
// after creation; a creator that gives only the angle gets a weakest blob facing right that stands still.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_fx_fire_001_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(my_size_mod), 1);
    Set(self, VAR(my_freq_mod), 1);
    Set(self, VAR(my_parent), GetGlobal(VAR(ID_PLAYER)));
    trace.Line(2);
    Set(self, VAR(num_attack), 1);
    Set(self, VAR(is_facing), 1);
    Set(self, VAR(pause_speed), 0);
}
