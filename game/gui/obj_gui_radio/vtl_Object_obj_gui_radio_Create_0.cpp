// An option starts off, armed and at rest, remembering where the mouse was so that only a later movement
// takes the focus.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_radio_Create_0)
{
    trace.Line(1);
    Set(self, VAR(is_locked), 0);
    Set(self, VAR(is_hover), 0);
    Set(self, VAR(is_active), 0);
    Set(self, VAR(has_executed), 0);
    Set(self, VAR(my_status), 0);
    trace.Line(2);
    GuiRememberMouse(self, other);
}
