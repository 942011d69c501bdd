// Advances a tween one step forward by hand.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenStepNext)
{
    trace.Line(1);
    CallScript(Script::TweenStep, self, other, {arg(0), 1});
    return result;
}
