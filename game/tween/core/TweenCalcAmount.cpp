// The eased value of a tween at a fraction of its run.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenCalcAmount)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    return Return(result, CallScript(TL::ScriptIndex(TL::Cell(t, TC::Ease)), self, other,
                                     {arg(1), TL::Cell(t, TC::Start), TL::Cell(t, TC::Change), 1}));
}
