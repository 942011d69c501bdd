// Sets whether tweens advance at all, for this tweener and every later one.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSystemSetEnabled)
{
    trace.Line(1);
    if (CInstance* tweener = TL::Tweener(self, other)) Set(tweener, VAR(isEnabled), arg(0));
    SetGlobal(VAR(TVTS_IsEnabled), arg(0));
    return result;
}
