// Moves a tween to a time and applies its value there at once, whatever its state; no event fires.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSetTime)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    TL::SetCell(t, TC::Time, arg(1));
    if (Equal(TL::Real(t, TC::Duration), 0)) return result;
    const double time = arg(1).Real();
    TL::ForTarget(TL::Real(t, TC::Target), self, other,
                  [&]
                  {
                      const Value value = TL::Eased(t, time, self, other);
                      TL::Apply(TL::Cell(t, TC::Property), value, self, other);
                  });
    return result;
}
