// The dimming fades back out as the screen goes.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_menu_game_over_Destroy_0)
{
    trace.Line(1);
    CallScript(Script::TweenFire, self, other,
               {Get(self, VAR(id)), Script::GUI_SHADOW_ALPHA__, 0, Script::EaseInSine, GetGlobal(VAR(GUI_SHADOW_ALPHA)),
                0, 10});
}
