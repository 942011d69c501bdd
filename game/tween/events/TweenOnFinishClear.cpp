// Removes every callback of a tween's finish event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnFinishClear)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenOnEventClear, self, other, {arg(0), TweenEvent::Finish});
    return result;
}
