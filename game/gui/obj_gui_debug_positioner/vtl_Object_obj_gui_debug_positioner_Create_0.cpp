// A layout aid of debug mode that marks one widget's grid place.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_debug_positioner_Create_0)
{
    trace.Line(1);
    Set(self, VAR(timer_key_held_init), 3);
    Set(self, VAR(timer_key_held), Get(self, VAR(timer_key_held_init)));
}
