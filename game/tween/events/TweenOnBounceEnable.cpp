// Turns a tween's bounce event on or off.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnBounceEnable)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenOnEventEnable, self, other, {arg(0), arg(1), TweenEvent::Bounce});
    return result;
}
