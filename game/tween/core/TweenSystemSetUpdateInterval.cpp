// Sets the steps per update of every tween, for this tweener and every later one.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSystemSetUpdateInterval)
{
    trace.Line(1);
    if (CInstance* tweener = TL::Tweener(self, other)) Set(tweener, VAR(updateInterval), arg(0));
    SetGlobal(VAR(TVTS_UpdateInterval), arg(0));
    return result;
}
