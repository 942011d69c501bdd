// The tweener's setting: the time scale of every tween.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSystemGetTimeScale)
{
    trace.Line(1);
    CInstance* tweener = TL::Tweener(self, other);
    if (tweener == nullptr) return result;
    return Return(result, Get(tweener, VAR(timeScale)));
}
