// Turns one event of a tween on or off, before or after callbacks are registered on it.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_TweenOnEventEnable)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    if (!TL::IsArray(t)) return result;
    TL::EnableEvent(self, other, t, TC::Events, arg(1), arg(2).Real());
    return result;
}
