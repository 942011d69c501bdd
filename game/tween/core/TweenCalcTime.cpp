// The eased value of a tween at a given time.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenCalcTime)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    if (Equal(TL::Real(t, TC::Duration), 0)) return Return(result, TL::Cell(t, TC::Start));
    return Return(result, TL::Eased(t, arg(1).Real(), self, other));
}
