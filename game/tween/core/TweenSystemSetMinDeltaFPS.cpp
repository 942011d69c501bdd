// The lowest frame rate that delta timing follows; a longer frame counts as a spike.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSystemSetMinDeltaFPS)
{
    trace.Line(1);
    const Value rate = arg(0);
    With(ToIndex(CallScript(Script::SharedTweener, self, other).Real()), self, other,
         [&]
         {
             SetGlobal(VAR(TVTS_MinDeltaFPS), rate);
             Set(self, VAR(minDeltaFPS), rate);
             Set(self, VAR(maxDelta), 1.0 / GetReal(self, VAR(minDeltaFPS)));
         });
    return result;
}
