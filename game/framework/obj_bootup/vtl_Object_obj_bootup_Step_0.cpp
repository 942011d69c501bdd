// Counts the start-up picture down, then moves on to the room of the master controller.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_bootup_Step_0)
{
    trace.Line(1);
    const double timer = GetReal(self, VAR(timer_bootup));
    if (timer > 0.5)
    {
        trace.Line(2);
        Set(self, VAR(timer_bootup), timer - 1);
        return;
    }
    trace.Line(3);
    Call(BUILTIN(room_goto), self, other, {Room::rm_init});
    trace.Line(4);
    Call(BUILTIN(instance_destroy), self, other);
}
