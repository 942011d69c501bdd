// The dark sheet over the sky while the monster's special attack runs; it brings the red glow with it.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_fennQuill_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_fennQuill_fg});
    trace.Line(2);
    CallScript(Script::TweenFire, self, other,
               {Get(self, VAR(id)), Script::image_alpha__, 0, Script::EaseInCirc, 0.01, 1, 1});
}
