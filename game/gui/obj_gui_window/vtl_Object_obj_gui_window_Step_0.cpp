// The window follows its screen and takes the screen's lock; once locked it stays dimmed until it is gone.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_window_Step_0)
{
    trace.Line(1);
    if (!GuiFollowParent(self, other)) return;
    trace.Line(3);
    if (GetOn(Get(self, VAR(my_parent)), VAR(is_locked)).Truth())
        Set(self, VAR(is_locked), 1);
    else
        Set(self, VAR(visible), 1);
    trace.Line(4);
    Set(self, VAR(window_alpha), GetReal(self, VAR(is_locked)) > 0.5 ? 0.15 : 1);
}
