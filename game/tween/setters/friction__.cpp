// Tween setter: the instance's friction.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(friction__)
{
    trace.Line(1);
    Set(self, VAR(friction), arg(0));
    return result;
}
