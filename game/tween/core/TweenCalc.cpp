// The eased value at the tween's current time.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenCalc)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    if (Equal(TL::Real(t, TC::Duration), 0)) return Return(result, TL::Cell(t, TC::Start));
    return Return(result, TL::Eased(t, TL::Real(t, TC::Time), self, other));
}
