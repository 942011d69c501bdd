// A stand-alone band that shows for 300 drawn frames and then fades out.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_message_bg_Create_0)
{
    trace.Line(1);
    Set(self, VAR(show_message_background), 1);
    Set(self, VAR(fuck_this), 300);
}
