// A floating text starts in its default mode; its creator gives it its text, place and look right after,
// and usually its mode.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gib_text_Create_0)
{
    trace.Line(1);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN NORMAL [INI]");
    Set(self, VAR(pulse), 0);
    Set(self, VAR(scale_init_x), Get(self, VAR(image_xscale)));
    Set(self, VAR(scale_init_y), Get(self, VAR(image_yscale)));
    trace.Line(2);
    Set(self, VAR(last_fsm), "");
    Set(self, VAR(updates_timer), 0);
    Set(self, VAR(egg_warning_first), 0);
    Set(self, VAR(target_y), Get(self, VAR(y)));
    Set(self, VAR(turns_black), 0);
}
