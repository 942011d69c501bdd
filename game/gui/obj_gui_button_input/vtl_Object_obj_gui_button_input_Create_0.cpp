// The navigation object of one window: a slider key held down repeats every few Steps.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_button_input_Create_0)
{
    trace.Line(1);
    Set(self, VAR(timer_key_held_init), 3);
    Set(self, VAR(timer_key_held), 3);
    Set(self, VAR(can_be_used), 1);
}
