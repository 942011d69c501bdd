// Kills every callback of one event of a tween.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_TweenOnEventClear)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    if (!TL::IsArray(t)) return result;
    TL::ClearCallbacks(TL::Real(t, TC::Events), arg(1).Real());
    return result;
}
