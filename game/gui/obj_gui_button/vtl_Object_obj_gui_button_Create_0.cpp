// A button starts at rest, remembering where the mouse was so that only a later movement takes the focus.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_button_Create_0)
{
    trace.Line(1);
    Set(self, VAR(is_locked), 0);
    Set(self, VAR(is_deactivated), 0);
    Set(self, VAR(is_hover), 0);
    Set(self, VAR(is_active), 0);
    Set(self, VAR(is_selected), 0);
    Set(self, VAR(has_executed), 0);
    trace.Line(2);
    GuiRememberMouse(self, other);
    trace.Line(3);
    Set(self, VAR(default_fa_halign), 1);
    Set(self, VAR(default_fa_valign), 1);
    Set(self, VAR(default_alpha_mod), 1);
}
