// The red glow over the dark sheet comes up in one step.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_fennQuill_fg_Create_0)
{
    trace.Line(1);
    CallScript(Script::TweenFire, self, other,
               {Get(self, VAR(id)), Script::image_alpha__, 0, Script::EaseInCirc, 0.01, 1, 1});
}
