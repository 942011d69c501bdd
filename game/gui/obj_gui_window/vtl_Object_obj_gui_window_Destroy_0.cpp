// A window leaves nothing behind: its widgets notice on their own Step that it is gone.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_window_Destroy_0)
{
    (void)self;
    (void)other;
}
