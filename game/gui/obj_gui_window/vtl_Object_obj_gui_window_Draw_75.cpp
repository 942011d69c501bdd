// The frame goes over the window after every widget has drawn, so it borders them all.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_window_Draw_75)
{
    trace.Line(1);
    CallScript(Script::scr_draw_resizable_ext, self, other,
               {Sprite::spr_gui_box_fg_25, Get(self, VAR(x)), Get(self, VAR(y)), Get(self, VAR(my_width)),
                Get(self, VAR(my_height)), 0, 0});
}
