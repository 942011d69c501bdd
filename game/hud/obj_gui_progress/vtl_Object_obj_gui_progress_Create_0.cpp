// An inert sibling of the stage clock: the clock's values and nothing else.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_progress_Create_0)
{
    trace.Line(1);
    Set(self, VAR(timer_second_init), 60);
    Set(self, VAR(timer_second), Get(self, VAR(timer_second_init)));
    Set(self, VAR(timer_max), 30);
    Set(self, VAR(timer_current), 30);
    Set(self, VAR(timer_extended), 0);
}
