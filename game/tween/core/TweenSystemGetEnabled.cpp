// The tweener's setting: whether tweens advance at all.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSystemGetEnabled)
{
    trace.Line(1);
    CInstance* tweener = TL::Tweener(self, other);
    if (tweener == nullptr) return result;
    return Return(result, Get(tweener, VAR(isEnabled)));
}
