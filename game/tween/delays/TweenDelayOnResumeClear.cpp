// Removes every callback of a delay's resume event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayOnResumeClear)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenDelayOnEventClear, self, other, {arg(0), DelayEvent::Resume});
    return result;
}
