// The meter keeps its place on its window and goes when the window does.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_stat_meter_Step_0)
{
    trace.Line(1);
    const Value parent = Get(self, VAR(my_parent));
    if (Call(BUILTIN(instance_exists), self, other, {parent}).Truth())
    {
        Set(self, VAR(x), GetReal(self, VAR(my_x)) + GetOn(parent, VAR(x)).Real());
        Set(self, VAR(y), GetReal(self, VAR(my_y)) + GetOn(parent, VAR(y)).Real());
        // Shown with its window, which stands at the GUI's corner until its own first Step has placed it.
        Set(self, VAR(visible), GetOn(parent, VAR(visible)).Truth() ? 1 : 0);
    }
    else
        Call(BUILTIN(instance_destroy), self, other);
}
