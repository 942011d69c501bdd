// Moves a tween one step backward by hand.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenStepPrevious)
{
    trace.Line(1);
    CallScript(Script::TweenStep, self, other, {arg(0), -1});
    return result;
}
