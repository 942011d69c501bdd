// Removes a callback of a delay's cancel event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayOnCancelRemove)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenDelayOnEventRemove, self, other, {arg(0), arg(1), DelayEvent::Cancel});
    return result;
}
