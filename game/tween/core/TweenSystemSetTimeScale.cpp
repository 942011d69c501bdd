// Sets the time scale of every tween, for this tweener and every later one.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSystemSetTimeScale)
{
    trace.Line(1);
    if (CInstance* tweener = TL::Tweener(self, other)) Set(tweener, VAR(timeScale), arg(0));
    SetGlobal(VAR(TVTS_TimeScale), arg(0));
    return result;
}
