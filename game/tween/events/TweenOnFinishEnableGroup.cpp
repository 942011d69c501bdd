// Turns the finish event of a group's tweens on or off.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnFinishEnableGroup)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenOnEventEnableGroup, self, other, {arg(0), arg(1), arg(2), TweenEvent::Finish});
    return result;
}
