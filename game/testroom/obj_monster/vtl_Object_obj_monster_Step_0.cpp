// The prototype wanders only in play, one step in six while it is switched on, and holds its place.
#include "game/testroom/TestRoom.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_monster_Step_0)
{
    trace.Line(1);
    if (!StateIs(GetGlobal(VAR(OBJ_MAIN_STATE)), "GAMEPLAY [EXE]")) return;
    TestRoomWander(self, other, !Get(self, VAR(timer_step)).Truth());
    trace.Line(2);
    if (!Get(self, VAR(is_active)).Truth()) return;
    Set(self, VAR(x), Get(self, VAR(x_next)));
    Set(self, VAR(x_last), Get(self, VAR(x)));
    const Value step = Get(self, VAR(timer_step));
    Set(self, VAR(timer_step), step.Truth() ? Value(step.Real() - 1) : Get(self, VAR(timer_step_init)));
}
