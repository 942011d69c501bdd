// Turns one event of a delay on or off.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_TweenDelayOnEventEnable)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value d = TL::NeedDelay(id);
    if (!TL::IsArray(d)) return result;
    TL::EnableEvent(self, other, d, DC::Events, arg(1), arg(2).Real());
    return result;
}
