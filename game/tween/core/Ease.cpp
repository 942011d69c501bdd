// The value between two values at an amount of the way, through an ease.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(Ease)
{
    trace.Line(1);
    return Return(result,
                  CallScript(TL::ScriptIndex(arg(3)), self, other, {arg(2), arg(0), arg(1).Real() - arg(0).Real(), 1}));
}
