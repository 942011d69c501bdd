// The dimming fades back out as the screen goes.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_menu_game_over_Destroy_0)
{
    trace.Line(1);
    // The fade is held by the master controller, which outlives the screen: a tween aimed at the screen would
    // go with it and leave the next menu dark from its first frame.
    Value target = Get(self, VAR(id));
    With(Object::obj_main_engine, self, other, [&] { target = Get(self, VAR(id)); });
    CallScript(Script::TweenFire, self, other,
               {target, Script::GUI_SHADOW_ALPHA__, 0, Script::EaseInSine, GetGlobal(VAR(GUI_SHADOW_ALPHA)), 0, 10});
}
