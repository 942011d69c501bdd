// The label follows its window and takes its lock; it answers no input.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_label_Step_0)
{
    trace.Line(1);
    Set(self, VAR(is_alive), 1);
    trace.Line(2);
    if (!GuiFollowParent(self, other)) return;
    trace.Line(4);
    if (GetOn(Get(self, VAR(my_parent)), VAR(is_locked)).Truth())
        Set(self, VAR(is_locked), 1);
    else
        Set(self, VAR(visible), 1);
}
