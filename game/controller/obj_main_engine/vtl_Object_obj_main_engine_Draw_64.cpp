// The game's debug overlay, and with the border flag the current room's name at the centre of the GUI.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_main_engine_Draw_64)
{
    trace.Line(1);
    CallScript(Script::scr_debug_draw, self, other);
    trace.Line(2);
    // Both flags are tested on their whole part: from 1 up.
    if (!(GetGlobalReal(VAR(DEBUG_MODE)) >= 1 && GetGlobalReal(VAR(DEBUG_SHOW_BORDERS)) >= 1)) return;
    trace.Line(3);
    const Value name = Call(BUILTIN(room_get_name), self, other, {Get(self, VAR(room))});
    CallScript(Script::scr_draw_text_exe, self, other,
               {GetGlobalReal(VAR(GUI_CENTER_X)), GetGlobalReal(VAR(GUI_CENTER_Y)), 0, 0, name, 32768, 1, 0, 0,
                "FONT_DEFAULT_SMALL", 1, 1, 0, -1});
}
