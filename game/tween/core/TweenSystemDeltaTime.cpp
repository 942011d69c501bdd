// The tweener's delta time of this step in seconds, times its time scale when asked.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSystemDeltaTime)
{
    trace.Line(1);
    CInstance* tweener = TL::Tweener(self, other);
    if (tweener == nullptr) return result;
    const double deltaTime = GetReal(tweener, VAR(deltaTime));
    return Return(result, Greater(arg(0).Real(), 0.5) ? deltaTime * GetReal(tweener, VAR(timeScale)) : deltaTime);
}
