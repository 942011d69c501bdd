// Kills one callback, found by its id; the tween and the event only gate the call.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_TweenOnEventRemove)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    if (!TL::IsArray(t)) return result;
    TL::RemoveCallback(TL::Real(t, TC::Events), arg(2).Real(), arg(1).Real());
    return result;
}
