// Room End: frame times across a room change say nothing about the next room, so the window starts again.
// A draw switched off for this frame is switched back on: the add-on belongs to this room, and no End Step of
// its own would do it in the next one.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_RXF_FrameSkip_obj_Other_5)
{
    trace.Line(1);
    Set(self, VAR(first_time), 1);
    Set(self, VAR(skip_frame), 0);
    Call(BUILTIN(draw_enable_drawevent), self, other, {1});
}
