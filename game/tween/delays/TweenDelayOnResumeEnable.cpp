// Turns a delay's resume event on or off.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayOnResumeEnable)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenDelayOnEventEnable, self, other, {arg(0), arg(1), DelayEvent::Resume});
    return result;
}
