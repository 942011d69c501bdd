// Kills every callback of one event of a delay.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_TweenDelayOnEventClear)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value d = TL::NeedDelay(id);
    if (!TL::IsArray(d)) return result;
    TL::ClearCallbacks(TL::Real(d, DC::Events), arg(1).Real());
    return result;
}
