// Destroys the shared tweener; its Destroy event releases every tween, delay and callback.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(SharedTweenerDestroy)
{
    trace.Line(1);
    With(Object::obj_SharedTweener, self, other, [&] { Call(BUILTIN(instance_destroy), self, other); });
    return result;
}
