// Removes a callback of a delay's resume event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayOnResumeRemove)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenDelayOnEventRemove, self, other, {arg(0), arg(1), DelayEvent::Resume});
    return result;
}
