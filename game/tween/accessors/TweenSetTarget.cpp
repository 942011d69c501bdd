// Moves a tween to another target; a playing tween drives the new target from its next step. A destroyed
// tween keeps its target.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSetTarget)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    if (Equal(TL::Real(t, TC::Target), TL::kNoone)) return result;
    TL::SetCell(t, TC::Target, arg(1));
    if (!Less(TL::Real(t, TC::State), 0)) TL::SetCell(t, TC::State, arg(1));
    return result;
}
