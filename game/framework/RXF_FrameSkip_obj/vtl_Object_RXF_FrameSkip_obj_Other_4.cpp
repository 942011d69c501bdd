// Room Start: frame times across a room change say nothing about the next room, so the window starts again.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_RXF_FrameSkip_obj_Other_4)
{
    trace.Line(1);
    Set(self, VAR(first_time), 1);
}
