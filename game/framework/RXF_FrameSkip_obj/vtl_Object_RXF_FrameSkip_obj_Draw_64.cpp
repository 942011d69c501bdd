// The readout of the add-on's figures; the instance is invisible unless someone makes it visible.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_RXF_FrameSkip_obj_Draw_64)
{
    trace.Line(1);
    Call(BUILTIN(draw_set_colour), self, other, {0});
    trace.Line(2);
    Call(BUILTIN(draw_text), self, other, {10, 10, Get(self, VAR(debug_txt))});
}
