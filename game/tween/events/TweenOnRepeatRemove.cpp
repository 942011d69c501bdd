// Removes a callback of a tween's repeat event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnRepeatRemove)
{
    trace.Line(1);
    CallScript(Script::TVTS_TweenOnEventRemove, self, other, {arg(0), arg(1), TweenEvent::Repeat});
    return result;
}
