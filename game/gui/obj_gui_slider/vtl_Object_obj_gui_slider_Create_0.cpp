// A slider starts at rest over the range 0 to 100 until its builder sets its own.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_slider_Create_0)
{
    trace.Line(1);
    Set(self, VAR(is_locked), 0);
    Set(self, VAR(is_hover), 0);
    Set(self, VAR(is_active), 0);
    Set(self, VAR(is_selected), 0);
    Set(self, VAR(is_key_stepped), 0);
    trace.Line(2);
    Set(self, VAR(my_value_min), 0);
    Set(self, VAR(my_value_max), 100);
    Set(self, VAR(my_value), 0);
    Set(self, VAR(my_value_increment), 1);
    trace.Line(3);
    GuiRememberMouse(self, other);
}
