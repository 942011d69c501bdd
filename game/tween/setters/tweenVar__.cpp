// Tween setter: the instance's tweenVar.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(tweenVar__)
{
    trace.Line(1);
    Set(self, VAR(tweenVar), arg(0));
    return result;
}
