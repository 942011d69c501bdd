// Turns the pause event of a target's tweens on or off.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnPauseEnableTarget)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenOnEventEnableTarget, self, other, {arg(0), arg(1), TweenEvent::Pause});
    return result;
}
