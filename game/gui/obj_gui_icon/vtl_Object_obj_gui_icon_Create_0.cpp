// An icon starts as a skeleton entity at rest, remembering where the mouse was so that only a later movement
// takes the focus.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_icon_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    trace.Line(2);
    Set(self, VAR(is_locked), 0);
    Set(self, VAR(is_locked_last), 0);
    Set(self, VAR(is_hover), 0);
    Set(self, VAR(is_active), 0);
    Set(self, VAR(is_selected), 0);
    Set(self, VAR(has_executed), 0);
    Set(self, VAR(is_deactivated), 0);
    trace.Line(3);
    GuiRememberMouse(self, other);
    Set(self, VAR(is_gray), 0);
}
