// The shared tweener's id; a deactivated tweener is woken and a missing one is created.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(SharedTweener)
{
    trace.Line(1);
    const double id = GetGlobalReal(VAR(TVTS_SharedTweener));
    if (TL::Exists(self, other, id)) return Return(result, id);
    Call(BUILTIN(instance_activate_object), self, other, {id});
    if (TL::Exists(self, other, id)) return Return(result, id);
    trace.Line(2);
    // Far outside any room, where it can never be seen or collide.
    const Value created = Call(BUILTIN(instance_create), self, other, {-1000000, -1000000, Object::obj_SharedTweener});
    SetGlobal(VAR(TVTS_SharedTweener), created.Real());
    return Return(result, created.Real());
}
