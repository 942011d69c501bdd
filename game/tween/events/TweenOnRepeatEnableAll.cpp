// Turns the repeat event of every tween on or off.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnRepeatEnableAll)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenOnEventEnableAll, self, other, {arg(0), arg(1), TweenEvent::Repeat});
    return result;
}
