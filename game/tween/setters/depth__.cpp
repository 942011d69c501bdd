// Tween setter: the instance's depth.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(depth__)
{
    trace.Line(1);
    Set(self, VAR(depth), arg(0));
    return result;
}
