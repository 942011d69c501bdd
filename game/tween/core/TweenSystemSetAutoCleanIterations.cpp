// How many tweens the auto-clean looks at per step.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSystemSetAutoCleanIterations)
{
    trace.Line(1);
    const Value count = arg(0);
    With(ToIndex(CallScript(Script::SharedTweener, self, other).Real()), self, other,
         [&]
         {
             SetGlobal(VAR(TVTS_AutoCleanIterations), count);
             Set(self, VAR(autoCleanIterations), count);
         });
    return result;
}
