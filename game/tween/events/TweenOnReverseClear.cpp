// Removes every callback of a tween's reverse event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnReverseClear)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenOnEventClear, self, other, {arg(0), TweenEvent::Reverse});
    return result;
}
