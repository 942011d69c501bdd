// An icon starts as a skeleton entity at rest, remembering where the mouse was so that only a later movement
// takes the focus.
#include "game/Game.h"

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
    Set(self, VAR(last_mouse_x), Call(BUILTIN(window_mouse_get_x), self, other));
    Set(self, VAR(last_mouse_y), Call(BUILTIN(window_mouse_get_y), self, other));
    Set(self, VAR(is_gray), 0);
}
