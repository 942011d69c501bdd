// Root motion: when an animation has just given way to another at its end, the caller takes over the
// distance its root bone travelled. Nothing in the game calls it.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_skeleton_update)
{
    trace.Line(1);
    const Value current = Call(BUILTIN(skeleton_animation_get), self, other);
    if (Equal(CallScript(Script::scr_skeleton_compare, self, other, {current, Get(self, VAR(last_animation))}).Real(),
              1) &&
        Equal(CallScript(Script::scr_is_animation_done, self, other).Real(), 1))
    {
        trace.Line(2);
        CallScript(Script::scr_skeleton_compensate, self, other);
    }
    trace.Line(3);
    Set(self, VAR(last_animation), Call(BUILTIN(skeleton_animation_get), self, other));
    return result;
}
