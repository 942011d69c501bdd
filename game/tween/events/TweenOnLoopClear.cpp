// Removes every callback of a tween's loop event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnLoopClear)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenOnEventClear, self, other, {arg(0), TweenEvent::Loop});
    return result;
}
