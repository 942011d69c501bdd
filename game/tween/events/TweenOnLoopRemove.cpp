// Removes a callback of a tween's loop event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnLoopRemove)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenOnEventRemove, self, other, {arg(0), arg(1), TweenEvent::Loop});
    return result;
}
