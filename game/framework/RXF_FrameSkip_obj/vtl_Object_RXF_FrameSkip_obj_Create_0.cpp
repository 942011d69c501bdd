// The frame-skip add-on: a window of five seconds of frame times, measured from the first End Step.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_RXF_FrameSkip_obj_Create_0)
{
    trace.Line(1);
    Set(self, VAR(draw_enabled), 1);
    Set(self, VAR(skip_frame), 0);
    Set(self, VAR(debug_txt), "");
    Set(self, VAR(frame_at), 0);
    Set(self, VAR(start_t), Call(BUILTIN(get_timer), self, other).Real());
    Set(self, VAR(numvals), GetReal(self, VAR(room_speed)) * 5);
    Set(self, VAR(first_time), 1);
}
