// Whether simple tweens started from now on count seconds (1) or steps (0).
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleUseDelta)
{
    trace.Line(1);
    if (CInstance* tweener = TL::Tweener(self, other)) Set(tweener, VAR(simpleTweensUseDelta), arg(0));
    SetGlobal(VAR(TVTS_SimpleTweensUseDelta), arg(0));
    return result;
}
