// Removes every callback of a tween's stop event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnStopClear)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenOnEventClear, self, other, {arg(0), TweenEvent::Stop});
    return result;
}
