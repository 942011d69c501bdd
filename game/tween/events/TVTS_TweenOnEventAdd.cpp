// Registers a callback on an event of a tween: [tween, target, script, stored arguments...]; gives its id.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_TweenOnEventAdd)
{
    trace.Line(1);
    const Value packed = arg(0);
    const double id = TL::Real(packed, 0);
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    if (!TL::IsArray(t)) return result;
    return Return(result, TL::AddCallback(self, other, t, TC::Events, packed, arg(1).Real()));
}
