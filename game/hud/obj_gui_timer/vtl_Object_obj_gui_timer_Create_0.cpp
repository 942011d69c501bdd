// A stage clock of 30 units, each lasting 61 Steps.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_timer_Create_0)
{
    trace.Line(1);
    Set(self, VAR(timer_second_init), 60);
    Set(self, VAR(timer_second), Get(self, VAR(timer_second_init)));
    trace.Line(2);
    Set(self, VAR(timer_max), 30);
    Set(self, VAR(timer_current), 30);
    Set(self, VAR(timer_extended), 0);
    trace.Line(3);
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
}
