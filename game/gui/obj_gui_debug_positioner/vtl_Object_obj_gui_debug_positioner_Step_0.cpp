// Goes with its widget, and hides for good once debug mode is off.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_debug_positioner_Step_0)
{
    trace.Line(1);
    Set(self, VAR(is_alive), 1);
    trace.Line(2);
    if (!Call(BUILTIN(instance_exists), self, other, {Get(self, VAR(my_parent))}).Truth())
    {
        Call(BUILTIN(instance_destroy), self, other);
        return;
    }
    trace.Line(3);
    if (!(GetGlobalReal(VAR(DEBUG_MODE)) > 0.5)) Set(self, VAR(visible), 0);
}
