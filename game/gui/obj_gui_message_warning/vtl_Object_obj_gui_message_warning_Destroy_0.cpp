// The end of a message moves the stage's scripted sequence on.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_message_warning_Destroy_0)
{
    trace.Line(1);
    CallScript(Script::scr_update_timer, self, other);
}
