// While the stage runs, the HUD keeps the combo clock and its popups and releases the announcements.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_hud_Step_0)
{
    trace.Line(1);
    if (GetGlobalReal(VAR(PAUSE_GAMEPLAY)) > 0.5) return;
    trace.Line(2);
    CallScript(Script::scr_combo_update, self, other);
    trace.Line(3);
    CallScript(Script::scr_gib_warning_destroy, self, other);
}
