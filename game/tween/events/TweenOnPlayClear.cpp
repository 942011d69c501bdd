// Removes every callback of a tween's play event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnPlayClear)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenOnEventClear, self, other, {arg(0), TweenEvent::Play});
    return result;
}
