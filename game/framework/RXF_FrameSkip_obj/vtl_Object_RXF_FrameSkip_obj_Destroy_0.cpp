// Drawing is always left on when the add-on goes.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_RXF_FrameSkip_obj_Destroy_0)
{
    trace.Line(1);
    Set(self, VAR(skip_frame), 0);
    Set(self, VAR(draw_enabled), 1);
    Call(BUILTIN(draw_enable_drawevent), self, other, {1});
}
