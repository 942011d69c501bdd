// Kills one delay callback, found by its id; the delay and the event only gate the call.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_TweenDelayOnEventRemove)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value d = TL::NeedDelay(id);
    if (!TL::IsArray(d)) return result;
    TL::RemoveCallback(TL::Real(d, DC::Events), arg(2).Real(), arg(1).Real());
    return result;
}
