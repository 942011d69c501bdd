// Removes a callback of a tween's bounce event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnBounceRemove)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenOnEventRemove, self, other, {arg(0), arg(1), TweenEvent::Bounce});
    return result;
}
