// Wakes every deactivated shared tweener.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Addressing the object rather than a stored id also reaches instances the registries don't name.
GAME_SCRIPT(SharedTweenerActivate)
{
    trace.Line(1);
    Call(BUILTIN(instance_activate_object), self, other, {Object::obj_SharedTweener});
    return result;
}
