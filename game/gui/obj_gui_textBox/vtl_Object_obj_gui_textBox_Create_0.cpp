// The text box starts by taking the controls and opening its first panel.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_textBox_Create_0)
{
    trace.Line(1);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
}
